// Placeholder until playback lands: every sound is the default sound.
#include "toolkit/sound.h"

namespace sound {
namespace {
DefaultSound g_ring = nullptr;
}
void setDefaultSound(DefaultSound ring) { g_ring = ring; }
bool play(const std::string&) {
    if (g_ring) g_ring();
    return false;
}
void shutdown() {}
}  // namespace sound
