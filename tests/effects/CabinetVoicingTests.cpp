/*
 * Checks the cabinet voicing against a reference built from second-order Butterworth magnitudes
 * and cookbook biquads. referenceVoicingDb adds the dB of the 80 Hz high-pass and the 7 kHz
 * low-pass and, for voices other than 0, the four filters in that voice's row of voices().
 * measuredVoicingDb prepares a fresh voicing and measures its gain at one frequency. Further tests
 * cover switching voices mid-stream and stability at a low device rate.
 */
#include <gtest/gtest.h>

#include "CookbookReference.h"
#include "effects/CabinetVoicing.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** The voicing's response from first principles: the two Butterworth band-limit filters, then,
    unless the voice is "Flat", the voice's low shelf, two bells and high shelf. */
double referenceVoicingDb (int voice, double f, double fs)
{
    // true selects the 80 Hz high-pass and false the 7 kHz low-pass; the magnitudes multiply, so
    // one toDb of the product gives the summed dB.
    double db = toDb (butterworthMagnitude (f, 80.0, fs, true) * butterworthMagnitude (f, 7000.0, fs, false));
    if (voice == 0)
        return db;

    // A row holds four settings in order: low shelf, two bells, high shelf. Only the bells use the
    // row's q; both shelves use 0.7071.
    const auto& row = CabinetVoicing::voices()[(size_t) voice];
    const double shelfQ = 0.7071;
    const auto lowShelf = cookbookLowShelf (fs, row[0].frequency, row[0].gainDb, alphaForQ (cookbookW (row[0].frequency, fs), shelfQ));
    const auto bell1 = cookbookPeaking (fs, row[1].frequency, row[1].gainDb, alphaForQ (cookbookW (row[1].frequency, fs), row[1].q));
    const auto bell2 = cookbookPeaking (fs, row[2].frequency, row[2].gainDb, alphaForQ (cookbookW (row[2].frequency, fs), row[2].q));
    const auto highShelf = cookbookHighShelf (fs, row[3].frequency, row[3].gainDb, alphaForQ (cookbookW (row[3].frequency, fs), shelfQ));
    for (const auto* filter : { &lowShelf, &bell1, &bell2, &highShelf })
        db += filter->magnitudeDb (f, fs);
    return db;
}

double measuredVoicingDb (float cabVoice, double f, double fs)
{
    // A new voicing for each measurement means no filter memory carries over between frequencies.
    CabinetVoicing voicing;
    voicing.prepare (fs);
    return measureGainDb ([&] (float* x, int n) { voicing.process (x, n, cabVoice); }, f, fs, 0.01f);
}
} // namespace

TEST (CabinetVoicing, BandLimitIsButterworthAt80HzAnd7kHz)
{
    // A second-order Butterworth is 3.01 dB down at its cut-off.
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        EXPECT_NEAR (measuredVoicingDb (0.0f, 80.0, fs), -3.01, 0.03) << fs;
        EXPECT_NEAR (measuredVoicingDb (0.0f, 7000.0, fs), -3.01, 0.03) << fs;
        // 800 Hz is a decade from both corners, so the band limit should leave it near 0 dB.
        EXPECT_NEAR (measuredVoicingDb (0.0f, 800.0, fs), 0.0, 0.05) << fs;
    }
}

TEST (CabinetVoicing, VoicesMatchTheCookbookAtTheirCentreFrequencies)
{
    const struct
    {
        float knob;
        int voice;
    } cases[] = { { 1.0f, 1 }, { 2.0f, 2 }, { 3.0f, 3 }, { 2.6f, 3 }, { 9.0f, 3 }, { -4.0f, 0 }, { 0.0f, 0 } };

    const double fs = 48000.0;
    for (const auto& c : cases)
        for (const auto& setting : CabinetVoicing::voices()[(size_t) c.voice])
            EXPECT_NEAR (measuredVoicingDb (c.knob, setting.frequency, fs), referenceVoicingDb (c.voice, setting.frequency, fs), 0.03)
                << "knob " << c.knob << " at " << setting.frequency << " Hz";
}

TEST (CabinetVoicing, VoiceChangeTakesEffectInTheSameBlock)
{
    CabinetVoicing voicing;
    voicing.prepare (48000.0);
    std::vector<float> block (512, 0.0f);
    voicing.process (block.data(), 512, 0.0f);
    EXPECT_EQ (voicing.currentVoice(), 0);
    // The same call that passes knob 2 already switches to voice 2, and prepare returns the
    // voicing to voice 0.
    voicing.process (block.data(), 512, 2.0f);
    EXPECT_EQ (voicing.currentVoice(), 2);
    voicing.prepare (48000.0);
    EXPECT_EQ (voicing.currentVoice(), 0);
}

TEST (CabinetVoicing, StaysStableAtLowDeviceRates)
{
    // At 11025 Hz the 7 kHz low-pass would sit above Nyquist; it must still be a stable filter.
    const double fs = 11025.0;
    CabinetVoicing voicing;
    voicing.prepare (fs);
    auto noise = whiteNoise ((int) fs * 2, 3, 0.5f);
    voicing.process (noise.data(), (int) noise.size(), 3.0f);
    for (float x : noise)
        ASSERT_TRUE (std::isfinite (x));
    // Only the second second is checked, which leaves out the start-up transient; input noise at
    // level 0.5 must stay under a peak of 2.
    EXPECT_LT (peakOf (noise.data() + (int) fs, (int) fs), 2.0f);
}
