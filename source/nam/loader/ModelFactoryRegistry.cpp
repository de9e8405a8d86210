/*
 * Keeps one process-wide table from architecture names to model builders, holding the three
 * built-in architectures from the start. Additions and lookups both take the table's mutex; a
 * duplicate name is refused instead of replacing the existing builder.
 */
#include "nam/loader/ModelFactoryRegistry.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "nam/convnet/ConvNet.h"
#include "nam/lstm/LSTM.h"
#include "nam/wavenet/WaveNet.h"

namespace nam
{
namespace
{
struct Registry
{
    std::mutex lock;
    std::unordered_map<std::string, ModelFactory> factories;

    // The built-in architectures are registered with the registry itself, so that they are there
    // however the engine is linked.
    Registry()
    {
        factories.emplace ("ConvNet", convnet::create);
        factories.emplace ("LSTM", lstm::create);
        factories.emplace ("WaveNet", wavenet::create);
    }

    void add (const std::string& name, ModelFactory factory)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! factories.emplace (name, std::move (factory)).second)
            throw std::runtime_error ("Factory already registered for key: " + name);
    }
};

Registry& registry()
{
    // Built on first use, which the flag below forces during static initialisation.
    static Registry instance;
    return instance;
}

// Complete before main starts.
[[maybe_unused]] const bool registryBuiltAtStart = (registry(), true);
} // namespace

void registerFactory (const std::string& name, ModelFactory factory)
{
    registry().add (name, std::move (factory));
}

ModelFactory findFactory (const std::string& name)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const auto found = r.factories.find (name);
    if (found == r.factories.end())
        throw std::runtime_error ("Factory not found for name: " + name);
    // A copy of the builder is returned, so building a model happens after the lock is released.
    return found->second;
}
} // namespace nam
