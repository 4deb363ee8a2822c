// WAV playback on SDL2_mixer, using SDL's audio subsystem only.
//
// play() finds the file on the caller's thread (a few stat calls) and hands
// its path to one long-lived worker thread. The worker opens the audio device,
// decodes the whole file into memory with Mix_LoadWAV_RW (which closes the
// file again at once) and starts it on the mixer's only channel. When the
// mixer reports the channel finished, the worker frees the decoded sound and,
// if no new sound arrives shortly, closes the device and quits SDL's audio
// subsystem, so an idle program has no audio thread and uses no CPU.
//
// SDL2_mixer itself is loaded by the worker with the first sound, not when the
// program starts: it brings some forty libraries with it (decoders, the sound
// server's client), which would cost every start of the program about 10 ms
// and 9 MiB that a timer that never rings has no use for. Once loaded it
// stays loaded. If it cannot be loaded, every sound is the default sound.
//
// Locking: g_mutex guards only the request slot and a few flags, and nobody
// calls SDL while holding it. That matters because the mixer calls
// onChannelFinished() with its own audio lock held, and the callback takes
// g_mutex.
#include "toolkit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace sound {
namespace {

namespace fs = std::filesystem;

// How long the device stays open after a sound has ended: long enough for the
// last buffers to drain into the sound server, and a sound that follows at
// once does not have to reopen it.
constexpr auto kLinger = std::chrono::milliseconds(250);

std::atomic<DefaultSound> g_ring{nullptr};

std::mutex g_mutex;
std::condition_variable g_wake;
std::thread g_worker;
bool g_quit = false;
// The next sound for the worker: a file's path, or empty when no file was
// found and the default sound rings instead.
std::optional<std::string> g_request;
bool g_channelFinished = false;
bool g_deviceOpen = false;

// The functions of SDL and SDL2_mixer that playback uses.
#define SOUND_MIXER_FUNCTIONS(X)                                                              \
    X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_RWFromFile) X(Mix_OpenAudio) \
    X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_ChannelFinished) X(Mix_LoadWAV_RW)        \
    X(Mix_PlayChannelTimed) X(Mix_Playing) X(Mix_HaltChannel) X(Mix_FreeChunk)

struct Mixer {
#define SOUND_DECLARE(name) decltype(&::name) name = nullptr;
    SOUND_MIXER_FUNCTIONS(SOUND_DECLARE)
#undef SOUND_DECLARE
};

// Loads the library on the first call. Null when it or one of its functions
// is missing. Called by the worker only.
const Mixer* loadMixer() {
    static Mixer mixer;
    static const bool loaded = [] {
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
#define SOUND_LOAD(name)                                                        \
    mixer.name = reinterpret_cast<decltype(mixer.name)>(dlsym(library, #name)); \
    if (!mixer.name) return false;
        SOUND_MIXER_FUNCTIONS(SOUND_LOAD)
#undef SOUND_LOAD
        return true;
    }();
    return loaded ? &mixer : nullptr;
}

void ringDefault() {
    if (DefaultSound ring = g_ring.load()) ring();
}

void setDeviceOpen(bool open) {
    std::lock_guard lock(g_mutex);
    g_deviceOpen = open;
}

// Called by the mixer with its audio lock held, from its audio thread or from
// inside a halt: it only notes the fact and wakes the worker.
void SDLCALL onChannelFinished(int) {
    {
        std::lock_guard lock(g_mutex);
        g_channelFinished = true;
    }
    g_wake.notify_one();
}

// The directories searched after the working directory: the executable's
// own and the installed data directory (found from the executable, so an
// installation can be moved). The executable does not move while it runs, so
// they are found once.
const std::vector<fs::path>& programDirs() {
    static const std::vector<fs::path> dirs = [] {
        std::vector<fs::path> found;
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            found.push_back(exe.parent_path());
            found.push_back(exe.parent_path() / COUNTDOWN_DATADIR_FROM_BINDIR);
        }
        return found;
    }();
    return dirs;
}

// The first regular file of that name in the working directory (the name as
// it stands) or one of programDirs(). A few stat calls: play() stays quick.
std::optional<fs::path> findFile(const std::string& fileName) {
    std::error_code ec;
    if (fs::is_regular_file(fileName, ec)) return fs::path(fileName);
    for (const fs::path& dir : programDirs()) {
        fs::path candidate = dir / fileName;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// The SDL side of playback. Only the worker thread touches it.
class Player {
public:
    bool playing() const { return chunk_ != nullptr; }
    bool open() const { return open_; }

    // Cuts off the sound playing and starts the file at path. False when the
    // path is empty or the file cannot be played.
    bool start(const std::string& path) {
        stop();
        if (path.empty() || !openDevice()) return false;
        SDL_RWops* file = mix_->SDL_RWFromFile(path.c_str(), "rb");
        if (!file) return false;
        chunk_ = mix_->Mix_LoadWAV_RW(file, 1);  // reads the file whole and closes it
        if (!chunk_) return false;
        if (mix_->Mix_PlayChannelTimed(0, chunk_, 0, -1) < 0) {  // e.g. a file with no samples
            stop();
            return false;
        }
        return true;
    }

    // The mixer reported the channel finished. The report may belong to a
    // sound already cut off, so free the sound only if it really has ended.
    void releaseIfEnded() {
        if (chunk_ && !mix_->Mix_Playing(0)) stop();
    }

    void stop() {
        if (!chunk_) return;
        mix_->Mix_HaltChannel(0);
        mix_->Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }

    void close() {
        stop();
        if (!open_) return;
        mix_->Mix_ChannelFinished(nullptr);
        mix_->Mix_CloseAudio();
        mix_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
        setDeviceOpen(false);
    }

private:
    bool openDevice() {
        if (open_) return true;
        if (!mix_) mix_ = loadMixer();
        if (!mix_) return false;
        // SDL must leave SIGINT and SIGTERM to the program.
        mix_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (mix_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // 44100 Hz stereo: the program's own sounds need no resampling.
        if (mix_->Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            mix_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mix_->Mix_AllocateChannels(1);
        mix_->Mix_ChannelFinished(onChannelFinished);
        open_ = true;
        setDeviceOpen(true);
        return true;
    }

    const Mixer* mix_ = nullptr;
    Mix_Chunk* chunk_ = nullptr;
    bool open_ = false;
};

void workerMain() {
    Player player;
    std::unique_lock lock(g_mutex);
    while (!g_quit) {
        if (g_request) {
            std::string path = std::move(*g_request);
            g_request.reset();
            lock.unlock();
            if (!player.start(path)) ringDefault();
            lock.lock();
        } else if (g_channelFinished) {
            g_channelFinished = false;
            lock.unlock();
            player.releaseIfEnded();
            lock.lock();
        } else if (player.playing() || !player.open()) {
            g_wake.wait(lock);
        } else if (!g_wake.wait_for(lock, kLinger, [] { return g_quit || g_request.has_value(); })) {
            lock.unlock();
            player.close();
            lock.lock();
        }
    }
    lock.unlock();
    player.close();
}

// Needs g_mutex held. False when no thread can be started.
bool startWorkerLocked() {
    if (g_worker.joinable()) return true;
    try {
        g_quit = false;
        g_worker = std::thread(workerMain);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Ends the worker at exit if the program has not, so that a still running
// std::thread is never destroyed (which would abort the program).
struct ShutdownAtExit {
    ~ShutdownAtExit() { shutdown(); }
} g_shutdownAtExit;

}  // namespace

void setDefaultSound(DefaultSound ring) { g_ring.store(ring); }

bool play(const std::string& fileName) {
    std::optional<fs::path> path = findFile(fileName);
    bool handedOver = false;
    {
        std::lock_guard lock(g_mutex);
        if (startWorkerLocked()) {
            g_request = path ? path->string() : std::string();
            handedOver = true;
        }
    }
    if (handedOver)
        g_wake.notify_one();
    else
        ringDefault();
    return path.has_value();
}

void shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(g_mutex);
        g_quit = true;
        g_request.reset();
        worker = std::move(g_worker);
    }
    g_wake.notify_one();
    if (worker.joinable()) worker.join();
}

bool deviceOpen() {
    std::lock_guard lock(g_mutex);
    return g_deviceOpen;
}

}  // namespace sound
