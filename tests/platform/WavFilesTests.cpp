// Whole WAV files in and out: files built byte by byte read back as the values they hold, written
// float files hold exactly the samples given, and each failure is told apart.

#include <random>

#include <gtest/gtest.h>

#include "cabinet/WavFixture.h"
#include "platform/WavFiles.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// One hand-built file and what reading it must give. The rate is held as a header-sized integer
// and compared after conversion to double.
struct ReadCase
{
    const char* name;
    Bytes file;
    int channels;
    std::uint32_t rate;
    unsigned int bits;
    /** Interleaved, as the file stores them. */
    std::vector<float> expected;
};

TEST (WavFiles, ReadsTheValuesAHandBuiltFileHolds)
{
    const std::vector<float> floats { 0.5f, -0.25f, 1.0e-3f, -1.0f };
    // Format tag 3 is IEEE float and tag 1 is integer PCM. Integer samples are divided by
    // 2^(bits-1). For 16 bits, 16384/32768 gives 0.5 and -32768 gives -1.0, while 32767 stops just
    // short of 1.0. For 24 bits, 4194304/8388608 gives 0.5 and -1 gives -1/8388608.
    const ReadCase cases[] = {
        { "32-bit float mono", WavBuilder().chunk ("fmt ", formatBody (3, 1, 44100, 32)).chunk ("data", float32Body (floats)).bytes(),
          1, 44100, 32, floats },
        { "16-bit stereo", WavBuilder().chunk ("fmt ", formatBody (1, 2, 48000, 16)).chunk ("data", pcmBody ({ 16384, -8192, 32767, -32768 }, 16)).bytes(),
          2, 48000, 16, { 0.5f, -0.25f, 32767.0f / 32768.0f, -1.0f } },
        { "24-bit mono", WavBuilder().chunk ("fmt ", formatBody (1, 1, 96000, 24)).chunk ("data", pcmBody ({ 4194304, -1 }, 24)).bytes(),
          1, 96000, 24, { 0.5f, -1.0f / 8388608.0f } },
    };
    TemporaryFolder folder;
    for (const auto& c : cases)
    {
        // Every case writes to the same case.wav, replacing the previous one.
        const auto wav = readWavFile (folder.write ("case.wav", c.file));
        ASSERT_EQ (wav.status, WavFile::Status::read) << c.name;
        EXPECT_EQ (wav.numChannels, c.channels) << c.name;
        EXPECT_EQ (wav.samples.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (wav.sampleRate, (double) c.rate) << c.name;
        EXPECT_EQ (wav.bitsPerSample, c.bits) << c.name;
        ASSERT_EQ (wav.samples.getNumSamples() * c.channels, (int) c.expected.size()) << c.name;
        // Interleaved index i maps to channel i % channels and frame i / channels. For stereo, i =
        // 3 is channel 1, frame 1.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (wav.samples.getSample ((int) i % c.channels, (int) i / c.channels), c.expected[i]) << c.name << ", value " << i;
    }
}

TEST (WavFiles, AWrittenFloatFileHoldsExactlyTheSamplesAndReadsBack)
{
    TemporaryFolder folder;
    // A fixed seed makes the noise, and so any failure, repeatable.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> samples (2, 1001);
    std::vector<float> interleaved;
    for (int i = 0; i < samples.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            samples.setSample (channel, i, noise (random));
            // The expected bytes are built in interleaved order, the order in which the file must
            // store them.
            interleaved.push_back (samples.getSample (channel, i));
        }

    const auto file = folder.file ("out.wav");
    // A leftover file must be fully replaced; the comparison below runs to the end of the file, so
    // any trailing old bytes would fail it.
    file.replaceWithText ("an older file that must go");
    ASSERT_EQ (writeWavFile (file, samples, 44100.0), WavWriteResult::written);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto expectedData = float32Body (interleaved);
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // The samples start 8 bytes after the "data" id: 4 bytes for the id and 4 for the chunk size.
    // They must run exactly to the end of the file.
    const auto data = text.find ("data");
    ASSERT_NE (data, std::string::npos);
    EXPECT_EQ (text.substr (data + 8), std::string (expectedData.begin(), expectedData.end()));

    // Exact equality holds because 32-bit float storage keeps every sample unchanged.
    const auto wav = readWavFile (file);
    ASSERT_TRUE (wav.wasRead());
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bitsPerSample, 32u);
    ASSERT_EQ (wav.samples.getNumSamples(), samples.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            ASSERT_EQ (wav.samples.getSample (channel, i), samples.getSample (channel, i)) << channel << ", " << i;
}

TEST (WavFiles, EachFailureIsToldApart)
{
    TemporaryFolder folder;
    EXPECT_EQ (readWavFile (folder.file ("missing.wav")).status, WavFile::Status::missing);
    EXPECT_EQ (readWavFile (folder.write ("text.wav", "not a wave file at all")).status, WavFile::Status::notWav);
    // A folder reports missing, not notWav.
    EXPECT_EQ (readWavFile (folder.path()).status, WavFile::Status::missing); // a folder is no file

    juce::AudioBuffer<float> samples (1, 16);
    samples.clear();
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_EQ (writeWavFile (folder.file ("no/such/folder/out.wav"), samples, 48000.0), WavWriteResult::cannotCreate);
    // The 12 passed as the last argument, as a bit depth, is refused before anything is written.
    EXPECT_EQ (writeWavFile (folder.file ("odd.wav"), samples, 48000.0, 12), WavWriteResult::formatRefused);
}
} // namespace
