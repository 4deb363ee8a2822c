// Playback into a real PulseAudio server with a null sink, recorded through
// the sink's monitor: what the user would hear, and when.
#include "sink_recorder.h"
#include "toolkit/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using soundtest::Clock;
using soundtest::SinkRecorder;

// Counts how often the default sound was asked for. It is atomic because the tests poll it while
// the player may ring from a thread of its own.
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

// How many threads this process has.
int threadCount() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Whether this process holds a file of that name open.
bool holdsOpen(const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.filename() == name) return true;
    }
    return false;
}

// Each test runs in a fresh working directory of its own, where bare file
// names are looked up first, and ends with the player shut down.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names of parameterised tests contain slashes, which would make nested directories.
        // Sound/EveryEncoding.ReachesTheSink/ulaw_mono_8000 becomes one directory,
        // Sound_EveryEncoding.ReachesTheSink_ulaw_mono_8000.
        std::string leaf = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : leaf)
            if (c == '/') c = '_';
        dir_ = home_ / "work" / leaf;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        g_rings = 0;
        sound::setDefaultSound(countRing);
    }

    void TearDown() override {
        // The player is stopped before its callback is taken away and its files are removed. The
        // working directory is left before it is deleted, and the error code keeps a failed
        // deletion from throwing.
        sound::shutdown();
        sound::setDefaultSound(nullptr);
        fs::current_path(home_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Waits until the request has been dealt with (the device opened or the
    // default sound rang) and the device is closed again.
    static void waitUntilQuiet() {
        // Just after play() the device may not be open yet, so waiting only for it to be closed
        // could succeed before anything had happened. The count covers the whole test: once a ring
        // has been counted, this first wait no longer waits for a later sound.
        ASSERT_TRUE(waitUntil([] { return sound::deviceOpen() || g_rings > 0; }, 5000ms))
            << "the sound neither started nor rang the default sound";
        ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 15000ms)) << "the device stayed open";
    }

    fs::path home_, dir_;
};

// One row of the encoding table. The name becomes part of the test's name, where GoogleTest
// accepts only letters, digits and underscores.
struct Encoding {
    const char* name;
    const char* soxOptions;
    int rate;
    int channels;
};

class EveryEncoding : public Sound, public ::testing::WithParamInterface<Encoding> {};

TEST_P(EveryEncoding, ReachesTheSink) {
    const Encoding& encoding = GetParam();
    makeTone("tone.wav", encoding.soxOptions, encoding.rate, encoding.channels, 1000, 0.4);
    // Recording starts before play(), so the beginning of the tone is not lost, and stops before
    // samples() is read. The 0.4 s tone fills about 40 windows; from 30 to 45 are accepted, since
    // windows at the edges hold only part of it.
    SinkRecorder recorder;

    EXPECT_TRUE(sound::play("tone.wav"));
    waitUntilQuiet();
    recorder.stop();

    EXPECT_EQ(g_rings, 0) << "the file was not played";
    double heard = soundtest::toneSeconds(recorder.samples(), 1000);
    EXPECT_GE(heard, 0.3) << "of a 0.4 s tone";
    EXPECT_LE(heard, 0.45) << "of a 0.4 s tone";
}

INSTANTIATE_TEST_SUITE_P(
    Sound, EveryEncoding,
    ::testing::Values(Encoding{"pcm_u8_mono_8000", "-e unsigned-integer -b 8", 8000, 1},
                      Encoding{"pcm_s16_stereo_44100", "-e signed-integer -b 16", 44100, 2},
                      Encoding{"pcm_s24_mono_48000", "-e signed-integer -b 24", 48000, 1},
                      Encoding{"pcm_s32_stereo_96000", "-e signed-integer -b 32", 96000, 2},
                      Encoding{"float32_mono_22050", "-e floating-point -b 32", 22050, 1},
                      Encoding{"ulaw_mono_8000", "-e u-law", 8000, 1},
                      Encoding{"alaw_stereo_16000", "-e a-law", 16000, 2},
                      Encoding{"ima_adpcm_mono_11025", "-e ima-adpcm", 11025, 1},
                      Encoding{"ms_adpcm_stereo_22050", "-e ms-adpcm", 22050, 2}),
    [](const ::testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

TEST_F(Sound, SecondSoundCutsOffTheFirst) {
    makeTone("long.wav", 600, 3.0);
    makeTone("short.wav", 1500, 0.4);
    SinkRecorder recorder;

    ASSERT_TRUE(sound::play("long.wav"));
    // The first tone gets 600 ms, less the time the device takes to open. Hence at least 0.3 s of
    // it must be heard, and at most 1.5 s of its 3 s.
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(sound::deviceOpen());
    EXPECT_FALSE(holdsOpen("long.wav")) << "the file is kept open while it plays";
    ASSERT_TRUE(sound::play("short.wav"));
    waitUntilQuiet();
    recorder.stop();

    const auto& heard = recorder.samples();
    EXPECT_EQ(g_rings, 0);
    EXPECT_GE(soundtest::toneSeconds(heard, 600), 0.3);
    EXPECT_LE(soundtest::toneSeconds(heard, 600), 1.5) << "the first sound was not cut off";
    EXPECT_GE(soundtest::toneSeconds(heard, 1500), 0.3);
    std::size_t secondStarts = soundtest::firstToneSample(heard, 1500);
    ASSERT_NE(secondStarts, soundtest::npos);
    // Allows 882 samples, or 20 ms, of overlap, because the change from one tone to the other can
    // fall inside a window that still counts for the first.
    EXPECT_LE(soundtest::lastToneSample(heard, 600), secondStarts + 2 * soundtest::kWindow)
        << "the first sound went on under the second";
}

TEST_F(Sound, MissingFileRingsTheDefaultSoundAndPlaysNothing) {
    SinkRecorder recorder;

    EXPECT_FALSE(sound::play("no-such-sound.wav"));
    ASSERT_TRUE(waitUntil([] { return g_rings > 0; }, 5000ms));
    // The ring has already come; this extra time gives a second ring or a late opening of the
    // device the chance to show up in the checks below.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(sound::deviceOpen());
    recorder.stop();

    EXPECT_EQ(g_rings, 1);
    EXPECT_LT(soundtest::peak(recorder.samples()), 100);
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

TEST_F(Sound, BadFilesRingTheDefaultSound) {
    const std::string good = goodFile();
    // The offsets patched below hold only for this layout: 16 is the size of the fmt chunk, 20 the
    // format tag, 22 the channels, 24 the sample rate, 32 the block alignment, 34 the bits per
    // sample and 36 the start of the data chunk.
    ASSERT_EQ(good.substr(36, 4), "data") << "expected a canonical header";
    auto patched16 = [&](std::size_t at, std::uint16_t v) { std::string b = good; put16(b, at, v); return b; };
    auto patched32 = [&](std::size_t at, std::uint32_t v) { std::string b = good; put32(b, at, v); return b; };
    std::string garbage = good.substr(0, 12);
    // Keeps the first 12 bytes, RIFF to WAVE, and adds 4000 pseudo-random ones. The start value is
    // fixed and unsigned arithmetic wraps, so the same garbage comes out in every run.
    for (unsigned i = 0, x = 12345; i < 4000; ++i) garbage += static_cast<char>((x = x * 1103515245 + 12345) >> 16);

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
    };
    SinkRecorder recorder;

    int expectedRings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".wav";
        writeBytes(name, c.bytes);
        // play() returns true because the file exists; that its content is bad shows only later,
        // through the ring. Waiting for that ring before the next case lets SCOPED_TRACE name the
        // right file when one is missing.
        EXPECT_TRUE(sound::play(name));
        ++expectedRings;
        EXPECT_TRUE(waitUntil([&] { return g_rings >= expectedRings; }, 5000ms));
        EXPECT_EQ(g_rings, expectedRings);
    }
    {
        SCOPED_TRACE("a directory of that name");
        fs::create_directory("directory.wav");
        // Unlike the bad files, a directory does not count as found, so play() returns false, yet
        // the default sound must still ring.
        EXPECT_FALSE(sound::play("directory.wav"));
        ++expectedRings;
        EXPECT_TRUE(waitUntil([&] { return g_rings >= expectedRings; }, 5000ms));
    }
    ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 5000ms));
    recorder.stop();

    // Compares the total again after the recorder has stopped, which catches a ring that came
    // after its own case had been checked.
    EXPECT_EQ(g_rings, expectedRings);
    EXPECT_LT(soundtest::peak(recorder.samples()), 100) << "something of a bad file was played";
}

// A file cut short in its samples, or whose data chunk claims more than the
// file holds, still plays the samples that are there.
TEST_F(Sound, FileCutShortPlaysTheSamplesItHas) {
    makeTone("whole.wav", 1000, 0.8);
    std::string whole = readBytes("whole.wav");
    // 0.8 s is 35280 samples or 70560 bytes; half of that, 35280 bytes, is 0.4 s. The copied
    // header still announces the full length.
    writeBytes("half.wav", whole.substr(0, 44 + (whole.size() - 44) / 2));
    std::string claimsMore = whole;
    put32(claimsMore, 40, 0xFFFFFFF0u);
    writeBytes("claims-more.wav", claimsMore);

    for (const char* name : {"half.wav", "claims-more.wav"}) {
        SCOPED_TRACE(name);
        // A new recorder for each file keeps the two tones apart, so each length can be measured
        // by itself.
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play(name));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_EQ(g_rings, 0);
        double heard = soundtest::toneSeconds(recorder.samples(), 1000);
        double expected = std::string(name) == "half.wav" ? 0.4 : 0.8;
        EXPECT_GE(heard, expected - 0.1);
        EXPECT_LE(heard, expected + 0.05);
    }
}

TEST_F(Sound, UnreadableFileRingsTheDefaultSound) {
    // Permission bits do not stop root from reading, so the file would simply play.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    makeTone("locked.wav", 1000, 0.2);
    fs::permissions("locked.wav", fs::perms::none);

    // The file is found, so play() returns true; only the attempt to read it fails, and that leads
    // to the ring.
    EXPECT_TRUE(sound::play("locked.wav"));
    EXPECT_TRUE(waitUntil([] { return g_rings > 0; }, 5000ms));
}

// Plays a large 16-bit stereo tone file of at least minBytes: play() returns
// at once, the tone reaches the sink, and shutdown() silences it.
void playLargeFile(int rate, double seconds, std::uintmax_t minBytes) {
    makeTone("large.wav", "-e signed-integer -b 16", rate, 2, 1000, seconds);
    // A stereo frame of 16-bit samples takes 4 bytes: 273 s at 48000 Hz make 52,416,000 bytes, and
    // 1134 s at 44100 Hz make 200,037,600. A shorter file would not put the caller's waiting time
    // to the test.
    ASSERT_GE(fs::file_size("large.wav"), minBytes);
    SinkRecorder recorder;

    Clock::time_point called = Clock::now();
    bool found = sound::play("large.wav");
    Clock::time_point returned = Clock::now();
    EXPECT_TRUE(found);
    EXPECT_LT(millisecondsSince(called, returned), 50) << "play() waited for the file";

    // Uses soFar(), which copies under the lock, because the recorder is still running. Once 0.1 s
    // of the tone is there, the searches for its first and last sample further down have something
    // to find.
    ASSERT_TRUE(waitUntil([&] { return soundtest::toneSeconds(recorder.soFar(), 1000) >= 0.1; }, 15000ms))
        << "the large file never reached the sink";
    Clock::time_point shutdownCalled = Clock::now();
    sound::shutdown();
    Clock::time_point shutdownReturned = Clock::now();
    EXPECT_FALSE(sound::deviceOpen());
    // Goes on recording after shutdown(), since sound that outlived it could not be noticed
    // otherwise.
    std::this_thread::sleep_for(200ms);
    recorder.stop();

    const auto& heard = recorder.samples();
    Clock::time_point firstHeard = recorder.arrival(soundtest::firstToneSample(heard, 1000));
    Clock::time_point lastHeard = recorder.arrival(soundtest::lastToneSample(heard, 1000));
    // Arrival times are those at which the samples came out of parec, so sound on its way at
    // shutdown may still arrive a little later. A last sample from before the return gives a
    // negative number and passes.
    EXPECT_LT(millisecondsSince(shutdownReturned, lastHeard), 100) << "the sound went on after shutdown()";
    EXPECT_EQ(g_rings, 0);

    std::cout << "play() returned after " << millisecondsSince(called, returned) << " ms; first samples at the sink "
              << millisecondsSince(called, firstHeard) << " ms after the call; shutdown() took "
              << millisecondsSince(shutdownCalled, shutdownReturned) << " ms\n";
    ::testing::Test::RecordProperty("play_return_ms", std::to_string(millisecondsSince(called, returned)));
    ::testing::Test::RecordProperty("first_samples_ms", std::to_string(millisecondsSince(called, firstHeard)));
}

TEST_F(Sound, LargeFileDoesNotHoldUpTheCaller) {
    // About 50 MB: 273 s at 48000 Hz, which the mixer also has to resample to
    // its 44100 Hz.
    playLargeFile(48000, 273, 50'000'000u);
}

TEST_F(Sound, HugeFileDoesNotHoldUpTheCaller) {
    // 200 MB: about 19 minutes at 44100 Hz.
    playLargeFile(44100, 1134, 200'000'000u);
}

TEST_F(Sound, DeviceClosesWhenTheSoundHasEnded) {
    makeTone("tone.wav", 1000, 0.2);
    // Counted before play() starts the worker. If it is 1, there must be at least 3 threads during
    // playback and exactly 2 once the device has closed.
    int threadsBefore = threadCount();

    ASSERT_TRUE(sound::play("tone.wav"));
    ASSERT_TRUE(waitUntil([] { return sound::deviceOpen(); }, 5000ms));
    EXPECT_GT(threadCount(), threadsBefore + 1) << "expected audio threads while playing";
    ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 5000ms));

    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio subsystem is still up";
    EXPECT_EQ(threadCount(), threadsBefore + 1) << "only the sleeping worker should remain";
    EXPECT_EQ(g_rings, 0);

    // Idle, the player sleeps: no polling loop eats CPU.
    timespec start{}, end{};
    // This clock adds up the CPU time of all the process's threads, so a busy worker would show
    // even while this thread sleeps.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    std::this_thread::sleep_for(500ms);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    // The nanosecond part may be negative: from 1.9 s to 2.4 s it is 1000 - 500 = 500 ms.
    double cpuMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 20) << "CPU time used in 500 ms of idling";
}

TEST_F(Sound, NoAudioDeviceRingsTheDefaultSound) {
    makeTone("tone.wav", 1000, 0.2);
    const char* server = std::getenv("PULSE_SERVER");
    // Copies the value, because the pointer from getenv() may no longer be good after setenv(). An
    // unset variable is remembered as nullopt, so that it can be unset again and not left empty.
    std::optional<std::string> saved = server ? std::optional<std::string>(server) : std::nullopt;
    // The test's directory is fresh, so no socket of this name exists and connecting has to fail.
    setenv("PULSE_SERVER", ("unix:" + (dir_ / "no-server-here").string()).c_str(), 1);

    EXPECT_TRUE(sound::play("tone.wav"));
    EXPECT_TRUE(waitUntil([] { return g_rings > 0; }, 5000ms));
    EXPECT_FALSE(sound::deviceOpen());
    sound::shutdown();  // before the server is restored, so nothing plays late

    if (saved)
        setenv("PULSE_SERVER", saved->c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    // Checked after shutdown(), so a second ring from the same failed sound would be counted too.
    EXPECT_EQ(g_rings, 1);
}

TEST_F(Sound, BareNameIsLookedUpInTheWorkingDirectoryThenBesideTheProgram) {
    // Beside this test program lie the program's own sounds; one.wav is the
    // chime of E5 then C5. A directory of that name here is passed over.
    fs::create_directory("one.wav");
    {
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play("one.wav"));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 659.26), 0.2) << "no chime's first note";
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 523.25), 0.2) << "no chime's second note";
    }
    fs::remove("one.wav");
    makeTone("one.wav", 1000, 0.3);
    {
        SinkRecorder recorder;
        EXPECT_TRUE(sound::play("one.wav"));
        waitUntilQuiet();
        recorder.stop();
        EXPECT_GE(soundtest::toneSeconds(recorder.samples(), 1000), 0.2) << "the working directory's file";
        // Zero windows times a constant is exactly 0, so comparing for equality works. The 1000 Hz
        // tone differs from both notes of the chime, which shows which of the two files was
        // played.
        EXPECT_EQ(soundtest::toneSeconds(recorder.samples(), 659.26), 0) << "the program's own file";
    }
    EXPECT_EQ(g_rings, 0);
}

TEST_F(Sound, ShutdownIsSafeWhenNeverStartedAndTwice) {
    sound::shutdown();
    sound::shutdown();
    makeTone("tone.wav", 1000, 0.2);
    // Playing must still work after a shutdown. The next shutdown comes straight after play(),
    // perhaps before the device has opened, and the device must be closed even so.
    EXPECT_TRUE(sound::play("tone.wav"));
    sound::shutdown();
    sound::shutdown();
    EXPECT_FALSE(sound::deviceOpen());
}

}  // namespace
