// The seam through which a host brings its music player to the shared mixer.
// Each host defines these; the mixer calls them with its lock held, so a
// player whose song is mixed on another thread never sees a change half made.
#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

// Holds the mixer's lock. The host's audio thread takes it through
// renderAudio; the host takes it itself only to read its player's state.
class MixerLock {
 public:
  MixerLock();
  ~MixerLock();
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;

 private:
  std::unique_lock<std::mutex> hold_;
};

namespace music {

// Takes a module that stays alive and untouched while music can play, and
// makes the player ready, stopped: true when the module is accepted.
bool load(const uint8_t* module, int32_t length);
// Starts the song afresh at order 0, row 0: true when it plays.
bool start();
// The song falls silent; the next start begins it again.
void stop();
// Writes the song's next `frames` stereo frames at full level: true when it
// did. A host that plays its music outside the mix returns false.
bool render(int16_t* stereo, int32_t frames);
// The level the song is heard at, as the mixer has it: the step (0..64),
// and whether everything is muted or held.
void level(int32_t step, bool muted, bool held);
// Releases the player and forgets the module.
void release();

}  // namespace music
}  // namespace platform
