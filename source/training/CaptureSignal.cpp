/*
 * Builds the capture signal section by section. SignalBuilder::open appends each section as zeros
 * and records its place, then a function per section writes into that zeroed stretch, so sections
 * follow one another without gaps and their lengths are fixed before their contents. Guitar
 * phrases are rendered by addPlucks into a window, scaled to a peak and copied in, while the
 * blips, sweeps and noise are written directly. Noise sources with fixed seeds are drawn in call
 * order, so reordering the calls changes the samples.
 */
#include "training/CaptureSignal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "training/GuitarPhrases.h"

namespace rigforge::training
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// The levels the sweeps and the noise are played at: from a soft single-coil pick to a hot
// humbucker through a boost.
constexpr double kLevelsDb[] = { -40.0, -30.0, -20.0, -12.0, -6.0, 0.0 };
constexpr double kSweepSeconds = 2.0, kNoiseSeconds = 2.0, kGapSeconds = 0.25;
constexpr double kSweepLowHz = 30.0, kSweepHighHz = 15000.0;

// The blips sit at irregular offsets in their section, so that no shift of the recording lines
// up one blip with another.
constexpr double kBlipOffsetsSeconds[] = { 0.25, 0.80, 1.45 };
constexpr double kBlipSeconds = 0.001;
constexpr double kBlipPeakDb = -6.0;

constexpr double kNoteSeconds = 0.6, kChordSeconds = 1.3, kChugSeconds = 60.0 / 140.0 / 2.0;
constexpr double kNoteLevelsDb[] = { -30.0, -18.0, -9.0, -3.0 };
constexpr double kChordLevelsDb[] = { -24.0, -12.0, -3.0 };
constexpr int kNoteFrets[] = { 0, 5, 9, 12 };

// Chord shapes, low E to high E; -1 is a string not played.
constexpr int kChords[][6] = {
    { 0, 2, 2, 1, 0, 0 },   // E
    { -1, 0, 2, 2, 2, 0 },  // A
    { -1, -1, 0, 2, 3, 2 }, // D
    { 3, 2, 0, 0, 0, 3 },   // G
    { -1, 3, 2, 0, 1, 0 },  // C
    { 0, 2, 2, 0, 0, 0 },   // Em
    { -1, 0, 2, 2, 1, 0 },  // Am
    { 1, 3, 3, 2, 1, 1 },   // F barre
    { 3, 5, 5, -1, -1, -1 },// G5 power chord
    { 5, 7, 7, -1, -1, -1 },// A5 power chord
};

class SignalBuilder
{
public:
    explicit SignalBuilder (CaptureSignal& target) : signal (target) {}

    // Rounds to whole samples: 0.6 s is 28800 samples at 48000 Hz and 26460 at 44100 Hz.
    std::int64_t samplesIn (double seconds) const noexcept { return std::llround (seconds * signal.sampleRate); }

    /** Appends a silent section of `length` samples; what it holds is added by the caller. */
    CaptureSection open (const std::string& name, std::int64_t length)
    {
        // Each section starts where the signal currently ends, so the order of the open calls is
        // the order of the sections in the signal.
        CaptureSection section { name, (std::int64_t) signal.samples.size(), length };
        signal.samples.resize ((std::size_t) section.end(), 0.0f);
        signal.sections.push_back (section);
        return section;
    }

    /** The length of `count` steps of `seconds` each (each step rounded to whole samples, as
        the sections place them). */
    std::int64_t steps (double seconds, std::size_t count) const noexcept { return samplesIn (seconds) * (std::int64_t) count; }

    /** Plays `plucks` (times from `start`) in a window of `seconds`, scaled to peak at `peakDb`. */
    void addPhrase (std::int64_t start, double seconds, const std::vector<Pluck>& plucks, double peakDb)
    {
        // The window is rendered on its own and copied over the signal at start, replacing what is
        // there. Its length, rounded as samplesIn rounds it, must fit inside the section.
        std::vector<float> window ((std::size_t) samplesIn (seconds), 0.0f);
        addPlucks (window, signal.sampleRate, plucks, noise);
        scaleToPeak (window, 0, (std::int64_t) window.size(), peakDb);
        std::copy (window.begin(), window.end(), signal.samples.begin() + start);
    }

    // Passed to addPlucks for every phrase, so all phrases share one stream of values in the order
    // they are added.
    NoiseSource noise { 0x5eed0001 };

private:
    CaptureSignal& signal;
};

std::vector<Pluck> note (int string, int fret, double seconds, float brightness)
{
    return { Pluck { fretFrequency (string, fret), 0.0, seconds - 0.02, 0.996f, brightness } };
}

std::vector<Pluck> strum (const int (&shape)[6], double seconds, float brightness)
{
    std::vector<Pluck> plucks;
    // Played strings start 12 ms apart from the low E upward; an E chord's six strings start at 0
    // to 60 ms. Each string's length shrinks by its start, so they all end together, 20 ms before
    // the window does.
    double at = 0.0;
    for (int string = 0; string < 6; ++string)
        if (shape[string] >= 0)
        {
            plucks.push_back ({ fretFrequency (string, shape[string]), at, seconds - at - 0.02, 0.997f, brightness });
            at += 0.012;
        }
    return plucks;
}

std::vector<Pluck> chug (int fret, float brightness)
{
    // A palm mute: the low E and A strings as a power chord, damped at once.
    return { Pluck { fretFrequency (0, fret), 0.0, kChugSeconds * 0.85, 0.93f, brightness },
             Pluck { fretFrequency (1, fret + 2), 0.004, kChugSeconds * 0.85, 0.93f, brightness } };
}

// For example, -18 dB gives 0.45, -3 dB gives 0.825, and anything at or below -28 dB gets the
// floor of 0.2.
float brightnessFor (double peakDb) noexcept
{
    // Harder picking is louder and brighter.
    return (float) std::clamp (0.9 + peakDb / 40.0, 0.2, 0.9);
}

void addBlips (SignalBuilder& builder, CaptureSignal& signal, const CaptureSection& section)
{
    // At 44100 or 48000 Hz a 1 ms blip is 44 or 48 samples.
    const auto length = std::max<std::int64_t> (8, builder.samplesIn (kBlipSeconds));
    NoiseSource noise { 0x5eed0002 };
    for (const auto offset : kBlipOffsetsSeconds)
    {
        CaptureBlip blip { section.start + builder.samplesIn (offset), std::vector<float> ((std::size_t) length) };
        for (std::int64_t n = 0; n < length; ++n)
        {
            // Using (n + 1) / (length + 1) makes the window symmetric, with neither end sample
            // exactly zero.
            const double hann = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) (n + 1) / (double) (length + 1));
            blip.samples[(std::size_t) n] = (float) hann * noise.next();
        }
        // Each blip draws fresh values from this section's own noise source, so the three bursts
        // differ. Each is written at its offset in the blips section and also kept, with its
        // start, for alignment.
        scaleToPeak (blip.samples, 0, length, kBlipPeakDb);
        std::copy (blip.samples.begin(), blip.samples.end(), signal.samples.begin() + blip.start);
        signal.blips.push_back (std::move (blip));
    }
}

void addSweeps (SignalBuilder& builder, CaptureSignal& signal, const CaptureSection& section)
{
    const auto length = builder.samplesIn (kSweepSeconds);
    const auto fade = builder.samplesIn (0.01);
    // ln(15000 / 30) = ln 500, about 6.21.
    const double ratio = std::log (kSweepHighHz / kSweepLowHz);
    auto start = section.start;
    for (const auto levelDb : kLevelsDb)
    {
        const double amplitude = std::pow (10.0, levelDb / 20.0);
        for (std::int64_t n = 0; n < length; ++n)
        {
            // An exponential sweep: equal time per octave, as a guitar's range spreads.
            const double t = (double) n / signal.sampleRate;
            // The phase is the integral of a frequency that rises exponentially from 30 Hz at t =
            // 0 to 15000 Hz at t = 2 s.
            const double phase = 2.0 * kPi * kSweepLowHz * kSweepSeconds / ratio * (std::exp (t / kSweepSeconds * ratio) - 1.0);
            // A 10 ms linear fade at both ends, 480 samples at 48000 Hz: for example, n = 240
            // gives half amplitude.
            const double edge = (double) std::min ({ n, length - 1 - n, fade }) / (double) fade;
            signal.samples[(std::size_t) (start + n)] = (float) (amplitude * edge * std::sin (phase));
        }
        // After each level the gap's samples stay zero from open, and the next sweep starts after
        // the gap.
        start += length + builder.samplesIn (kGapSeconds);
    }
}

void addNoise (SignalBuilder& builder, CaptureSignal& signal, const CaptureSection& section)
{
    const auto length = builder.samplesIn (kNoiseSeconds);
    NoiseSource noise { 0x5eed0003 };
    auto start = section.start;
    for (const auto levelDb : kLevelsDb)
    {
        // For example, -20 dB scales the noise by 0.1, and 0 dB leaves it as drawn.
        const auto amplitude = (float) std::pow (10.0, levelDb / 20.0);
        for (std::int64_t n = 0; n < length; ++n)
            signal.samples[(std::size_t) (start + n)] = amplitude * noise.next();
        start += length + builder.samplesIn (kGapSeconds);
    }
}

void addNotes (SignalBuilder& builder, const CaptureSection& section)
{
    auto start = section.start;
    // 4 levels × 6 strings × 4 frets make 96 notes of 0.6 s, 57.6 s in all. Each level plays every
    // string and fret before the next level begins.
    for (const auto levelDb : kNoteLevelsDb)
        for (int string = 0; string < 6; ++string)
            for (const auto fret : kNoteFrets)
            {
                builder.addPhrase (start, kNoteSeconds, note (string, fret, kNoteSeconds, brightnessFor (levelDb)), levelDb);
                start += builder.samplesIn (kNoteSeconds);
            }
}

void addChords (SignalBuilder& builder, const CaptureSection& section)
{
    auto start = section.start;
    // 3 levels × 10 shapes make 30 strums of 1.3 s, 39 s in all.
    for (const auto levelDb : kChordLevelsDb)
        for (const auto& shape : kChords)
        {
            builder.addPhrase (start, kChordSeconds, strum (shape, kChordSeconds, brightnessFor (levelDb)), levelDb);
            start += builder.samplesIn (kChordSeconds);
        }
}

constexpr int kChugsPerLevel = 32;

void addPalmMutes (SignalBuilder& builder, const CaptureSection& section)
{
    auto start = section.start;
    // 3 levels × 32 chugs of half a beat at 140 beats per minute, about 0.214 s each, make about
    // 20.6 s.
    for (const auto levelDb : kChordLevelsDb)
        for (int i = 0; i < kChugsPerLevel; ++i)
        {
            const int fret = (i / 8) % 2 == 0 ? 0 : 3; // two bars on E5, two on G5
            builder.addPhrase (start, kChugSeconds, chug (fret, brightnessFor (levelDb)), levelDb);
            start += builder.samplesIn (kChugSeconds);
        }
}

constexpr double kValidationSeconds = 10.0;

/** The validation phrase: a little of everything the guitar sections hold, at mixed dynamics. */
void addValidationPhrase (SignalBuilder& builder, const CaptureSection& section)
{
    auto start = section.start;
    // Each placement advances start by its rounded length, so the phrases follow one another.
    // Eight notes of 0.45 s, two 1.2 s strums, eight chugs and a 1.3 s strum fill about 9.01 s of
    // the 10 s section, and the rest stays silent.
    const auto place = [&] (double seconds, const std::vector<Pluck>& plucks, double levelDb) {
        builder.addPhrase (start, seconds, plucks, levelDb);
        start += builder.samplesIn (seconds);
    };
    const int melody[][2] = { { 2, 2 }, { 2, 4 }, { 3, 2 }, { 3, 4 }, { 4, 3 }, { 5, 5 }, { 4, 5 }, { 3, 4 } };
    for (int i = 0; i < 8; ++i)
        place (0.45, note (melody[i][0], melody[i][1], 0.45, brightnessFor (-18.0 + 2.0 * i)), -18.0 + 2.0 * i);
    place (1.2, strum (kChords[0], 1.2, brightnessFor (-6.0)), -6.0);
    place (1.2, strum (kChords[6], 1.2, brightnessFor (-20.0)), -20.0);
    for (int i = 0; i < 8; ++i)
        place (kChugSeconds, chug (0, brightnessFor (-4.0)), -4.0);
    place (1.3, strum (kChords[8], 1.3, brightnessFor (-2.0)), -2.0);
}
} // namespace

const CaptureSection& CaptureSignal::section (const std::string& name) const
{
    // A linear search that returns the first section with that name.
    for (const auto& candidate : sections)
        if (candidate.name == name)
            return candidate;
    throw std::out_of_range ("the capture signal has no section \"" + name + "\"");
}

// An exact comparison: only these two values are accepted.
bool isCaptureRate (double sampleRate) noexcept { return sampleRate == 44100.0 || sampleRate == 48000.0; }

CaptureSignal makeCaptureSignal (double sampleRate)
{
    if (! isCaptureRate (sampleRate))
        throw std::invalid_argument ("the capture signal is written at 44100 or 48000 Hz");
    CaptureSignal signal;
    signal.sampleRate = sampleRate;
    SignalBuilder builder (signal);

    builder.open ("silence", builder.samplesIn (2.0));
    addBlips (builder, signal, builder.open ("blips", builder.samplesIn (2.0)));
    const auto validationLength = builder.samplesIn (kValidationSeconds);
    const auto first = builder.open ("validation-a", validationLength);
    addValidationPhrase (builder, first);
    const auto levels = std::size (kLevelsDb);
    // The sweeps and noise sections each hold one step and one gap per level, with each piece
    // rounded separately, just as addSweeps and addNoise advance through them.
    addSweeps (builder, signal, builder.open ("sweeps", builder.steps (kSweepSeconds, levels) + builder.steps (kGapSeconds, levels)));
    addNoise (builder, signal, builder.open ("noise", builder.steps (kNoiseSeconds, levels) + builder.steps (kGapSeconds, levels)));
    addNotes (builder, builder.open ("notes", builder.steps (kNoteSeconds, std::size (kNoteLevelsDb) * 6 * std::size (kNoteFrets))));
    addChords (builder, builder.open ("chords", builder.steps (kChordSeconds, std::size (kChordLevelsDb) * std::size (kChords))));
    addPalmMutes (builder, builder.open ("palm-mutes", builder.steps (kChugSeconds, std::size (kChordLevelsDb) * kChugsPerLevel)));
    const auto second = builder.open ("validation-b", validationLength);
    // validation-b is copied from validation-a rather than rendered again, so both hold identical
    // samples even though the shared noise source has moved on.
    std::copy_n (signal.samples.begin() + first.start, first.length, signal.samples.begin() + second.start);
    builder.open ("tail", builder.samplesIn (1.0));
    return signal;
}
} // namespace rigforge::training
