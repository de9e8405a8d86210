// A JACK client for the host tests that plays chosen MIDI messages at chosen times and marks
// each time on an audio port, so that a recording of the marker beside the rig's output shows
// the sample at which the rig was given the messages.
//
// usage: rigforge_jack_midi_send NAME SECONDS:HEX[,HEX...] ...
//
//   NAME      the JACK client name; the ports are NAME:midi_out (MIDI) and NAME:marker (audio)
//   SECONDS   when to send, counted from the first period in which NAME:marker is connected
//             (the recorder connecting to it starts the clock, so times count from the start of
//             the recording); messages go out at the start of the first period at or after it,
//             and again at the start of the three periods after that, so that one period the
//             receiving client misses (a client without real-time scheduling on a busy machine
//             does now and then) cannot lose them. A Program Change or a Control Change sent
//             again with the same value changes nothing.
//   HEX       one message as hexadecimal bytes, "c005" (Program Change 5, channel 1) or
//             "b00728" (Control Change 7, value 40); several at one time in the order given
//
// The marker is a staircase: 0 until the first time's messages go out, then 0.1 times the number
// of times sent so far (at most 9 times), from the first sample of the period that carried them.
// A step survives what a busy machine does to the dummy driver's periods: a period the recorder
// missed moves the step to the next recorded sample (the rig's output of the missed period is
// missing from the recording too), and a period this client missed leaves its last level on the
// port. The program prints "ready" once its ports exist, and for each
// time sent "sent SECONDS at frame F" (F counted from the clock's start); it ends 0.5 s after the
// last time, with 0, or with 3 when no one connected to the marker within 60 s, and at SIGTERM or
// SIGINT. Nothing on the audio thread allocates, locks or prints.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr float kMarkerStep = 0.1f;
constexpr int kMostCues = 9;
constexpr int kPeriodsPerCue = 4;
constexpr double kLingerSeconds = 0.5;
constexpr double kConnectTimeoutSeconds = 60.0;

struct Message
{
    unsigned char bytes[3] {};
    size_t size = 0;
};

struct Cue
{
    double seconds = 0.0;
    jack_nframes_t frame = 0;            // from the clock's start
    std::vector<Message> messages;
    std::atomic<long long> sentAt { -1 }; // the frame it went out at, set by the audio thread
};

struct Sender
{
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* marker = nullptr;
    std::vector<Cue> cues;
    std::atomic<bool> started { false };
    std::atomic<size_t> nextCue { 0 };
    unsigned long long framesSinceStart = 0; // audio thread only
    int periodsLeft = 0;                     // audio thread only: the last cue's repeats
};

std::atomic<bool> stopRequested { false };

void onSignal (int)
{
    stopRequested = true;
}

bool parseMessage (const std::string& hex, Message& message)
{
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > sizeof (message.bytes))
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = hex.substr (i, 2);
        const long value = std::strtol (pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            return false;
        message.bytes[message.size++] = (unsigned char) value;
    }
    // A status byte first, data bytes after it.
    if ((message.bytes[0] & 0x80) == 0)
        return false;
    for (size_t i = 1; i < message.size; ++i)
        if ((message.bytes[i] & 0x80) != 0)
            return false;
    return true;
}

bool parseCue (const std::string& text, Cue& cue)
{
    const auto colon = text.find (':');
    if (colon == std::string::npos)
        return false;
    char* end = nullptr;
    const std::string time = text.substr (0, colon);
    cue.seconds = std::strtod (time.c_str(), &end);
    if (time.empty() || end != time.c_str() + time.size() || ! (cue.seconds >= 0.0))
        return false;
    std::string rest = text.substr (colon + 1);
    while (true)
    {
        const auto comma = rest.find (',');
        Message message;
        if (! parseMessage (rest.substr (0, comma), message))
            return false;
        cue.messages.push_back (message);
        if (comma == std::string::npos)
            return true;
        rest = rest.substr (comma + 1);
    }
}

int process (jack_nframes_t frames, void* argument)
{
    auto& sender = *static_cast<Sender*> (argument);
    auto* midi = jack_port_get_buffer (sender.midiOut, frames);
    auto* marker = static_cast<float*> (jack_port_get_buffer (sender.marker, frames));
    jack_midi_clear_buffer (midi);

    if (! sender.started.load (std::memory_order_relaxed))
    {
        std::fill (marker, marker + frames, 0.0f);
        if (jack_port_connected (sender.marker) <= 0)
            return 0;
        sender.started.store (true);
    }
    const size_t index = sender.nextCue.load (std::memory_order_relaxed);
    if (index < sender.cues.size() && sender.framesSinceStart >= sender.cues[index].frame)
    {
        auto& cue = sender.cues[index];
        cue.sentAt.store ((long long) sender.framesSinceStart);
        sender.nextCue.store (index + 1);
        sender.periodsLeft = kPeriodsPerCue;
    }
    if (sender.periodsLeft > 0)
    {
        --sender.periodsLeft;
        for (const auto& message : sender.cues[sender.nextCue.load (std::memory_order_relaxed) - 1].messages)
            jack_midi_event_write (midi, 0, message.bytes, message.size);
    }
    std::fill (marker, marker + frames, kMarkerStep * (float) sender.nextCue.load (std::memory_order_relaxed));
    sender.framesSinceStart += frames;
    return 0;
}

int usage()
{
    std::fprintf (stderr, "usage: rigforge_jack_midi_send NAME SECONDS:HEX[,HEX...] ... (1 to %d times)\n", kMostCues);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc - 2 > kMostCues)
        return usage();
    Sender sender;
    sender.cues = std::vector<Cue> ((size_t) argc - 2);
    for (int i = 2; i < argc; ++i)
    {
        auto& cue = sender.cues[(size_t) i - 2];
        if (! parseCue (argv[i], cue))
        {
            std::fprintf (stderr, "rigforge_jack_midi_send: bad event \"%s\" (SECONDS:HEX[,HEX...])\n", argv[i]);
            return usage();
        }
        if (i > 2 && cue.seconds < sender.cues[(size_t) i - 3].seconds)
        {
            std::fprintf (stderr, "rigforge_jack_midi_send: events must be in time order\n");
            return 2;
        }
    }

    jack_status_t status {};
    sender.client = jack_client_open (argv[1], JackNoStartServer, &status);
    if (sender.client == nullptr)
    {
        std::fprintf (stderr, "rigforge_jack_midi_send: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }
    const double rate = jack_get_sample_rate (sender.client);
    for (auto& cue : sender.cues)
        cue.frame = (jack_nframes_t) (cue.seconds * rate + 0.5);
    sender.midiOut = jack_port_register (sender.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    sender.marker = jack_port_register (sender.client, "marker", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (sender.midiOut == nullptr || sender.marker == nullptr || jack_set_process_callback (sender.client, process, &sender) != 0
        || jack_activate (sender.client) != 0)
    {
        std::fprintf (stderr, "rigforge_jack_midi_send: could not register ports or activate\n");
        jack_client_close (sender.client);
        return 1;
    }
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);
    std::printf ("ready\n");
    std::fflush (stdout);

    // The message thread watches and reports; the audio thread does the sending.
    using Clock = std::chrono::steady_clock;
    const auto opened = Clock::now();
    int result = 0;
    size_t reported = 0;
    Clock::time_point lastSent {};
    while (! stopRequested.load())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! sender.started.load()
            && std::chrono::duration<double> (Clock::now() - opened).count() > kConnectTimeoutSeconds)
        {
            std::fprintf (stderr, "rigforge_jack_midi_send: nothing connected to the marker port\n");
            result = 3;
            break;
        }
        const size_t sent = sender.nextCue.load();
        for (; reported < sent; ++reported)
        {
            const auto& cue = sender.cues[reported];
            std::printf ("sent %.3f at frame %lld\n", cue.seconds, cue.sentAt.load());
            std::fflush (stdout);
            lastSent = Clock::now();
        }
        if (reported == sender.cues.size() && std::chrono::duration<double> (Clock::now() - lastSent).count() > kLingerSeconds)
            break;
    }
    jack_deactivate (sender.client);
    jack_client_close (sender.client);
    return result;
}
