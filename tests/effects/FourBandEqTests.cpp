#include <gtest/gtest.h>

#include "CookbookReference.h"
#include "effects/FourBandEq.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;

struct EqCase
{
    float low, lowMid, highMid, high, master;
};

FourBandEq::Gains gainsOf (const EqCase& c)
{
    FourBandEq::Gains gains;
    gains.bandsDb = { c.low, c.lowMid, c.highMid, c.high };
    gains.masterDb = c.master;
    return gains;
}

/** The EQ's response built from the cookbook: bells at 150 Hz (Q 0.8), 425 Hz (Q 0.8) and
    4.8 kHz (Q 0.9), a high shelf at 1.8 kHz (slope 0.8), then the master. */
double referenceEqDb (const EqCase& c, double f)
{
    auto bell = [] (double f0, double gain, double q) { return cookbookPeaking (kRate, f0, gain, alphaForQ (cookbookW (f0, kRate), q)); };
    const double shelfW = cookbookW (1800.0, kRate);
    const auto shelf = cookbookHighShelf (kRate, 1800.0, c.highMid, alphaForSlope (shelfW, cookbookA (c.highMid), 0.8));
    return bell (150.0, c.low, 0.8).magnitudeDb (f, kRate) + bell (425.0, c.lowMid, 0.8).magnitudeDb (f, kRate)
         + shelf.magnitudeDb (f, kRate) + bell (4800.0, c.high, 0.9).magnitudeDb (f, kRate) + c.master;
}

double measuredEqDb (const EqCase& c, double f)
{
    FourBandEq eq;
    eq.prepare (kRate);
    const auto gains = gainsOf (c);
    return measureGainDb ([&] (float* x, int n) { eq.process (x, n, gains); }, f, kRate, 0.01f);
}
} // namespace

TEST (FourBandEq, AllGainsZeroPassesTheSignalBitForBit)
{
    FourBandEq eq;
    eq.prepare (kRate);
    const auto input = whiteNoise (4096, 7);

    auto fresh = input;
    eq.process (fresh.data(), (int) fresh.size(), gainsOf ({ 0, 0, 0, 0, 0 }));
    EXPECT_EQ (fresh, input);

    // Back at zero after the filters have been busy: their memories must not leak through.
    auto busy = input;
    eq.process (busy.data(), (int) busy.size(), gainsOf ({ 9, -7, 5, -3, 4 }));
    auto again = input;
    eq.process (again.data(), (int) again.size(), gainsOf ({ 0, 0, 0, 0, 0 }));
    EXPECT_EQ (again, input);
}

TEST (FourBandEq, EachBandHasItsGainAtItsCentre)
{
    // A bell reaches its full gain at its centre; a shelf reaches half its gain (in dB) there.
    struct Case
    {
        EqCase gains;
        double frequency, expectedDb;
    };
    const Case cases[] = {
        { { 12, 0, 0, 0, 0 }, 150.0, 12.0 },   { { -15, 0, 0, 0, 0 }, 150.0, -15.0 },
        { { 0, 9, 0, 0, 0 }, 425.0, 9.0 },     { { 0, -20, 0, 0, 0 }, 425.0, -20.0 },
        { { 0, 0, 10, 0, 0 }, 1800.0, 5.0 },   { { 0, 0, -12, 0, 0 }, 1800.0, -6.0 },
        { { 0, 0, 0, 6, 0 }, 4800.0, 6.0 },    { { 0, 0, 0, -18, 0 }, 4800.0, -18.0 },
        { { 0, 0, 0, 0, -7.5f }, 1000.0, -7.5 }, { { 30, 0, 0, 0, 0 }, 150.0, 20.0 }, // clamped to ±20
        { { 0, 0, 0, 0, 14 }, 1000.0, 10.0 },                                      // master clamped to ±10
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measuredEqDb (c.gains, c.frequency), c.expectedDb, 0.02) << "at " << c.frequency << " Hz";
}

TEST (FourBandEq, HighMidIsAShelfAndHighIsABell)
{
    // +12 dB on `eq_highmid` lifts the whole top end; +12 dB on `eq_high` leaves 12 kHz nearly flat.
    EXPECT_NEAR (measuredEqDb ({ 0, 0, 12, 0, 0 }, 12000.0), 12.0, 0.5);
    EXPECT_LT (measuredEqDb ({ 0, 0, 0, 12, 0 }, 15000.0), 3.0);
    EXPECT_NEAR (measuredEqDb ({ 0, 0, 12, 0, 0 }, 100.0), 0.0, 0.2);
}

TEST (FourBandEq, ResponseOfAllBandsTogetherMatchesTheCookbook)
{
    const EqCase settings[] = { { 6, -4, 3, -8, 2 }, { -12, 10, -6, 15, -3.5f } };
    for (const auto& c : settings)
        for (double f : { 60.0, 150.0, 300.0, 425.0, 1000.0, 1800.0, 3000.0, 4800.0, 9000.0 })
            EXPECT_NEAR (measuredEqDb (c, f), referenceEqDb (c, f), 0.03) << "at " << f << " Hz";
}

TEST (FourBandEq, TinyGainChangesKeepTheCoefficients)
{
    FourBandEq eq;
    eq.prepare (kRate);
    std::vector<float> block (64, 0.0f);
    eq.process (block.data(), 64, gainsOf ({ 6, 0, 0, 0, 0 }));
    const auto before = eq.bandCoefficients (0);

    eq.process (block.data(), 64, gainsOf ({ 6.0f + 5.0e-7f, 0, 0, 0, 0 }));
    EXPECT_EQ (eq.bandCoefficients (0).b0, before.b0);

    eq.process (block.data(), 64, gainsOf ({ 6.01f, 0, 0, 0, 0 }));
    EXPECT_NE (eq.bandCoefficients (0).b0, before.b0);
}
