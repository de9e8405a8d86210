// Reading a model file's "metadata" object for levelling and classification, and the high-gain
// test built on it.

#include <nlohmann/json.hpp>

#include "content/autolevel/ModelAutoLevel.h"
#include "content/assets/RegularFile.h"

namespace rigforge
{
namespace
{
using Json = nlohmann::json;

/** Integers, doubles and booleans all count as numbers. */
bool readNumber (const Json& object, const char* key, float& value)
{
    // Integers, doubles and booleans are accepted; strings, null, arrays and objects leave `value`
    // unchanged and report false.
    const auto found = object.find (key);
    if (found == object.end() || ! (found->is_number() || found->is_boolean()))
        return false;
    // A boolean reads as 1 or 0, so "gain": true gives 1.0, which passes the high-gain threshold
    // of 0.65.
    value = found->is_boolean() ? (found->get<bool>() ? 1.0f : 0.0f) : found->get<float>();
    return true;
}

void readString (const Json& object, const char* key, juce::String& value)
{
    const auto found = object.find (key);
    if (found != object.end() && found->is_string())
        value = juce::String::fromUTF8 (found->get_ref<const std::string&>().c_str());
}

/** The object at the end of a chain of keys, or null when any link is missing or not an object. */
const Json* objectAt (const Json& root, std::initializer_list<const char*> keys)
{
    const Json* current = &root;
    for (const auto* key : keys)
    {
        const auto found = current->find (key);
        // The walk stops at the first missing or non-object link; for example, "training" holding
        // an array gives null.
        if (found == current->end() || ! found->is_object())
            return nullptr;
        current = &*found;
    }
    return current;
}

bool readBoolean (const Json* object, const char* key, bool& value)
{
    // A null object, from a broken chain, counts as absent, so the matching has-flag stays false.
    if (object == nullptr)
        return false;
    const auto found = object->find (key);
    // Only JSON booleans count here, so "passed": 1 leaves hasChecksPassed false.
    if (found == object->end() || ! found->is_boolean())
        return false;
    value = found->get<bool>();
    return true;
}

void fillFromMetadata (const Json& metadata, ModelMetadata& result)
{
    result.hasLoudness = readNumber (metadata, "loudness", result.loudness);
    readString (metadata, "tone_type", result.toneType);
    readString (metadata, "gear_type", result.gearType);
    result.hasGain = readNumber (metadata, "gain", result.gain);
    result.hasIgnoreChecks = readBoolean (objectAt (metadata, { "training", "settings" }), "ignore_checks", result.ignoreChecks);
    result.hasChecksPassed = readBoolean (objectAt (metadata, { "training", "data", "checks" }), "passed", result.checksPassed);
}
} // namespace

ModelMetadata readModelMetadata (const juce::String& path)
{
    ModelMetadata result;
    // Each early return gives the default struct: every has-flag false and both strings empty.
    if (! autolevel::isRegularFile (path))
        return result;
    const juce::File file (path);

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return result;

    const auto* begin = static_cast<const char*> (bytes.getData());
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    const auto document = Json::parse (begin, begin + bytes.getSize(), nullptr, false);
    if (document.is_discarded() || ! document.is_object())
        return result;
    if (const auto* metadata = objectAt (document, { "metadata" }))
        fillFromMetadata (*metadata, result);
    return result;
}

bool isHighGainModel (const ModelMetadata& metadata)
{
    constexpr float kHighGainThreshold = 0.65f;
    // A gain at or above the threshold settles it on its own, whatever the tone type.
    if (metadata.hasGain && metadata.gain >= kHighGainThreshold)
        return true;

    // Trimmed and lowercased first, so " Crunch " matches.
    const auto toneType = metadata.toneType.trim().toLowerCase();
    if (toneType != "overdrive" && toneType != "crunch" && toneType != "distortion")
        return false;

    // A driven tone counts as high gain unless its training checks are confirmed as passed.
    const bool checksIgnored = metadata.hasIgnoreChecks && metadata.ignoreChecks;
    const bool checksFailed = metadata.hasChecksPassed && ! metadata.checksPassed;
    // Trace: tone "crunch", ignore_checks absent, passed true gives false, false, false, so not
    // high gain; with neither key present, checksUnknown is true.
    const bool checksUnknown = ! metadata.hasIgnoreChecks && ! metadata.hasChecksPassed;
    return checksIgnored || checksFailed || checksUnknown;
}
} // namespace rigforge
