// Each effect unit, and the whole chain, against its render stored before the units were made
// faster (tests/fixtures/unit-references). A unit may round differently, within the tolerance
// its case states, but not do anything else. To store renders anew, after a deliberate change of
// sound only:
//   RIGFORGE_WRITE_UNIT_REFERENCES=1 build/rigforge_tests --gtest_filter='UnitReference*'

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "effects/UnitReferenceRenders.h"

using namespace rigforge::test;

namespace
{
/** Every second sample is stored: any change a unit makes shows on all its samples, and the
    fixtures stay small. */
constexpr int kStoredStep = 2;

juce::File referenceFile (const std::string& name)
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/fixtures/unit-references").getChildFile (name + ".f32");
}

std::vector<float> storedSamples (const UnitRender& render)
{
    std::vector<float> samples;
    for (const auto* side : { &render.left, &render.right })
        for (size_t i = 0; i < side->size(); i += kStoredStep)
            samples.push_back ((*side)[i]);
    return samples;
}

/** Little-endian 32-bit floats, as this platform stores them. */
std::vector<float> readReference (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    std::vector<float> samples (bytes.getSize() / sizeof (float));
    std::memcpy (samples.data(), bytes.getData(), samples.size() * sizeof (float));
    return samples;
}

/** The references hold the rounding of a build with its multiplies and adds fused into FMA
    instructions (x86-64-v3). A build without FMA (a sanitizer build, and the Release build since
    it targets baseline x86-64) rounds otherwise, and filters whose poles sit near unity carry the
    difference far: the cabinet voicing's low filters differ by up to 8e-5 of the peak (as much
    with FMA contraction turned off in their file alone), the crossfeed's low-pass by 1.3e-5. Those
    two units allow ten times their tolerance there; every other unit keeps the tolerance as
    stated. */
double roundingAllowance (const std::string& unit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(__FMA__)
    return unit == "cabinet-voicing" || unit == "headphone-crossfeed" ? 10.0 : 1.0;
#else
    juce::ignoreUnused (unit);
    return 1.0;
#endif
}

bool writingReferences()
{
    return juce::SystemStats::getEnvironmentVariable ("RIGFORGE_WRITE_UNIT_REFERENCES", {}) == "1";
}

class UnitReference : public testing::TestWithParam<UnitReferenceCase>
{
};
} // namespace

TEST_P (UnitReference, MatchesTheStoredRenderWithinRounding)
{
    const auto& unit = GetParam();
    const auto rendered = storedSamples (unit.render());
    const auto file = referenceFile (unit.name);

    if (writingReferences())
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
        GTEST_SKIP() << "stored " << file.getFullPathName();
    }

    const auto reference = readReference (file);
    ASSERT_EQ (reference.size(), rendered.size()) << file.getFullPathName();

    float peak = 0.0f;
    for (float r : reference)
        peak = std::max (peak, std::abs (r));
    ASSERT_GT (peak, 1.0e-3f) << "the reference render is silent";

    double worst = 0.0;
    size_t worstIndex = 0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (rendered[i])) << "sample " << i;
        const double difference = std::abs ((double) rendered[i] - reference[i]);
        if (difference > worst)
        {
            worst = difference;
            worstIndex = i;
        }
    }
    EXPECT_LE (worst, roundingAllowance (unit.name) * unit.tolerance * peak) << unit.name << ": largest difference " << worst << " at stored sample "
                                             << worstIndex << " (peak " << peak << ")";
}

INSTANTIATE_TEST_SUITE_P (EveryUnit, UnitReference, testing::ValuesIn (unitReferenceCases()),
                          [] (const testing::TestParamInfo<UnitReferenceCase>& unitCase) {
                              auto name = unitCase.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
