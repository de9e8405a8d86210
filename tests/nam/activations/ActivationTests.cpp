/*
 * Tests activation parsing, the built activation functions and their shared registry.
 * parseActivationConfig turns a name, or an object with "type" and parameters, into a config.
 * getActivation builds or fetches the function for that config, and apply rewrites floats in
 * place, either a raw span or an Eigen block. The checks cover name matching and error text,
 * parameter defaults, values against the written formulas, fast tanh at each instruction-set
 * level, tanh accuracy, PReLU's per-row slopes and the registry's shared instances.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "nam/isa/InstructionSet.h"
#include "nam/activations/ActivationPReLU.h"
#include "nam/activations/ActivationRegistry.h"
#include "nam/activations/ElementwiseActivations.h"

using namespace nam::activations;

namespace
{
// Applies the activation in place to a one-element span and returns the changed value.
float applyOne (Activation& activation, float x)
{
    activation.apply (&x, 1);
    return x;
}

// memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
float fromBits (uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

struct NamedType
{
    const char* name;
    ActivationType type;
};

// Each name must parse both as a bare string and as an object's "type". Both spellings of
// LeakyHardtanh map to the same type.
TEST (ActivationConfig, NamesMapToTypesAndAreCaseSensitive)
{
    const NamedType table[] = {
        { "Tanh", ActivationType::Tanh },           { "Hardtanh", ActivationType::Hardtanh },
        { "Fasttanh", ActivationType::Fasttanh },   { "ReLU", ActivationType::ReLU },
        { "LeakyReLU", ActivationType::LeakyReLU }, { "PReLU", ActivationType::PReLU },
        { "Sigmoid", ActivationType::Sigmoid },     { "SiLU", ActivationType::SiLU },
        { "Hardswish", ActivationType::Hardswish }, { "LeakyHardtanh", ActivationType::LeakyHardtanh },
        { "LeakyHardTanh", ActivationType::LeakyHardtanh }, { "Softsign", ActivationType::Softsign },
    };
    for (const auto& entry : table)
    {
        EXPECT_EQ (parseActivationConfig (entry.name).type, entry.type) << entry.name;
        EXPECT_EQ (parseActivationConfig ({ { "type", entry.name } }).type, entry.type) << entry.name;
    }
    // Pins the enum's numeric value, so reordering the types fails here.
    EXPECT_EQ ((int) ActivationType::Softsign, 10);
}

TEST (ActivationConfig, ErrorsNameTheProblem)
{
    struct Case
    {
        nlohmann::json config;
        const char* message;
    };
    // The lowercase name fails, which shows that matching is case-sensitive. Numbers and arrays
    // are neither of the accepted forms.
    const Case cases[] = {
        { "leakyrelu", "Unknown activation type: leakyrelu" },
        { { { "type", "Swish" } }, "Unknown activation type: Swish" },
        { 3, "Invalid activation config: expected string or object" },
        { nlohmann::json::array ({ "Tanh" }), "Invalid activation config: expected string or object" },
    };
    for (const auto& c : cases)
    {
        try
        {
            parseActivationConfig (c.config);
            ADD_FAILURE() << "no error for " << c.config.dump();
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), c.message);
        }
    }
    // A parameter of the wrong JSON type surfaces as nlohmann's type_error, not as a runtime_error
    // with a message.
    EXPECT_THROW (parseActivationConfig ({ { "type", "LeakyReLU" }, { "negative_slope", "steep" } }), nlohmann::json::type_error);
}

TEST (ActivationConfig, ParameterDefaults)
{
    const auto leaky = parseActivationConfig ({ { "type", "LeakyReLU" } });
    ASSERT_TRUE (leaky.negative_slope.has_value());
    EXPECT_FLOAT_EQ (*leaky.negative_slope, 0.01f);

    // Only max_val is given, so min_val and both slopes take their defaults.
    const auto hard = parseActivationConfig ({ { "type", "LeakyHardTanh" }, { "max_val", 2.0 } });
    EXPECT_FLOAT_EQ (*hard.min_val, -1.0f);
    EXPECT_FLOAT_EQ (*hard.max_val, 2.0f);
    EXPECT_FLOAT_EQ (*hard.min_slope, 0.01f);
    EXPECT_FLOAT_EQ (*hard.max_slope, 0.01f);

    // When both keys are present, the single negative_slope wins and negative_slopes is dropped,
    // so the PReLU gets one slope of 0.2.
    const auto prelu = parseActivationConfig ({ { "type", "PReLU" }, { "negative_slope", 0.2 }, { "negative_slopes", { 0.3, 0.4 } } });
    EXPECT_FALSE (prelu.negative_slopes.has_value());
    auto activation = std::dynamic_pointer_cast<ActivationPReLU> (getActivation (prelu));
    ASSERT_NE (activation, nullptr);
    EXPECT_EQ (activation->negativeSlopes(), std::vector<float> { 0.2f });

    auto bare = std::dynamic_pointer_cast<ActivationPReLU> (getActivation (parseActivationConfig ("PReLU")));
    EXPECT_EQ (bare->negativeSlopes(), std::vector<float> { 0.01f });

    // An object LeakyReLU without a slope behaves like the plain name.
    auto objectForm = getActivation (parseActivationConfig ({ { "type", "LeakyReLU" } }));
    // -2 × 0.01 = -0.02 in either form.
    EXPECT_FLOAT_EQ (applyOne (*objectForm, -2.0f), -0.02f);
    EXPECT_FLOAT_EQ (applyOne (*getActivation (parseActivationConfig ("LeakyReLU")), -2.0f), -0.02f);
}

TEST (Activations, ValuesFollowTheirFormulas)
{
    struct Case
    {
        nlohmann::json config;
        float x, expected;
    };
    // Worked values: Softsign gives -3 / (1 + 3) = -0.75. Hardswish gives 1 · (1 + 3) / 6 ≈
    // 0.6667. LeakyHardtanh at 3 gives 1 + (3 - 1) · 0.01. With bounds -2 and 0.5, an input of 1.5
    // gives 0.5 + 1 · 0.25 = 0.75, and -3 gives -2 + (-1) · 0.5 = -2.5.
    const Case cases[] = {
        { "Hardtanh", 1.5f, 1.0f },
        { "Hardtanh", -0.25f, -0.25f },
        { "ReLU", -1.0f, 0.0f },
        { "ReLU", 0.5f, 0.5f },
        { { { "type", "LeakyReLU" }, { "negative_slope", 0.2 } }, -1.0f, -0.2f },
        { "Sigmoid", 0.0f, 0.5f },
        { "Sigmoid", 2.0f, 1.0f / (1.0f + std::exp (-2.0f)) },
        { "SiLU", 2.0f, 2.0f / (1.0f + std::exp (-2.0f)) },
        { "Softsign", -3.0f, -0.75f },
        { "Hardswish", -3.0f, 0.0f },
        { "Hardswish", 3.0f, 3.0f },
        { "Hardswish", 0.0f, 0.0f },
        { "Hardswish", 1.0f, 0.6666667f },
        { "Hardswish", -4.0f, 0.0f },
        { "Hardswish", 5.0f, 5.0f },
        { "LeakyHardtanh", 3.0f, 1.0f + 2.0f * 0.01f },
        { "LeakyHardtanh", -3.0f, -1.0f - 2.0f * 0.01f },
        { { { "type", "LeakyHardtanh" }, { "min_val", -2 }, { "max_val", 0.5 }, { "min_slope", 0.5 }, { "max_slope", 0.25 } }, 1.5f, 0.75f },
        { { { "type", "LeakyHardtanh" }, { "min_val", -2 }, { "max_val", 0.5 }, { "min_slope", 0.5 }, { "max_slope", 0.25 } }, -3.0f, -2.5f },
        { "Tanh", 0.5f, std::tanh (0.5f) },
    };
    for (const auto& c : cases)
    {
        auto activation = getActivation (parseActivationConfig (c.config));
        EXPECT_FLOAT_EQ (applyOne (*activation, c.x), c.expected) << c.config.dump() << " at " << c.x;
    }
}

TEST (Activations, FastTanhUsesTheExactConstants)
{
    // The rational formula written out with the constants taken from their bit patterns.
    const float a = fromBits (0x3F523BE9), b = fromBits (0x3F64AAB6), c = fromBits (0x401D2709), d = fromBits (0x3F508C6D),
                e = fromBits (0x401C7BF8);
    ActivationFastTanh fast;
    for (const float x : { -7.0f, -1.3f, -0.2f, 0.0f, 0.4f, 1.0f, 2.5f, 30.0f })
    {
        const float ax = std::fabs (x), x2 = x * x;
        const float expected = (((ax * a + b) * x2 + (ax * c + c)) * x) / (std::fabs (x * d * ax + x) * (x2 + e) + e);
        // Bit for bit at the baseline level, whose kernel rounds every step like this file; the
        // AVX levels fuse multiplies and adds, within a few units in the last place.
        const auto level = nam::isa::activeLevel();
        // The level is forced to baseline for the exact comparison and then restored, so the later
        // checks run at the level that was active before.
        nam::isa::forceLevel (nam::isa::Level::baseline);
        EXPECT_EQ (applyOne (fast, x), expected) << x;
        nam::isa::forceLevel (level);
        // EXPECT_FLOAT_EQ allows 4 units in the last place, which covers the fused kernels.
        EXPECT_FLOAT_EQ (applyOne (fast, x), expected) << x;
        // The function must be odd, and it must stay within 1e-2 of the library tanh even at -7
        // and 30.
        EXPECT_EQ (applyOne (fast, -x), -applyOne (fast, x)) << x;
        EXPECT_NEAR (applyOne (fast, x), std::tanh (x), 1e-2f) << x;
    }
    // Zero maps exactly to zero, and large inputs saturate near 1.
    EXPECT_EQ (applyOne (fast, 0.0f), 0.0f);
    EXPECT_NEAR (applyOne (fast, 100.0f), 1.0f, 1e-2f);
}

TEST (Activations, TanhStaysWithinAFewUlpOfTheLibrary)
{
    ActivationTanh tanh;
    std::vector<float> values;
    // 4001 points from -10 to 10 in steps of 0.005, all applied in one call.
    for (int i = -2000; i <= 2000; ++i)
        values.push_back ((float) i * 0.005f);
    auto result = values;
    tanh.apply (result.data(), (long) result.size());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_NEAR (result[i], std::tanh (values[i]), 4e-7f) << values[i];
}

TEST (Activations, PReLUScalesEachRowByItsSlope)
{
    ActivationPReLU prelu ({ 0.5f, 0.25f });
    Eigen::MatrixXf m (2, 3);
    m << -2, 4, -8, //
        -2, -4, 8;
    // Row 0 uses slope 0.5 and row 1 uses slope 0.25, on negative entries only. So -8 becomes -4
    // in row 0, -4 becomes -1 in row 1, and positive entries stay as they are.
    prelu.apply (m);
    Eigen::MatrixXf expected (2, 3);
    expected << -1, 4, -4, //
        -0.5f, -1, 8;
    EXPECT_TRUE (m.isApprox (expected));

    // A block of leading columns is scaled the same way; the rest stays untouched.
    Eigen::MatrixXf n = Eigen::MatrixXf::Constant (2, 3, -1.0f);
    // Only the first two columns change: n(1, 1) becomes -1 · 0.25, while column 2 keeps -1.
    prelu.apply (n.leftCols (2));
    EXPECT_FLOAT_EQ (n (1, 1), -0.25f);
    EXPECT_FLOAT_EQ (n (0, 2), -1.0f);
}

TEST (Activations, PReLURejectsLayersWiderThanItsSlopeList)
{
    ActivationPReLU two ({ 0.5f, 0.25f });
    EXPECT_NO_THROW (two.checkChannelCount (2));
    // More channels than slopes throws, unless the list holds a single slope.
    EXPECT_THROW (two.checkChannelCount (3), std::runtime_error);

    // One slope serves every channel.
    ActivationPReLU one ({ 0.5f });
    EXPECT_NO_THROW (one.checkChannelCount (16));
    Eigen::MatrixXf m = Eigen::MatrixXf::Constant (4, 2, -2.0f);
    // With one slope of 0.5, every -2 in all four rows becomes -1.
    one.apply (m);
    EXPECT_TRUE ((m.array() == -1.0f).all());
}

TEST (Activations, RegistryHoldsElevenSharedInstances)
{
    for (const char* name : { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "LeakyReLU", "Sigmoid", "SiLU", "Hardswish", "LeakyHardtanh",
                              "PReLU", "Softsign" })
        EXPECT_NE (registeredActivation (name), nullptr) << name;
    EXPECT_EQ (registeredActivation ("Linear"), nullptr);
    // For a plain name, getActivation hands back the registry's own instance rather than a new
    // object.
    EXPECT_EQ (getActivation (parseActivationConfig ("ReLU")), registeredActivation ("ReLU"));
}

TEST (Activations, BlocksWithARowStrideApplyOnlyToTheirRows)
{
    Eigen::MatrixXf m = Eigen::MatrixXf::Constant (4, 3, -1.0f);
    // The block is 2 rows of a 4-row column-major matrix, so its columns sit 4 floats apart. apply
    // must skip rows 2 and 3 as well as column 2.
    registeredActivation ("ReLU")->apply (m.topRows (2).leftCols (2));
    EXPECT_EQ (m (0, 0), 0.0f);
    EXPECT_EQ (m (1, 1), 0.0f);
    EXPECT_EQ (m (2, 0), -1.0f);
    EXPECT_EQ (m (0, 2), -1.0f);
}
} // namespace
