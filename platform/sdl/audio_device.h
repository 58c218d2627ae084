// The one audio device whose callback thread mixes the sounds and the
// soundtrack. initSound opens it; stopPlatform closes it.
#pragma once

namespace platform {

// Opens 44100 Hz 16-bit stereo with a buffer of about 10 ms and starts the
// mixing thread; starts SDL's audio subsystem if nothing has yet. True when
// the device runs (also when it already ran).
bool openAudioDevice();
// Closes the device, then releases every sound, the soundtrack player and
// the buffers: the end of all audio.
void closeAudioDevice();
// For a run that ends at once (its display lost): the mixing stops, and the
// device is left to the process's end, as closing it first waits for SDL to
// drain its buffers. The sounds and buffers stay; nothing plays them.
void leaveAudioDevice();

}  // namespace platform
