// Playback into a real PulseAudio server with a null sink, recorded through
// the sink's monitor: what the user would hear, and when.
#include "sink_recorder.h"
#include "toolkit/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using soundtest::Clock;
using soundtest::SinkRecorder;

// Calls of the last resort, which rings only when the desktop's bell cannot.
std::atomic<int> g_rings{0};
void countRing() { ++g_rings; }

// Checks the condition before the clock, so one that already holds succeeds whatever the timeout.
// Between checks it sleeps 5 ms, so a state that lasts less than that can go unnoticed.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

double millisecondsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Writes a sine tone with sox in the given encoding, e.g. "-e u-law".
void makeTone(const std::string& name, const std::string& encoding, int rate, int channels,
              double frequency, double seconds) {
    std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " +
                          encoding + " '" + name + "' synth " + std::to_string(seconds) + " sine " +
                          std::to_string(frequency) + " vol 0.5";
    // A failed ASSERT leaves only makeTone(), not the test that called it. The "vol 0.5" in the
    // command puts the peak near 16384, far above the level at which toneWindows() counts a window
    // as audible.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void makeTone(const std::string& name, double frequency, double seconds) {
    makeTone(name, "-e signed-integer -b 16", 44100, 1, frequency, seconds);
}

std::string readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Overwrites two bytes in place, low byte first as WAV headers store them; at + 1 must lie inside
// the string. The value 0x55 becomes the bytes 55 00.
void put16(std::string& bytes, std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xff);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    put16(bytes, at, static_cast<std::uint16_t>(v & 0xffff));
    put16(bytes, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A 16-bit mono 44100 Hz WAV file of `bytes` bytes in all that starts with
// `seconds` of a tone and is silent after it. The silence is a hole in the
// file: a file of any size costs no disk space.
void makeSparseWav(const std::string& name, std::uint64_t bytes, double frequency, double seconds) {
    std::string header = std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0') + "data" +
                         std::string(4, '\0');
    put32(header, 4, static_cast<std::uint32_t>(bytes - 8));
    put32(header, 16, 16);
    put16(header, 20, 1);  // PCM
    put16(header, 22, 1);  // mono
    put32(header, 24, 44100);
    put32(header, 28, 88200);
    put16(header, 32, 2);
    put16(header, 34, 16);
    put32(header, 40, static_cast<std::uint32_t>(bytes - 44));
    const int samples = static_cast<int>(seconds * 44100);
    for (int i = 0; i < samples; ++i) {
        auto v = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * frequency * i / 44100));
        header += static_cast<char>(v & 0xff);
        header += static_cast<char>((v >> 8) & 0xff);
    }
    writeBytes(name, header);
    fs::resize_file(name, bytes);
}

// How many threads this process has.
int threadCount() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A field of /proc/self/status in KiB, e.g. "VmHWM".
long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts the peak resident memory (VmHWM) afresh from the present VmRSS.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Sets an environment variable for the scope, then puts back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Each test runs in a fresh working directory of its own, where bare file
// names are looked up first, and ends with the player shut down. The
// desktop's bell is off unless a test turns it on (libcanberra then finds no
// driver), so the default sound is the silent last resort counted in g_rings
// and the sink hears only the files played.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::current_path();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : leaf)
            if (c == '/') c = '_';
        m_dir = m_home / "work" / leaf;
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
        g_rings = 0;
        m_defaultsBefore = sound::defaultSounds();
        sound::setDefaultSound(countRing);
    }

    void TearDown() override {
        EXPECT_TRUE(sound::shutdown(10s)) << "the player did not end";
        sound::setDefaultSound(nullptr);
        fs::current_path(m_home);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // How many default sounds this test has given.
    int defaults() const { return static_cast<int>(sound::defaultSounds() - m_defaultsBefore); }

    // Waits until the request has been dealt with (the device opened or the
    // default sound given) and the device is closed again.
    void waitUntilQuiet() {
        ASSERT_TRUE(waitUntil([this] { return sound::deviceOpen() || defaults() > 0; }, 5000ms))
            << "the sound neither started nor gave the default sound";
        ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 15000ms)) << "the device stayed open";
    }

    ScopedEnv m_noBell{"CANBERRA_DRIVER", "none"};
    fs::path m_home, m_dir;
    unsigned m_defaultsBefore = 0;
};

struct Encoding {
    const char* name;
    const char* soxOptions;
    int rate;
    int channels;
    double seconds;
    bool plays;  // false: the default sound instead
};

class EveryEncoding : public Sound, public ::testing::WithParamInterface<Encoding> {};

TEST_P(EveryEncoding, ReachesTheSinkOrGivesTheDefaultSound) {
    const Encoding& encoding = GetParam();
    makeTone("tone.wav", encoding.soxOptions, encoding.rate, encoding.channels, 1000, encoding.seconds);
    SinkRecorder recorder;

    EXPECT_TRUE(sound::play("tone.wav"));
    waitUntilQuiet();
    recorder.stop();

    double heard = soundtest::toneSeconds(recorder.samples(), 1000);
    if (encoding.plays) {
        EXPECT_EQ(defaults(), 0) << "the file was not played";
        EXPECT_GE(heard, encoding.seconds - 0.1) << "of a " << encoding.seconds << " s tone";
        EXPECT_LE(heard, encoding.seconds + 0.05) << "of a " << encoding.seconds << " s tone";
    } else {
        EXPECT_EQ(defaults(), 1);
        EXPECT_EQ(g_rings, 1);
        EXPECT_EQ(heard, 0) << "a file that should give the default sound was played";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sound, EveryEncoding,
    ::testing::Values(Encoding{"pcm_u8_mono_8000", "-e unsigned-integer -b 8", 8000, 1, 0.4, true},
                      Encoding{"pcm_s16_stereo_44100", "-e signed-integer -b 16", 44100, 2, 0.4, true},
                      Encoding{"pcm_s24_mono_48000", "-e signed-integer -b 24", 48000, 1, 0.4, true},
                      Encoding{"pcm_s32_stereo_96000", "-e signed-integer -b 32", 96000, 2, 0.4, true},
                      Encoding{"float32_mono_22050", "-e floating-point -b 32", 22050, 1, 0.4, true},
                      Encoding{"float64_stereo_44100", "-e floating-point -b 64", 44100, 2, 0.4, true},
                      Encoding{"ulaw_mono_8000", "-e u-law", 8000, 1, 0.4, true},
                      Encoding{"alaw_stereo_16000", "-e a-law", 16000, 2, 0.4, true},
                      Encoding{"pcm_s16_3_channels_7350", "-e signed-integer -b 16", 7350, 3, 0.4, true},
                      Encoding{"pcm_s16_6_channels_12345", "-e signed-integer -b 16", 12345, 6, 0.4, true},
                      Encoding{"pcm_s16_8_channels_44100", "-e signed-integer -b 16", 44100, 8, 0.4, true},
                      Encoding{"pcm_s16_mono_192000", "-e signed-integer -b 16", 192000, 1, 0.4, true},
                      Encoding{"ima_adpcm_mono_11025", "-e ima-adpcm", 11025, 1, 0.4, true},
                      Encoding{"ms_adpcm_stereo_22050", "-e ms-adpcm", 22050, 2, 0.4, true},
                      Encoding{"ima_adpcm_6_channels_8000", "-e ima-adpcm", 8000, 6, 0.4, true},
                      // ADPCM is decoded whole, so only a short file plays.
                      Encoding{"ima_adpcm_21_s", "-e ima-adpcm", 8000, 1, 21, false},
                      // SDL decodes MS ADPCM in mono and stereo only.
                      Encoding{"ms_adpcm_3_channels_8000", "-e ms-adpcm", 8000, 3, 0.4, false},
                      Encoding{"gsm_mono_8000", "-e gsm-full-rate", 8000, 1, 0.4, false}),
    [](const ::testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

// A new sound cuts off the one playing, also one longer than the 5 s between
// two repeats of the alarm.
TEST_F(Sound, SecondSoundCutsOffTheFirst) {
    makeTone("long.wav", 600, 8.0);
    makeTone("short.wav", 1500, 0.4);
    SinkRecorder recorder;

    ASSERT_TRUE(sound::play("long.wav"));
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(sound::deviceOpen());
    ASSERT_TRUE(sound::play("short.wav"));
    waitUntilQuiet();
    recorder.stop();

    const auto& heard = recorder.samples();
    EXPECT_EQ(defaults(), 0);
    EXPECT_GE(soundtest::toneSeconds(heard, 600), 0.3);
    EXPECT_LE(soundtest::toneSeconds(heard, 600), 1.5) << "the first sound was not cut off";
    EXPECT_GE(soundtest::toneSeconds(heard, 1500), 0.3);
    std::size_t secondStarts = soundtest::firstToneSample(heard, 1500);
    ASSERT_NE(secondStarts, soundtest::npos);
    EXPECT_LE(soundtest::lastToneSample(heard, 600), secondStarts + 2 * soundtest::kWindow)
        << "the first sound went on under the second";
}

// The default sound is the desktop's bell, played through the sound server,
// for a file that is missing and for one that is not a sound; the X bell, the
// last resort, stays silent.
TEST_F(Sound, DefaultSoundIsTheDesktopBellAtTheSink) {
    unsetenv("CANBERRA_DRIVER");
    writeBytes("broken.wav", "RIFF and then nothing a sound file would hold\n");
    for (const char* name : {"no-such-sound.wav", "broken.wav"}) {
        SCOPED_TRACE(name);
        const int before = defaults();
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play(name));
        EXPECT_TRUE(waitUntil([&] { return defaults() > before; }, 5000ms));
        EXPECT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 5000ms));
        recorder.stop();
        EXPECT_EQ(defaults(), before + 1);
        EXPECT_GT(soundtest::peak(recorder.samples()), 1000) << "the bell was not heard";
    }
    EXPECT_EQ(g_rings, 0) << "the X bell rang though the desktop's bell could play";
}

// A valid 16-bit mono file with a canonical 44-byte header, to spoil.
std::string goodFile() {
    // 0.2 s at 8000 Hz is 1600 samples, so the file has 44 + 3200 = 3244 bytes. The file itself is
    // removed, since the tests need only its bytes.
    makeTone("good.wav", "-e signed-integer -b 16", 8000, 1, 1000, 0.2);
    std::string bytes = readBytes("good.wav");
    fs::remove("good.wav");
    return bytes;
}

// A file of another kind, made by sox, renamed to .wav.
std::string soxFile(const std::string& type) {
    std::string name = "other." + type;
    makeTone(name, "-e signed-integer -b 16", 44100, 1, 1000, 0.3);
    std::string bytes = readBytes(name);
    fs::remove(name);
    return bytes;
}

TEST_F(Sound, FilesThatAreNoPlayableWavGiveTheDefaultSoundAndLoadNoDecoder) {
    const std::string good = goodFile();
    ASSERT_EQ(good.substr(36, 4), "data") << "expected a canonical header";
    auto patched16 = [&](std::size_t at, std::uint16_t v) { std::string b = good; put16(b, at, v); return b; };
    auto patched32 = [&](std::size_t at, std::uint32_t v) { std::string b = good; put32(b, at, v); return b; };
    std::string garbage = good.substr(0, 12);
    for (unsigned i = 0, x = 12345; i < 4000; ++i) garbage += static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    // A MIDI file of one note, and an MP3 frame after an ID3 tag.
    const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) +
                             std::string("MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0", 20);
    std::string mp3 = std::string("ID3\3\0\0\0\0\0\0", 10) + std::string("\xff\xfb\x90\x64", 4) + std::string(413, '\0');

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut_in_header", good.substr(0, 30)},
        {"header_without_samples", good.substr(0, 44)},
        {"no_data_chunk", good.substr(0, 36)},
        {"not_a_sound", "This is not a sound file, just some text.\n"},
        {"zeros", std::string(8192, '\0')},
        {"riff_but_not_wave", [&] { std::string b = good; b.replace(8, 4, "AVI "); return b; }()},
        {"garbage_after_header", garbage},
        {"riff_size_too_small", patched32(4, 4)},
        {"fmt_size_beyond_the_end", patched32(16, 0xFFFFFFF0u)},
        {"fmt_size_too_small", patched32(16, 4)},
        {"zero_channels", patched16(22, 0)},
        {"zero_sample_rate", patched32(24, 0)},
        {"zero_block_align", patched16(32, 0)},
        {"zero_bits", patched16(34, 0)},
        {"twelve_bits", patched16(34, 12)},
        {"mp3_format_tag", patched16(20, 0x55)},
        {"ogg_vorbis", soxFile("ogg")},
        {"flac", soxFile("flac")},
        {"midi", midi},
        {"mp3", mp3},
    };
    // The player's thread is up, idle, with the device closed.
    makeTone("warm-up.wav", 1000, 0.1);
    ASSERT_TRUE(sound::play("warm-up.wav"));
    waitUntilQuiet();
    const int threadsBefore = threadCount();
    const int defaultsBefore = defaults();
    SinkRecorder recorder;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".wav";
        writeBytes(name, c.bytes);
        const int before = defaults();
        EXPECT_TRUE(sound::play(name));
        EXPECT_TRUE(waitUntil([&] { return defaults() > before; }, 5000ms)) << "no default sound";
    }
    ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 5000ms));
    recorder.stop();

    EXPECT_EQ(defaults() - defaultsBefore, static_cast<int>(std::size(cases)));
    EXPECT_EQ(g_rings, static_cast<int>(std::size(cases)));
    EXPECT_LT(soundtest::peak(recorder.samples()), 100) << "something of a bad file was played";
    EXPECT_EQ(threadCount(), threadsBefore) << "threads left behind (a decoder's?)";
}

// A file cut short in its samples, or whose data chunk claims more than the
// file holds, still plays the samples that are there.
TEST_F(Sound, FileCutShortPlaysTheSamplesItHas) {
    makeTone("whole.wav", 1000, 0.8);
    std::string whole = readBytes("whole.wav");
    writeBytes("half.wav", whole.substr(0, 44 + (whole.size() - 44) / 2));
    std::string claimsMore = whole;
    put32(claimsMore, 40, 0xFFFFFFF0u);
    writeBytes("claims-more.wav", claimsMore);

    for (const char* name : {"half.wav", "claims-more.wav"}) {
        SCOPED_TRACE(name);
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play(name));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_EQ(defaults(), 0);
        double heard = soundtest::toneSeconds(recorder.samples(), 1000);
        double expected = std::string(name) == "half.wav" ? 0.4 : 0.8;
        EXPECT_GE(heard, expected - 0.1);
        EXPECT_LE(heard, expected + 0.05);
    }
}

// Run as root, CTest also runs this one without any capabilities, where a
// file of mode 000 cannot be read by its owner either.
TEST_F(Sound, UnreadableFileGivesTheDefaultSound) {
    makeTone("locked.wav", 1000, 0.2);
    fs::permissions("locked.wav", fs::perms::none);
    if (access("locked.wav", R_OK) == 0) GTEST_SKIP() << "this process reads any file";

    EXPECT_TRUE(sound::play("locked.wav"));
    EXPECT_TRUE(waitUntil([this] { return defaults() > 0; }, 5000ms));
    EXPECT_EQ(g_rings, 1);
}

struct LargeFile {
    const char* name;
    std::function<void()> make;  // writes large.wav with a 1000 Hz tone at its start
    double toneSeconds;          // how long the tone lasts at the start
};

class LargeFiles : public Sound, public ::testing::WithParamInterface<LargeFile> {};

// A large file starts at once, reading it costs bounded memory, and
// shutdown() silences it.
TEST_P(LargeFiles, PlayOnTimeWithBoundedMemory) {
    const LargeFile& file = GetParam();
    file.make();
    SinkRecorder recorder;
    resetPeakMemory();
    const long rssBefore = statusKiB("VmRSS");

    Clock::time_point called = Clock::now();
    EXPECT_TRUE(sound::play("large.wav"));
    Clock::time_point returned = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return soundtest::toneSeconds(recorder.soFar(), 1000) >= 0.05; }, 15000ms))
        << "the large file never reached the sink; default sounds: " << defaults();
    std::this_thread::sleep_for(1500ms);
    const long peakGrowth = statusKiB("VmHWM") - rssBefore;
    EXPECT_TRUE(sound::deviceOpen()) << "the file did not play on";
    Clock::time_point shutdownCalled = Clock::now();
    sound::shutdown(10s);
    Clock::time_point shutdownReturned = Clock::now();
    std::this_thread::sleep_for(200ms);
    recorder.stop();

    const auto& heard = recorder.samples();
    Clock::time_point firstHeard = recorder.arrival(soundtest::firstToneSample(heard, 1000));
    // Generous, for a busy machine: reading the file whole took seconds.
    EXPECT_LT(millisecondsSince(called, firstHeard), 1000) << "the sound started late";
    EXPECT_LT(peakGrowth, 16 * 1024) << "peak memory grew by " << peakGrowth << " KiB";
    EXPECT_EQ(defaults(), 0);
    if (file.toneSeconds > 2) {
        Clock::time_point lastHeard = recorder.arrival(soundtest::lastToneSample(heard, 1000));
        EXPECT_LT(millisecondsSince(shutdownReturned, lastHeard), 100) << "the sound went on after shutdown()";
    }

    std::cout << file.name << ": play() returned after " << millisecondsSince(called, returned)
              << " ms; first samples at the sink " << millisecondsSince(called, firstHeard)
              << " ms after the call; peak memory +" << peakGrowth << " KiB; shutdown() took "
              << millisecondsSince(shutdownCalled, shutdownReturned) << " ms\n";
    RecordProperty("first_samples_ms", std::to_string(millisecondsSince(called, firstHeard)));
    RecordProperty("peak_growth_kib", std::to_string(peakGrowth));
}

INSTANTIATE_TEST_SUITE_P(
    Sound, LargeFiles,
    ::testing::Values(
        // 1 GiB: a short tone, then an hour and a half of silence.
        LargeFile{"sparse_1_GiB", [] { makeSparseWav("large.wav", 1ull << 30, 1000, 0.3); }, 0.3},
        // About 50 MB of tone at 48000 Hz, which the mixer resamples.
        LargeFile{"tone_50_MB_48000",
                  [] { makeTone("large.wav", "-e signed-integer -b 16", 48000, 2, 1000, 273); }, 273}),
    [](const ::testing::TestParamInfo<LargeFile>& info) { return std::string(info.param.name); });

// The device, the bell's connection and their threads go when nothing plays.
TEST_F(Sound, DeviceClosesWhenTheSoundHasEnded) {
    unsetenv("CANBERRA_DRIVER");
    makeTone("tone.wav", 1000, 0.2);
    int threadsBefore = threadCount();

    for (const char* name : {"tone.wav", "no-such-sound.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(sound::play(name));
        ASSERT_TRUE(waitUntil([] { return sound::deviceOpen(); }, 5000ms));
        EXPECT_GT(threadCount(), threadsBefore + 1) << "expected audio threads while playing";
        ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 5000ms));

        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio subsystem is still up";
        EXPECT_EQ(threadCount(), threadsBefore + 1) << "only the sleeping worker should remain";
    }
    EXPECT_EQ(defaults(), 1);
    EXPECT_EQ(g_rings, 0);

    // Idle, the player sleeps: no polling loop eats CPU.
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    std::this_thread::sleep_for(500ms);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    double cpuMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 20) << "CPU time used in 500 ms of idling";
}

// No sound server: the bell cannot play either, so the last resort rings.
TEST_F(Sound, NoAudioDeviceRingsTheLastResort) {
    unsetenv("CANBERRA_DRIVER");
    makeTone("tone.wav", 1000, 0.2);
    {
        ScopedEnv noServer("PULSE_SERVER", "unix:" + (m_dir / "no-server-here").string());
        EXPECT_TRUE(sound::play("tone.wav"));
        EXPECT_TRUE(waitUntil([] { return g_rings > 0; }, 5000ms));
        EXPECT_FALSE(sound::deviceOpen());
        sound::shutdown(10s);  // before the server is restored, so nothing plays late
    }
    EXPECT_EQ(g_rings, 1);
    EXPECT_EQ(defaults(), 1);
}

TEST_F(Sound, BareNameIsLookedUpInTheWorkingDirectoryThenBesideTheProgram) {
    // Beside this test program lie the program's own sounds; one.wav is the
    // chime of E5 then C5.
    {
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play("one.wav"));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 659.26), 0.2) << "no chime's first note";
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 523.25), 0.2) << "no chime's second note";
    }
    makeTone("one.wav", 1000, 0.3);
    {
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play("one.wav"));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 1000), 0.2) << "the working directory's file";
        EXPECT_EQ(soundtest::toneSeconds(recorder.samples(), 659.26), 0) << "the program's own file";
    }
    EXPECT_EQ(defaults(), 0);
}

// Something that is not a regular file, under the name looked for, is passed
// over without blocking the player (a FIFO's open would wait for a writer,
// /dev/zero never ends), and the next sound plays.
TEST_F(Sound, NonRegularFileOfTheNameIsPassedOver) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"directory", [] { fs::create_directory("one.wav"); }},
        {"fifo", [] { ASSERT_EQ(mkfifo("one.wav", 0600), 0); }},
        {"symlink_to_dev_zero", [] { fs::create_symlink("/dev/zero", "one.wav"); }},
    };
    makeTone("next.wav", 1000, 0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play("one.wav"));
        std::this_thread::sleep_for(700ms);
        EXPECT_TRUE(sound::play("next.wav"));
        EXPECT_TRUE(waitUntil([&] { return soundtest::toneSeconds(recorder.soFar(), 1000) >= 0.2; }, 5000ms))
            << "the next sound did not play";
        waitUntilQuiet();
        recorder.stop();
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 659.26), 0.2) << "the program's own one.wav";
        fs::remove("one.wav");
    }
    EXPECT_EQ(defaults(), 0);
}

TEST_F(Sound, ShutdownIsSafeWhenNeverStartedAndTwice) {
    EXPECT_TRUE(sound::shutdown());
    EXPECT_TRUE(sound::shutdown());
    makeTone("tone.wav", 1000, 0.2);
    EXPECT_TRUE(sound::play("tone.wav"));
    sound::shutdown();
    sound::shutdown(10s);
    EXPECT_FALSE(sound::deviceOpen());
}

}  // namespace
