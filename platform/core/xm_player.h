// The soundtrack player: plays a loaded XM module as FastTracker 2 plays it,
// tick by tick, into 44100 Hz stereo, in integers only, so that the same
// module and the same calls give the same samples on every host.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/xm_module.h"

namespace xm {

// One channel of the song: what its rows set, the memories of its effects,
// its envelopes, and the voice that sounds it.
struct Channel {
  const Instrument* instrument = nullptr;
  const Sample* sample = nullptr;
  Cell cell;
  int32_t volume = 0, pan = 128;
  int32_t period = 0, outPeriod = 0, targetPeriod = 0;
  int32_t relativeNote = 0, finetune = 0;
  int32_t portaUp = 0, portaDown = 0, portaSpeed = 0, volumeSlide = 0;
  int32_t finePortaUp = 0, finePortaDown = 0, fineVolumeUp = 0, fineVolumeDown = 0;
  int32_t vibratoSpeed = 0, vibratoDepth = 0, vibratoPosition = 0, sampleOffset = 0;
  bool muted = false;
  bool keyOn = false;
  int32_t volumeTick = 0, panTick = 0, fade = 0;
  // The voice: where it is in the sample (32.32), how far it moves each
  // frame, and its levels, ramped over a millisecond to each tick's new ones.
  bool playing = false;
  uint64_t position = 0, step = 0;
  int32_t left = 0, right = 0, fromLeft = 0, fromRight = 0, toLeft = 0, toRight = 0, rampDone = 0;
};

class Player {
 public:
  explicit Player(Module module);

  // Order 0, row 0, the module's own speed and tempo, every channel quiet.
  void start();
  // Adds the next `frames` stereo frames of the song, at full level, to `mix`.
  void render(int32_t* mix, int32_t frames);
  // A muted channel plays on unheard; start() unmutes every channel.
  void mute(int32_t channel, bool muted);

  int32_t order() const { return order_; }
  int32_t row() const { return row_; }
  const Module& module() const { return module_; }

 private:
  void tick();
  void readRow();
  void nextRow();
  void startNote(Channel& c, const Cell& cell);
  void keyOff(Channel& c);
  void rowEffect(Channel& c, const Cell& cell);
  void tickEffect(Channel& c);
  void updateVoice(Channel& c);
  void mixChannel(Channel& c, int32_t* mix, int32_t frames);

  Module module_;
  std::vector<Channel> channels_;
  int32_t order_ = 0, row_ = 0, tick_ = 0;
  int32_t speed_ = 6, tempo_ = 125, globalVolume_ = 64;
  bool jump_ = false, started_ = false;
  int32_t jumpTo_ = 0, breakRow_ = 0;
  int64_t tickLeft_ = 0;  // frames left of this tick, 16.16
};

}  // namespace xm
