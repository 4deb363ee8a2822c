// WAV playback on SDL2_mixer, and the desktop's bell on libcanberra.
//
// play() only hands the bare file name to a worker thread. The worker finds
// and opens the file (openFirstRegular: nothing but a regular file, and no
// open that can wait), checks its RIFF/WAVE header itself, opens the audio
// device and streams the file with SDL2_mixer's music decoder, its type forced
// to WAV: only the samples about to play are read, so a sound starts at once
// and memory stays bounded whatever the file's size, and no other decoder of
// the library ever sees a file. The music decoder does not take ADPCM; an
// ADPCM file short enough to fit kWholeDecodeBytes and kWholeDecodeSeconds is
// decoded whole with the chunk API instead. Anything else gets the default
// sound: the freedesktop theme's "bell" through libcanberra, which reaches the
// sound server, or when that cannot play, the last resort set with
// setDefaultSound (the toolkit rings the X bell).
//
// When nothing has played for kLinger the worker closes the device and
// libcanberra's context, so an idle program has no audio thread and uses no
// CPU. SDL2_mixer and libcanberra are loaded by the worker when first needed,
// not when the program starts: they bring some forty libraries with them
// (decoders, the sound server's client), which would cost every start of the
// program about 10 ms and 9 MiB that a timer that never rings has no use for.
// Once loaded they stay loaded.
//
// Exit: shutdown() silences the sound and waits for the worker a short,
// bounded time. A worker that is stuck in a call to the sound server or the
// file system is left behind; so that it can never touch freed memory, each
// worker's state (Shared) lives on the heap and is never freed, and the
// worker uses no object with a static destructor. A new worker started after
// that first waits, on its own thread, for the one left behind, so that only
// one thread ever calls SDL or libcanberra.
//
// Locking: Shared::mutex guards only the request and a few flags, and nobody
// calls SDL or libcanberra while holding it. That matters because the mixer
// calls onMixerFinished() with its own audio lock held and libcanberra calls
// onBellFinished() from its own thread, and both take the mutex. g_lock,
// taken before any Shared::mutex, guards which worker is current.
#include "toolkit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <canberra.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/sound_file.h"

namespace sound {
namespace {

// How long the device stays open after a sound has ended: long enough for the
// last buffers to drain into the sound server, and a sound that follows at
// once does not have to reopen it.
constexpr auto kLinger = std::chrono::milliseconds(250);

// The most an ADPCM file, which cannot be streamed, may decode to: its 16-bit
// samples over all channels, and its length. About 3.7 MiB for 20 s of 48 kHz
// stereo; with the conversion to the device's format the decode peaks at a
// few times that, well within the player's memory bound.
constexpr std::uint64_t kWholeDecodeBytes = 4u << 20;
constexpr std::uint64_t kWholeDecodeSeconds = 20;

// The device's format: the program's own sounds need no resampling.
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// 512 frames, 11.6 ms: a short start, and closing the device waits only
// two buffers (about 25 ms) for them to drain.
constexpr int kDeviceBufferFrames = 512;

std::atomic<DefaultSound> g_ring{nullptr};
std::atomic<unsigned> g_defaultSounds{0};

// One worker's state, shared with its callers and callbacks. Never freed.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;      // for the worker
    std::condition_variable finished;  // for shutdown() and the next worker
    bool quit = false;
    std::optional<std::string> request;  // the next sound's bare file name
    bool mixerFinished = false;          // the mixer reported a sound ended
    std::uint32_t bellFinished = 0;      // the last bell libcanberra reported ended
    bool deviceOpen = false;
    bool done = false;  // the worker has ended; it touches nothing any more
    std::thread thread;
    Shared* previous = nullptr;  // the worker before it, which may still run
};

std::mutex g_lock;  // trivially destructible, like every static the worker sees
Shared* g_current = nullptr;
Shared* g_last = nullptr;
// The mixer's callbacks carry no user data: the worker that has the device open.
std::atomic<Shared*> g_mixerOwner{nullptr};

// ---- the libraries

#define SOUND_MIXER_FUNCTIONS(X)                                                                  \
    X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_AllocRW) X(SDL_FreeRW)          \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_ChannelFinished)              \
    X(Mix_HookMusicFinished) X(Mix_LoadMUSType_RW) X(Mix_PlayMusic) X(Mix_PlayingMusic)            \
    X(Mix_HaltMusic) X(Mix_FreeMusic) X(Mix_LoadWAV_RW) X(Mix_PlayChannelTimed) X(Mix_Playing)     \
    X(Mix_HaltChannel) X(Mix_FreeChunk)

#define SOUND_CANBERRA_FUNCTIONS(X)                                                                \
    X(ca_context_create) X(ca_context_destroy) X(ca_context_play_full) X(ca_context_cancel)        \
    X(ca_proplist_create) X(ca_proplist_destroy) X(ca_proplist_sets)

#define SOUND_DECLARE(name) decltype(&::name) name = nullptr;
#define SOUND_LOAD(name)                                                       \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name)); \
    if (!table.name) return false;

struct Mixer {
    SOUND_MIXER_FUNCTIONS(SOUND_DECLARE)
};
struct Canberra {
    SOUND_CANBERRA_FUNCTIONS(SOUND_DECLARE)
};

// Opens the library on the first call and fills the table with its
// functions; null when the library or one of its functions is missing. Called
// by workers only, never two at a time.
template <typename Table, typename Fill>
const Table* loadOnce(const char* soName, Fill fill) {
    static Table table;
    static const bool loaded = [&] {
        void* library = dlopen(soName, RTLD_NOW | RTLD_LOCAL);
        return library && fill(library, table);
    }();
    return loaded ? &table : nullptr;
}

const Mixer* loadMixer() {
    return loadOnce<Mixer>("libSDL2_mixer-2.0.so.0", [](void* library, Mixer& table) {
        SOUND_MIXER_FUNCTIONS(SOUND_LOAD)
        return true;
    });
}

const Canberra* loadCanberra() {
    return loadOnce<Canberra>("libcanberra.so.0", [](void* library, Canberra& table) {
        SOUND_CANBERRA_FUNCTIONS(SOUND_LOAD)
        return true;
    });
}

#undef SOUND_LOAD
#undef SOUND_DECLARE

// ---- callbacks: they only note the fact and wake the worker

void SDLCALL onMixerFinished() {
    if (Shared* s = g_mixerOwner.load()) {
        {
            std::lock_guard lock(s->mutex);
            s->mixerFinished = true;
        }
        s->wake.notify_one();
    }
}

void SDLCALL onChannelFinished(int) { onMixerFinished(); }

void onBellFinished(ca_context*, std::uint32_t id, int, void* userdata) {
    auto* s = static_cast<Shared*>(userdata);
    {
        std::lock_guard lock(s->mutex);
        s->bellFinished = id;
    }
    s->wake.notify_one();
}

// ---- reading a file through SDL

// An SDL_RWops reading the descriptor in hidden.unknown.data1, which it owns.
int fdOf(SDL_RWops* rw) { return static_cast<int>(reinterpret_cast<std::intptr_t>(rw->hidden.unknown.data1)); }

Sint64 SDLCALL rwSize(SDL_RWops* rw) {
    const off_t here = lseek(fdOf(rw), 0, SEEK_CUR);
    const off_t end = lseek(fdOf(rw), 0, SEEK_END);
    if (here < 0 || end < 0 || lseek(fdOf(rw), here, SEEK_SET) < 0) return -1;
    return end;
}

Sint64 SDLCALL rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    const int how = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return lseek(fdOf(rw), static_cast<off_t>(offset), how);
}

size_t SDLCALL rwRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    if (size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    const size_t want = size * count;
    size_t got = 0;
    while (got < want) {
        const ssize_t n = read(fdOf(rw), static_cast<char*>(out) + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got / size;
}

size_t SDLCALL rwWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SDLCALL rwClose(SDL_RWops* rw) {
    close(fdOf(rw));
    loadMixer()->SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* readerOf(const Mixer& mix, File file) {
    SDL_RWops* rw = mix.SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = rwSize;
    rw->seek = rwSeek;
    rw->read = rwRead;
    rw->write = rwWrite;
    rw->close = rwClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(file.release()));
    return rw;
}

bool fitsWholeDecode(const WavInfo& info) {
    if (!info.isAdpcm()) return false;
    const std::uint64_t frames = info.adpcmFrames();
    return frames * info.channels * 2 <= kWholeDecodeBytes && frames <= kWholeDecodeSeconds * info.rate;
}

// Where a bare name is looked for after the working directory (""): the
// executable's own directory and the installed data directory (found from
// the executable, so an installation can be moved). Found once, and never
// freed: a worker left behind at exit may still read it.
const std::vector<std::string>& searchDirs() {
    static const std::vector<std::string>* dirs = [] {
        auto* found = new std::vector<std::string>{""};
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            found->push_back(exe.parent_path().string());
            found->push_back((exe.parent_path() / COUNTDOWN_DATADIR_FROM_BINDIR).string());
        }
        return found;
    }();
    return *dirs;
}

// ---- the desktop's bell

class Bell {
public:
    explicit Bell(Shared* shared) : m_shared(shared) {}

    bool open() const { return m_context != nullptr; }
    bool playing() const { return m_playing; }

    // Starts the bell; false when libcanberra cannot play it.
    bool ring() {
        cancel();
        if (!m_context && !create()) return false;
        ca_proplist* props = nullptr;
        if (m_ca->ca_proplist_create(&props) != CA_SUCCESS) return false;
        m_ca->ca_proplist_sets(props, CA_PROP_EVENT_ID, "bell");
        m_ca->ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Alarm sound unavailable");
        // Streamed each time rather than kept in the server's cache, so that
        // a new sound can cut it off.
        m_ca->ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        const int result = m_ca->ca_context_play_full(m_context, ++m_id, props, onBellFinished, m_shared);
        m_ca->ca_proplist_destroy(props);
        if (result != CA_SUCCESS) {
            close();  // a server that comes back later gets a fresh try
            return false;
        }
        m_playing = true;
        return true;
    }

    void finished(std::uint32_t id) {
        if (id == m_id) m_playing = false;
    }

    void cancel() {
        if (m_playing) m_ca->ca_context_cancel(m_context, m_id);
        m_playing = false;
    }

    void close() {
        m_playing = false;
        if (m_context) m_ca->ca_context_destroy(m_context);
        m_context = nullptr;
    }

private:
    bool create() {
        if (!m_ca) m_ca = loadCanberra();
        return m_ca && m_ca->ca_context_create(&m_context) == CA_SUCCESS;
    }

    Shared* m_shared;
    const Canberra* m_ca = nullptr;
    ca_context* m_context = nullptr;
    std::uint32_t m_id = 0;
    bool m_playing = false;
};

// ---- the player: only its worker touches it

class Player {
public:
    explicit Player(Shared* shared) : m_shared(shared), m_bell(shared) {}

    bool open() const { return m_deviceOpen || m_bell.open(); }
    bool playing() const { return m_music || m_chunk || m_bell.playing(); }

    // Cuts off what plays and starts the named file, or the default sound.
    void start(const std::string& fileName) {
        silence();
        const bool played = startFile(openFirstRegular(fileName, searchDirs()));
        if (!played && !m_bell.ring()) {
            if (DefaultSound ring = g_ring.load()) ring();
        }
        publish();
        // Counted once the bell's connection shows in deviceOpen(), so that
        // whoever sees the count also sees the bell under way.
        if (!played) ++g_defaultSounds;
    }

    // Something reported its end: free what has really ended (a report may
    // belong to a sound already cut off).
    void noteFinished(bool mixer, std::uint32_t bell) {
        if (mixer && m_music && !m_mix->Mix_PlayingMusic()) stopMusic();
        if (mixer && m_chunk && !m_mix->Mix_Playing(0)) stopChunk();
        if (bell) m_bell.finished(bell);
    }

    void silence() {
        stopMusic();
        stopChunk();
        m_bell.cancel();
    }

    // Closes the device and the bell's connection. With a stalled sound
    // server this may never return; only the worker waits for it.
    void close() {
        silence();
        if (m_deviceOpen) {
            m_mix->Mix_HookMusicFinished(nullptr);
            m_mix->Mix_ChannelFinished(nullptr);
            m_mix->Mix_CloseAudio();
            m_mix->SDL_QuitSubSystem(SDL_INIT_AUDIO);
            g_mixerOwner.store(nullptr);
            m_deviceOpen = false;
        }
        m_bell.close();
        publish();
    }

private:
    bool startFile(File file) {
        const std::optional<WavInfo> info = readWavHeader(file);
        if (!info || !openDevice()) return false;
        SDL_RWops* rw = readerOf(*m_mix, std::move(file));
        if (!rw) return false;
        if (Mix_Music* music = m_mix->Mix_LoadMUSType_RW(rw, MUS_WAV, 0)) {
            m_music = music;
            m_musicReader = rw;
            if (m_mix->Mix_PlayMusic(music, 1) == 0) return true;
            stopMusic();
            return false;
        }
        if (!fitsWholeDecode(*info) || rw->seek(rw, 0, RW_SEEK_SET) != 0) {
            rw->close(rw);
            return false;
        }
        m_chunk = m_mix->Mix_LoadWAV_RW(rw, 1);  // reads the file whole and closes it
        if (!m_chunk) return false;
        if (m_mix->Mix_PlayChannelTimed(0, m_chunk, 0, -1) < 0) {
            stopChunk();
            return false;
        }
        return true;
    }

    bool openDevice() {
        if (m_deviceOpen) return true;
        if (!m_mix) m_mix = loadMixer();
        if (!m_mix) return false;
        // SDL must leave SIGINT and SIGTERM to the program.
        m_mix->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (m_mix->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (m_mix->Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
            m_mix->SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_mix->Mix_AllocateChannels(1);
        g_mixerOwner.store(m_shared);
        m_mix->Mix_HookMusicFinished(onMixerFinished);
        m_mix->Mix_ChannelFinished(onChannelFinished);
        m_deviceOpen = true;
        publish();
        return true;
    }

    void stopMusic() {
        if (!m_music) return;
        m_mix->Mix_HaltMusic();
        m_mix->Mix_FreeMusic(m_music);
        m_musicReader->close(m_musicReader);
        m_music = nullptr;
        m_musicReader = nullptr;
    }

    void stopChunk() {
        if (!m_chunk) return;
        m_mix->Mix_HaltChannel(0);
        m_mix->Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }

    void publish() {
        std::lock_guard lock(m_shared->mutex);
        m_shared->deviceOpen = open();
    }

    Shared* m_shared;
    const Mixer* m_mix = nullptr;
    bool m_deviceOpen = false;
    Mix_Music* m_music = nullptr;
    SDL_RWops* m_musicReader = nullptr;
    Mix_Chunk* m_chunk = nullptr;
    Bell m_bell;
};

void workerMain(Shared* s) {
    if (Shared* previous = s->previous) {
        std::unique_lock lock(previous->mutex);
        previous->finished.wait(lock, [previous] { return previous->done; });
    }
    Player player(s);
    std::unique_lock lock(s->mutex);
    auto pending = [s] { return s->quit || s->request || s->mixerFinished || s->bellFinished; };
    while (!s->quit) {
        if (s->request) {
            std::string fileName = std::move(*s->request);
            s->request.reset();
            lock.unlock();
            player.start(fileName);
            lock.lock();
        } else if (s->mixerFinished || s->bellFinished) {
            const bool mixer = std::exchange(s->mixerFinished, false);
            const std::uint32_t bell = std::exchange(s->bellFinished, 0);
            lock.unlock();
            player.noteFinished(mixer, bell);
            lock.lock();
        } else if (player.playing() || !player.open()) {
            s->wake.wait(lock, pending);
        } else if (!s->wake.wait_for(lock, kLinger, pending)) {
            lock.unlock();
            player.close();
            lock.lock();
        }
    }
    lock.unlock();
    player.close();
    lock.lock();
    s->done = true;
    s->deviceOpen = false;
    lock.unlock();
    s->finished.notify_all();
}

// Ends the worker at exit if the program has not, without waiting again for
// one the program's own shutdown() has already left behind.
struct ShutdownAtExit {
    ~ShutdownAtExit() { shutdown(std::chrono::milliseconds(0)); }
} g_shutdownAtExit;

}  // namespace

void setDefaultSound(DefaultSound ring) { g_ring.store(ring); }

bool play(const std::string& fileName) {
    Shared* s;
    {
        std::lock_guard lock(g_lock);
        if (!g_current) {
            auto* fresh = new Shared;
            fresh->previous = g_last;
            try {
                fresh->thread = std::thread(workerMain, fresh);
            } catch (const std::system_error&) {
                delete fresh;  // no thread ever saw it
                ++g_defaultSounds;
                if (DefaultSound ring = g_ring.load()) ring();
                return false;
            }
            g_current = fresh;
        }
        s = g_current;
    }
    {
        std::lock_guard lock(s->mutex);
        s->request = fileName;
    }
    s->wake.notify_one();
    return true;
}

bool shutdown(std::chrono::milliseconds wait) {
    Shared* s;
    Shared* last;
    {
        std::lock_guard lock(g_lock);
        s = std::exchange(g_current, nullptr);
        if (s) g_last = s;
        last = g_last;
    }
    if (!s) {
        // None running; one left behind earlier may still be finishing.
        if (!last) return true;
        std::unique_lock lock(last->mutex);
        return last->finished.wait_for(lock, wait, [last] { return last->done; });
    }
    bool done;
    {
        std::unique_lock lock(s->mutex);
        s->quit = true;
        s->request.reset();
        s->wake.notify_one();
        done = s->finished.wait_for(lock, wait, [s] { return s->done; });
    }
    if (done)
        s->thread.join();
    else
        s->thread.detach();
    return done;
}

bool deviceOpen() {
    std::lock_guard lock(g_lock);
    if (!g_current) return false;
    std::lock_guard stateLock(g_current->mutex);
    return g_current->deviceOpen;
}

unsigned defaultSounds() { return g_defaultSounds.load(); }

}  // namespace sound
