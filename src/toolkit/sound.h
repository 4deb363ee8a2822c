// WAV playback for the toolkit layer. Playing never blocks the caller: the
// file is read and decoded on a worker thread. One sound plays at a time; a
// new one cuts off the one playing.
#pragma once

#include <string>

namespace sound {

// The sound to ring when a file is missing or cannot be played. It may be
// called from the worker thread, so it must be safe to call from any thread.
using DefaultSound = void (*)();
void setDefaultSound(DefaultSound ring);

// Looks the bare file name up (working directory, beside the executable, the
// installed data directory) and starts playing the first that exists. Returns
// at once; false when no such file exists (the default sound rings instead).
bool play(const std::string& fileName);

// Stops any sound and ends the worker thread. Safe to call more than once.
void shutdown();

// True while the audio device is open: from the start of a sound until
// shortly after the last one has ended. An idle program keeps it closed.
bool deviceOpen();

}  // namespace sound
