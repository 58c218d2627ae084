#include "platform/core/xm_player.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/core/portable_math.h"
#include "platform/core/resampler.h"

namespace xm {
namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t RampFrames = Rate / 1000;
constexpr int32_t FullFade = 32768;
constexpr int32_t MinPeriod = 1, MaxPeriod = 32000;
// Every channel at full level and centred gives each side this share, in
// 256ths: the song then sits where the game's level was set by ear.
constexpr int64_t Gain = 143;

enum Effect : uint8_t {
  Arpeggio = 0x0,
  PortaUp = 0x1,
  PortaDown = 0x2,
  TonePorta = 0x3,
  Vibrato = 0x4,
  TonePortaVolumeSlide = 0x5,
  VibratoVolumeSlide = 0x6,
  SetPan = 0x8,
  SampleOffset = 0x9,
  VolumeSlide = 0xA,
  PositionJump = 0xB,
  SetVolume = 0xC,
  PatternBreak = 0xD,
  Extended = 0xE,
  SetSpeed = 0xF,
  SetGlobalVolume = 0x10,
  KeyOff = 0x14,
};

// FastTracker 2's vibrato: half a sine in 32 steps.
constexpr std::array<int32_t, 32> VibratoSine = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// 2^(i / 768) in 2.30 fixed point: one octave of the linear frequency table.
const std::array<uint32_t, 768>& octaveTable() {
  static const std::array<uint32_t, 768> table = [] {
    std::array<uint32_t, 768> t{};
    for (size_t i = 0; i < t.size(); ++i)
      t[i] = uint32_t(portable::powerOfTwo(double(i) / 768.0) * double(1 << 30) + 0.5);
    return t;
  }();
  return table;
}

// The linear table: 64 steps a semitone, C-4 (note 49) at period 4608 plays
// the sample at 8363 Hz. The result is samples a frame, in 32.32.
uint64_t stepFor(int32_t period) {
  const uint64_t base = (uint64_t(8363) << 32) / Rate;
  const int32_t p = 4608 - std::clamp(period, MinPeriod, MaxPeriod);
  const int32_t octave = p >= 0 ? p / 768 : -((-p + 767) / 768);
  const int32_t within = p - octave * 768;
  const uint64_t step = (base * octaveTable()[size_t(within)]) >> 30;
  return octave >= 0 ? step << octave : step >> std::min(-octave, 63);
}

int32_t periodFor(int32_t note, int32_t finetune) { return 7680 - (note - 1) * 64 - finetune / 2; }

int32_t envelopeValue(const Envelope& e, int32_t tick) {
  const auto& p = e.points;
  if (tick <= p[0].tick) return p[0].value;
  for (int32_t i = 1; i < e.count; ++i)
    if (tick < p[size_t(i)].tick) {
      const Envelope::Point a = p[size_t(i - 1)], b = p[size_t(i)];
      return a.value + (b.value - a.value) * (tick - a.tick) / (b.tick - a.tick);
    }
  return p[size_t(e.count - 1)].value;
}

// Holds at the sustain point while the key is down, goes round the loop,
// and stops a tick past the last point.
int32_t envelopeNext(const Envelope& e, int32_t tick, bool keyOn) {
  if (e.sustains && keyOn && tick == e.points[size_t(e.sustain)].tick) return tick;
  const int32_t last = e.points[size_t(e.count - 1)].tick;
  if (tick > last) return tick;
  ++tick;
  if (e.loops && tick == e.points[size_t(e.loopEnd)].tick)
    tick = e.points[size_t(e.loopStart)].tick;
  return tick;
}

int32_t clampVolume(int32_t v) { return std::clamp(v, 0, 64); }

void slideVolume(Channel& c) {
  const int32_t p = c.volumeSlide;
  c.volume = clampVolume((p >> 4) ? c.volume + (p >> 4) : c.volume - (p & 15));
}

void tonePortamento(Channel& c) {
  if (c.targetPeriod == 0) return;
  const int32_t speed = c.portaSpeed * 4;
  if (c.period < c.targetPeriod)
    c.period = std::min(c.period + speed, c.targetPeriod);
  else
    c.period = std::max(c.period - speed, c.targetPeriod);
  c.outPeriod = c.period;
}

void vibrato(Channel& c, bool moveOn = true) {
  const int32_t depth = VibratoSine[size_t((c.vibratoPosition >> 2) & 31)] * c.vibratoDepth >> 5;
  c.outPeriod = c.vibratoPosition >= 128 ? c.period - depth : c.period + depth;
  if (moveOn) c.vibratoPosition = (c.vibratoPosition + c.vibratoSpeed) & 255;
}

void resetLevels(Channel& c) {
  if (c.sample == nullptr) return;
  c.volume = c.sample->volume;
  c.pan = c.sample->pan;
}

void restartEnvelopes(Channel& c) {
  c.keyOn = true;
  c.volumeTick = c.panTick = 0;
  c.fade = FullFade;
  c.vibratoPosition = 0;
}

}  // namespace

Player::Player(Module module) : module_(std::move(module)) { start(); }

void Player::start() {
  channels_.assign(size_t(module_.channels), Channel{});
  order_ = row_ = tick_ = 0;
  speed_ = module_.speed;
  tempo_ = module_.tempo;
  globalVolume_ = 64;
  jump_ = started_ = false;
  tickLeft_ = 0;
}

void Player::mute(int32_t channel, bool muted) {
  if (channel >= 0 && channel < int32_t(channels_.size())) channels_[size_t(channel)].muted = muted;
}

void Player::render(int32_t* mix, int32_t frames) {
  while (frames > 0) {
    if (tickLeft_ < (1 << 16)) {
      tick();
      // Whole frames a tick, as FastTracker 2 counts them: at tempo 80 a
      // tick is 1378 frames, not 1378.125.
      tickLeft_ += int64_t(Rate * 5 / (2 * tempo_)) << 16;
    }
    const int32_t n = int32_t(std::min<int64_t>(frames, tickLeft_ >> 16));
    for (Channel& c : channels_) mixChannel(c, mix, n);
    tickLeft_ -= int64_t(n) << 16;
    mix += 2 * n;
    frames -= n;
  }
}

void Player::tick() {
  if (tick_ == 0) {
    if (started_) nextRow();
    started_ = true;
    readRow();
  } else {
    for (Channel& c : channels_) tickEffect(c);
  }
  for (Channel& c : channels_) updateVoice(c);
  if (++tick_ >= speed_) tick_ = 0;
}

void Player::nextRow() {
  const int32_t length = int32_t(module_.orders.size());
  if (jump_) {
    order_ = jumpTo_;
    row_ = breakRow_;
    jump_ = false;
  } else if (++row_ >= module_.patterns[size_t(module_.orders[size_t(order_)])].rows) {
    ++order_;
    row_ = 0;
  }
  if (order_ >= length) order_ = module_.restart < length ? module_.restart : 0;
  if (row_ >= module_.patterns[size_t(module_.orders[size_t(order_)])].rows) row_ = 0;
}

void Player::readRow() {
  const Pattern& pattern = module_.patterns[size_t(module_.orders[size_t(order_)])];
  for (int32_t ch = 0; ch < module_.channels; ++ch) {
    Channel& c = channels_[size_t(ch)];
    const Cell& cell = pattern.cells[size_t(row_ * module_.channels + ch)];
    // An arpeggio or vibrato left behind ends with its row.
    if (cell.effect != Vibrato && cell.effect != VibratoVolumeSlide) c.outPeriod = c.period;
    c.cell = cell;
    startNote(c, cell);
    rowEffect(c, cell);
    // A vibrato carried on from the row before is heard on this row's first
    // tick too, where it stands; a new note starts it afresh.
    if ((cell.effect == Vibrato || cell.effect == VibratoVolumeSlide) && cell.note == 0)
      vibrato(c, false);
  }
}

void Player::keyOff(Channel& c) {
  c.keyOn = false;
  // Without an envelope to fade through, a released note falls silent.
  if (c.instrument == nullptr || !c.instrument->volume.on) c.volume = 0;
}

// What the note and instrument columns do on the row's first tick, as
// FastTracker 2 orders it: a tone portamento only retargets, an instrument
// alone resets the levels and envelopes without restarting the sample.
void Player::startNote(Channel& c, const Cell& cell) {
  const bool hasInstrument = cell.instrument != 0;
  if (hasInstrument)
    c.instrument = size_t(cell.instrument) <= module_.instruments.size()
                       ? &module_.instruments[cell.instrument - 1u]
                       : nullptr;
  if (cell.effect == SampleOffset && cell.param != 0) c.sampleOffset = cell.param;
  if (cell.effect == TonePorta || cell.effect == TonePortaVolumeSlide) {
    if (cell.note == NoteOff)
      keyOff(c);
    else if (cell.note != 0)
      c.targetPeriod = periodFor(cell.note + c.relativeNote, c.finetune);
    if (hasInstrument) resetLevels(c);
    if (hasInstrument && cell.note != NoteOff) restartEnvelopes(c);
    return;
  }
  if (cell.effect == KeyOff && cell.param == 0) {
    keyOff(c);
    if (hasInstrument) resetLevels(c);
    return;
  }
  if (cell.note == NoteOff) {
    keyOff(c);
    if (hasInstrument) resetLevels(c);
    return;
  }
  if (cell.note != 0) {
    const Instrument* ins = c.instrument;
    const int32_t which = ins == nullptr ? -1 : ins->sampleForNote[cell.note - 1u];
    if (which < 0 || which >= int32_t(ins->samples.size())) {
      c.playing = false;
      c.sample = nullptr;
      return;
    }
    c.sample = &ins->samples[size_t(which)];
    c.relativeNote = c.sample->relativeNote;
    c.finetune = c.sample->finetune;
    const int32_t note = cell.note + c.relativeNote;
    if (note < 1 || note > 119) return;
    c.period = c.outPeriod = periodFor(note, c.finetune);
    c.targetPeriod = c.period;
    const int32_t offset = cell.effect == SampleOffset ? c.sampleOffset * 256 : 0;
    c.playing = c.sample->loops ? offset < c.sample->wrapAt : offset < c.sample->length;
    c.position = uint64_t(offset) << 32;
  }
  if (hasInstrument) {
    resetLevels(c);
    restartEnvelopes(c);
  }
}

void Player::rowEffect(Channel& c, const Cell& cell) {
  const int32_t v = cell.volume, p = cell.param, x = p >> 4, y = p & 15;
  if (v >= 0x10 && v <= 0x50) c.volume = v - 0x10;
  if ((v >> 4) == 0x8) c.volume = clampVolume(c.volume - (v & 15));
  if ((v >> 4) == 0x9) c.volume = clampVolume(c.volume + (v & 15));
  if ((v >> 4) == 0xC) c.pan = (v & 15) << 4;
  switch (cell.effect) {
    case PortaUp:
      if (p) c.portaUp = p;
      break;
    case PortaDown:
      if (p) c.portaDown = p;
      break;
    case TonePorta:
      if (p) c.portaSpeed = p;
      break;
    case Vibrato:
      if (x) c.vibratoSpeed = x * 4;
      if (y) c.vibratoDepth = y;
      break;
    case TonePortaVolumeSlide:
    case VibratoVolumeSlide:
    case VolumeSlide:
      if (p) c.volumeSlide = p;
      break;
    case SetPan:
      c.pan = p;
      break;
    case PositionJump:
      jump_ = true;
      jumpTo_ = p;
      breakRow_ = 0;
      break;
    case SetVolume:
      c.volume = clampVolume(p);
      break;
    case PatternBreak:
      if (!jump_) jumpTo_ = order_ + 1;
      jump_ = true;
      breakRow_ = x * 10 + y;
      break;
    case SetSpeed:
      if (p > 0 && p < 32) speed_ = p;
      if (p >= 32) tempo_ = p;
      break;
    case SetGlobalVolume:
      globalVolume_ = clampVolume(p);
      break;
    case Extended:
      if (x == 0x1)
        c.period = std::max(c.period - (y ? c.finePortaUp = y : c.finePortaUp) * 4, MinPeriod);
      if (x == 0x2)
        c.period = std::min(c.period + (y ? c.finePortaDown = y : c.finePortaDown) * 4, MaxPeriod);
      if (x == 0x1 || x == 0x2) c.outPeriod = c.period;
      if (x == 0xA) c.volume = clampVolume(c.volume + (y ? c.fineVolumeUp = y : c.fineVolumeUp));
      if (x == 0xB)
        c.volume = clampVolume(c.volume - (y ? c.fineVolumeDown = y : c.fineVolumeDown));
      if (x == 0xC && y == 0) c.volume = 0;
      break;
    default:
      break;
  }
}

// The effects that move on every tick after the row's first.
void Player::tickEffect(Channel& c) {
  const Cell& cell = c.cell;
  const int32_t v = cell.volume, p = cell.param;
  if ((v >> 4) == 0x6) c.volume = clampVolume(c.volume - (v & 15));
  if ((v >> 4) == 0x7) c.volume = clampVolume(c.volume + (v & 15));
  switch (cell.effect) {
    case Arpeggio:
      if (p != 0) {
        // FastTracker 2 steps through the three notes by its tick counter,
        // which counts down from the speed: base, +x, +y from the row's end.
        const int32_t which = (speed_ - tick_) % 3;
        const int32_t semitones = which == 0 ? 0 : which == 1 ? p >> 4 : p & 15;
        c.outPeriod = std::max(c.period - semitones * 64, MinPeriod);
      }
      break;
    case PortaUp:
      c.period = c.outPeriod = std::max(c.period - c.portaUp * 4, MinPeriod);
      break;
    case PortaDown:
      c.period = c.outPeriod = std::min(c.period + c.portaDown * 4, MaxPeriod);
      break;
    case TonePorta:
      tonePortamento(c);
      break;
    case Vibrato:
      vibrato(c);
      break;
    case TonePortaVolumeSlide:
      tonePortamento(c);
      slideVolume(c);
      break;
    case VibratoVolumeSlide:
      vibrato(c);
      slideVolume(c);
      break;
    case VolumeSlide:
      slideVolume(c);
      break;
    case Extended:
      if ((p >> 4) == 0xC && (p & 15) == tick_) c.volume = 0;
      break;
    case KeyOff:
      if (p == tick_) keyOff(c);
      break;
    default:
      break;
  }
}

// The tick's envelopes, fade-out, level and pitch, handed to the voice.
void Player::updateVoice(Channel& c) {
  const Instrument* ins = c.instrument;
  int32_t envelope = 64, panEnvelope = 32;
  if (ins != nullptr) {
    if (!c.keyOn) c.fade = std::max(c.fade - ins->fadeout, 0);
    if (ins->volume.on) {
      envelope = envelopeValue(ins->volume, c.volumeTick);
      c.volumeTick = envelopeNext(ins->volume, c.volumeTick, c.keyOn);
    }
    if (ins->panning.on) {
      panEnvelope = envelopeValue(ins->panning, c.panTick);
      c.panTick = envelopeNext(ins->panning, c.panTick, c.keyOn);
    }
  }
  const int32_t pan =
      std::clamp(c.pan + (panEnvelope - 32) * (128 - std::abs(c.pan - 128)) / 32, 0, 255);
  const int64_t level = c.muted ? 0 : int64_t(c.volume * envelope * globalVolume_) * c.fade * Gain;
  c.fromLeft = c.left;
  c.fromRight = c.right;
  c.toLeft = int32_t(level * (256 - pan) >> 35);
  c.toRight = int32_t(level * pan >> 35);
  c.rampDone = 0;
  c.step = stepFor(c.outPeriod);
}

// The voice's level moves only while it ramps, a millisecond after a tick;
// the rest of the tick runs with the level, the position and the step held
// in locals, so that the loop stays short where the compiler must assume
// the mix could overlap the channel.
void Player::mixChannel(Channel& c, int32_t* mix, int32_t frames) {
  if (!c.playing) return;
  const int16_t* weights = resampler::kernel();
  const Sample& s = *c.sample;
  const int16_t* wave = s.wave.data() + resampler::Pad;
  const uint64_t limit = uint64_t(s.loops ? s.wrapAt : s.length) << 32;
  uint64_t position = c.position;
  const uint64_t step = c.step;
  int32_t left = c.left, right = c.right;
  // Past the end, a loop goes back by whole turns and a sample ends. A note
  // can change the sample under a voice without moving it: that is settled
  // before anything is read.
  const auto settle = [&] {
    if (position < limit) return true;
    if (!s.loops) {
      c.playing = false;
      return false;
    }
    const uint64_t past = (position - limit) >> 32;
    position -= (past / uint64_t(s.wrapBy) + 1) * uint64_t(s.wrapBy) << 32;
    return true;
  };
  for (int32_t f = 0; f < frames && settle();) {
    int32_t end = frames;
    if (c.rampDone < RampFrames) {
      ++c.rampDone;
      left = c.fromLeft + (c.toLeft - c.fromLeft) * c.rampDone / RampFrames;
      right = c.fromRight + (c.toRight - c.fromRight) * c.rampDone / RampFrames;
      end = f + 1;
    }
    for (; f < end && position < limit; ++f) {
      const int32_t v = resampler::at(weights, wave, position);
      mix[2 * f] += (v * left) >> 14;
      mix[2 * f + 1] += (v * right) >> 14;
      position += step;
    }
  }
  settle();
  c.position = position;
  c.left = left;
  c.right = right;
}

}  // namespace xm
