/*
 * The loader's work is checked from a parsed document or a file through to the ModelRecord it
 * fills and the model it returns. passThroughDocument uses modelDocument to build the smallest
 * valid LSTM document, and the tests add, change or remove keys from it. loadError turns any
 * exception into its message and returns an empty string when loading succeeds, so the failure
 * table can compare message prefixes. The tests also cover the metadata the model exposes, the
 * factory registry's refusal of a duplicate key, and errors from a missing or truncated file.
 */
#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelFactoryRegistry.h"
#include "nam/loader/ModelLoader.h"

using namespace rigforge::test;

namespace
{
// The smallest LSTM: no layers, hidden size 1, one head weight and one head bias.
const nlohmann::json passThroughConfig = { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 } };

nlohmann::json passThroughDocument()
{
    // Two zeros match the passThroughConfig comment: one head weight and one head bias.
    return modelDocument ("LSTM", passThroughConfig, { 0.0f, 0.0f });
}

std::string loadError (const nlohmann::json& document)
{
    try
    {
        nam::ModelRecord record;
        nam::loadModelFromJson (document, record);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

TEST (ModelLoader, ReadsTheFileIntoTheRecord)
{
    auto document = passThroughDocument();
    document["sample_rate"] = 48000;
    // A null output_level_dbu has to come out as an absent level, not as zero.
    document["metadata"] = { { "loudness", -18.5 }, { "input_level_dbu", 12.0 }, { "output_level_dbu", nullptr }, { "name", "x" } };
    TemporaryModelFile file (document.dump());

    nam::ModelRecord record;
    auto model = nam::loadModel (file.path, record);
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (record.version, "0.5.4");
    EXPECT_EQ (record.architecture, "LSTM");
    EXPECT_EQ (record.config, passThroughConfig);
    EXPECT_EQ (record.metadata.at ("name"), "x");
    EXPECT_EQ (record.weights, (std::vector<float> { 0.0f, 0.0f }));
    EXPECT_EQ (record.expected_sample_rate, 48000.0);

    EXPECT_EQ (model->expectedSampleRate(), 48000.0);
    EXPECT_TRUE (model->hasLoudness());
    EXPECT_EQ (model->loudness(), -18.5);
    EXPECT_TRUE (model->inputLevel().present);
    EXPECT_EQ (model->inputLevel().dBu, 12.0f);
    EXPECT_FALSE (model->outputLevel().present);
    // Prewarmed once at the default block size.
    EXPECT_EQ (model->maxBufferSize(), 4096);
}

TEST (ModelLoader, MissingSampleRateAndNullLoudness)
{
    auto document = passThroughDocument();
    document["metadata"] = { { "loudness", nullptr } };
    nam::ModelRecord record;
    auto model = nam::loadModelFromJson (document, record);
    // When sample_rate is absent, both the record and the model report −1.0.
    EXPECT_EQ (record.expected_sample_rate, -1.0);
    EXPECT_EQ (model->expectedSampleRate(), -1.0);
    EXPECT_FALSE (model->hasLoudness());

    nam::ModelRecord bare;
    nam::loadModelFromJson (passThroughDocument(), bare);
    EXPECT_TRUE (bare.metadata.is_null());
}

// The registry is process-wide, so this test uses an architecture name that no other test
// registers.
TEST (ModelLoader, TheRecordKeepsTheWeightsAsRead)
{
    const std::string name = "RecordMutatingTestArchitecture";
    nam::registerFactory (name, [] (const nlohmann::json&, std::vector<float>& weights, double rate) -> std::unique_ptr<nam::DSP>
                          {
                              // The factory overwrites the weights it receives, but the record
                              // still holds 1 and 2, so what the factory gets is separate from
                              // record.weights.
                              weights.assign (weights.size(), 99.0f);
                              return std::make_unique<nam::DSP> (1, 1, rate);
                          });
    nam::ModelRecord record;
    TemporaryModelFile file (modelDocument (name, nlohmann::json::object(), { 1.0f, 2.0f }).dump());
    nam::loadModel (file.path, record);
    EXPECT_EQ (record.weights, (std::vector<float> { 1.0f, 2.0f }));

    try
    {
        // Registering the same key a second time must throw, whatever the factory is.
        nam::registerFactory (name, nullptr);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()), "Factory already registered for key: " + name);
    }
}

TEST (ModelLoader, FailuresCarryTheirMessages)
{
    struct Case
    {
        const char* what;
        nlohmann::json document;
        std::string messageStart;
    };
    auto withKey = [] (const char* key, nlohmann::json value)
    {
        auto document = passThroughDocument();
        document[key] = std::move (value);
        return document;
    };
    auto withoutKey = [] (const char* key)
    {
        auto document = passThroughDocument();
        document.erase (key);
        return document;
    };
    const Case cases[] = {
        { "no weights", withoutKey ("weights"), "Corrupted model file is missing weights." },
        { "no version", withoutKey ("version"), "Corrupted model file is missing version." },
        { "no architecture", withoutKey ("architecture"), "Corrupted model file is missing architecture." },
        { "no config", withoutKey ("config"), "Corrupted model file is missing config." },
        { "not an object", nlohmann::json::array ({ 1, 2 }), "Corrupted model file is missing version." },
        { "unknown architecture", withKey ("architecture", "Linear"), "Factory not found for name: Linear" },
        { "numeric version", withKey ("version", 5), "[json.exception.type_error.302] type must be string, but is number" },
        { "weights object", withKey ("weights", nlohmann::json::object()), "[json.exception.type_error.302] type must be array, but is object" },
        { "old version", withKey ("version", "0.4.9"), "Model config is an unsupported version 0.4.9." },
        { "new version", withKey ("version", "0.7.0"), "Model config is an unsupported version 0.7.0." },
        { "two-part version", withKey ("version", "0.5"), "Invalid version string: 0.5" },
        { "negative version", withKey ("version", "0.-1.0"), "Negative version component: 0.-1.0" },
        { "string loudness", withKey ("metadata", { { "loudness", "loud" } }), "[json.exception.type_error.302] type must be number" },
        { "no channels", withKey ("config", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 }, { "out_channels", 0 } }),
          "Channel counts must be positive" },
        // Numbers beyond the int range used to convert to undefined values.
        { "huge size", withKey ("config", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2.4e36 } }),
          "LSTM config: \"hidden_size\" is out of range" },
        { "huge whole size", withKey ("config", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 4294967298ull } }),
          "LSTM config: \"hidden_size\" is out of range" },
        { "huge channel count", withKey ("config", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 }, { "out_channels", -1e300 } }),
          "model config: \"out_channels\" is out of range" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (loadError (c.document).rfind (c.messageStart, 0), 0u) << c.what << ": " << loadError (c.document);
}

TEST (ModelLoader, FileErrors)
{
    nam::ModelRecord record;
    try
    {
        nam::loadModel ("/nonexistent/folder/model.nam", record);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        // The expected message ends in a newline.
        EXPECT_STREQ (e.what(), "Config file doesn't exist!\n");
    }

    TemporaryModelFile broken ("{\"version\": \"0.5.4\", \"weights\": [1, 2,");
    // A truncated document fails in parsing, and nlohmann's parse_error reaches the caller as that
    // type.
    EXPECT_THROW (nam::loadModel (broken.path, record), nlohmann::json::parse_error);
}
} // namespace
