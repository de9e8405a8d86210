#pragma once

// Reads one state document: every value with its default when absent, the legacy conversions,
// and the user scene slots on top of the values the rig had before the restore.

#include "content/state/StateCodec.h"

namespace rigforge
{
class StateReader
{
public:
    StateReader (const juce::XmlElement& root, const std::vector<float>& valuesBeforeRestore);

    /** Whether the document carries anything of a Rigforge state (its root tag is not checked:
        older versions may have named it differently). */
    static bool looksLikeState (const juce::XmlElement& root);

    StateCodec::Restored read() const;

private:
    juce::ValueTree readParameters() const;
    void readAssets (StateCodec::Restored& restored) const;
    void readSettings (SavedSettings& settings) const;
    SavedScenes readScenes() const;
    SavedSceneSlot readSlot (const juce::XmlElement& element, int slot) const;

    float number (const juce::XmlElement& element, const char* name, float fallback) const;
    juce::String trimmedText (const char* name) const;
    juce::MemoryBlock bookmark (const char* name) const;
    static const juce::XmlElement* lastChildNamed (const juce::XmlElement& parent, const char* tag);

    const juce::XmlElement& root;
    const std::vector<float>& valuesBefore;
};
} // namespace rigforge
