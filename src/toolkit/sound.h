// WAV playback for the toolkit layer. Playing never blocks the caller: the
// lookup, the opening and the reading of the file all happen on a worker
// thread, and the file is streamed, so a sound starts at once and memory stays
// bounded whatever the file's size. One sound plays at a time; a new one cuts
// off the one playing. A missing or unplayable file gives the default sound:
// the desktop's bell through libcanberra, or the last resort set below.
#pragma once

#include <chrono>
#include <string>

namespace sound {

// The last resort when the desktop's bell cannot play either (no sound
// server, no libcanberra, no sound theme). The worker thread calls it, so it
// must be safe to call from any thread and must not wait.
using DefaultSound = void (*)();
void setDefaultSound(DefaultSound ring);

// Starts playing the first regular file of that bare name in the working
// directory, beside the executable or in the installed data directory.
// Returns at once. True when the request has been handed to the worker, which
// plays the file or, when it is missing or cannot be played, the default
// sound; false when no worker thread could be started (the last resort has
// then been rung at once).
bool play(const std::string& fileName);

// The longest the program's exit waits for the player: closing the window
// must end the program at once, whatever the sound server is doing.
constexpr std::chrono::milliseconds kExitWait{40};

// Silences any sound and ends the worker, waiting at most `wait` for it.
// True when the worker has finished. A worker still inside a call that blocks
// (a stalled sound server, a stalled file system) is left to finish on its
// own; it touches only memory that is never freed, and a later play() waits
// for it on a new worker, never on the caller's thread. Safe to call any
// number of times.
bool shutdown(std::chrono::milliseconds wait = kExitWait);

// True while the player holds a connection to the sound server open (SDL's
// audio device or libcanberra's context): from the start of a sound until
// shortly after the last one has ended. An idle program holds none and has
// no audio thread.
bool deviceOpen();

// How many times the default sound has been given so far (the desktop's bell
// or the last resort), for the tests and for diagnostics.
unsigned defaultSounds();

}  // namespace sound
