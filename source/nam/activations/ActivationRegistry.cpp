/*
 * Builds one static instance of each activation kind with default parameters at start-up and files
 * it under its model-file name. getActivation returns those shared instances or, for parameterised
 * kinds, new ones. enableFastTanh repoints the "Tanh" entry at the fast approximation under the
 * registry mutex.
 */
#include "nam/activations/ActivationRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "nam/activations/ActivationPReLU.h"
#include "nam/activations/ElementwiseActivations.h"

namespace nam::activations
{
namespace
{
constexpr float kRegistryLeakySlope = 0.01f;

// Only ever turns on; LSTM cells read it for every sample, so it is a plain atomic flag.
std::atomic<bool> fastTanhOn { false };

/** A shared pointer to a static instance: its deleter does nothing, so the instance lives on. */
template <typename Instance>
std::shared_ptr<Activation> makeSingletonPtr (Instance& instance)
{
    // Each entry points at a static, so releasing every shared pointer never deletes it.
    return std::shared_ptr<Activation> (&instance, [] (Activation*) {});
}

struct Registry
{
    // Registry lookups run on loader threads while enableFastTanh may run on another; the
    // mutex keeps the "Tanh" entry from being read while it is being replaced.
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<Activation>> entries;
    std::shared_ptr<Activation> tanhBeforeFastSwitch;

    // These function-local statics are built once, on the first Registry construction, and live
    // until the program exits.
    Registry()
    {
        static ActivationTanh tanh;
        static ActivationHardTanh hardTanh;
        static ActivationFastTanh fastTanh;
        static ActivationReLU relu;
        static ActivationLeakyReLU leakyRelu (kRegistryLeakySlope);
        static ActivationSigmoid sigmoid;
        static ActivationSwish swish;
        static ActivationHardSwish hardSwish;
        static ActivationLeakyHardTanh leakyHardTanh (-1.0f, 1.0f, kRegistryLeakySlope, kRegistryLeakySlope);
        // The shared PReLU has a single slope, so its channel check passes for any count.
        static ActivationPReLU prelu ({ kRegistryLeakySlope });
        static ActivationSoftsign softsign;

        entries = { { "Tanh", makeSingletonPtr (tanh) },
                    { "Hardtanh", makeSingletonPtr (hardTanh) },
                    { "Fasttanh", makeSingletonPtr (fastTanh) },
                    { "ReLU", makeSingletonPtr (relu) },
                    { "LeakyReLU", makeSingletonPtr (leakyRelu) },
                    { "Sigmoid", makeSingletonPtr (sigmoid) },
                    { "SiLU", makeSingletonPtr (swish) },
                    { "Hardswish", makeSingletonPtr (hardSwish) },
                    { "LeakyHardtanh", makeSingletonPtr (leakyHardTanh) },
                    { "PReLU", makeSingletonPtr (prelu) },
                    { "Softsign", makeSingletonPtr (softsign) } };
    }
};

Registry& registry()
{
    // Built on the first call; C++ makes that initialization thread-safe.
    static Registry instance;
    return instance;
}

// The registry exists before main starts, like the model factories.
[[maybe_unused]] const bool registryBuiltAtStart = (registry(), true);

const char* registryName (ActivationType type)
{
    switch (type)
    {
        case ActivationType::Tanh: return "Tanh";
        case ActivationType::Hardtanh: return "Hardtanh";
        case ActivationType::Fasttanh: return "Fasttanh";
        case ActivationType::ReLU: return "ReLU";
        case ActivationType::LeakyReLU: return "LeakyReLU";
        case ActivationType::PReLU: return "PReLU";
        case ActivationType::Sigmoid: return "Sigmoid";
        case ActivationType::SiLU: return "SiLU";
        case ActivationType::Hardswish: return "Hardswish";
        case ActivationType::LeakyHardtanh: return "LeakyHardtanh";
        case ActivationType::Softsign: return "Softsign";
    }
    // Reached only by a value outside the enumerators, which then falls back to Tanh.
    return "Tanh";
}

std::vector<float> preluSlopes (const ActivationConfig& config)
{
    // A slope list wins over a single slope; with neither, PReLU gets the 0.01 default.
    if (config.negative_slopes)
        return *config.negative_slopes;
    if (config.negative_slope)
        return { *config.negative_slope };
    return { kRegistryLeakySlope };
}
} // namespace

std::shared_ptr<Activation> registeredActivation (const std::string& name)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const auto found = r.entries.find (name);
    // The shared pointer is copied under the lock, so a caller keeps its instance even if the
    // entry is replaced later.
    return found == r.entries.end() ? nullptr : found->second;
}

std::shared_ptr<Activation> getActivation (const ActivationConfig& config)
{
    switch (config.type)
    {
        case ActivationType::LeakyReLU:
            // A LeakyReLU with its own slope gets a new instance; without one, it gets the shared
            // 0.01 instance.
            if (config.negative_slope)
                return std::make_shared<ActivationLeakyReLU> (*config.negative_slope);
            return registeredActivation ("LeakyReLU");
        case ActivationType::PReLU:
            return std::make_shared<ActivationPReLU> (preluSlopes (config));
        case ActivationType::LeakyHardtanh:
            return std::make_shared<ActivationLeakyHardTanh> (config.min_val.value_or (-1.0f), config.max_val.value_or (1.0f),
                                                              config.min_slope.value_or (kRegistryLeakySlope),
                                                              config.max_slope.value_or (kRegistryLeakySlope));
        default:
            // For Tanh this returns whatever the entry holds at call time, so models built after
            // enableFastTanh get the fast version.
            return registeredActivation (registryName (config.type));
    }
}

void enableFastTanh()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    fastTanhOn.store (true, std::memory_order_relaxed);
    auto& tanh = r.entries["Tanh"];
    const auto& fast = r.entries["Fasttanh"];
    // Repeat calls find the entry already switched, which leaves tanhBeforeFastSwitch holding the
    // exact tanh instance from the first call.
    if (tanh != fast)
    {
        r.tanhBeforeFastSwitch = tanh;
        tanh = fast;
    }
}

bool usingFastTanh() noexcept
{
    // Relaxed ordering is enough because the flag publishes no other data.
    return fastTanhOn.load (std::memory_order_relaxed);
}
} // namespace nam::activations
