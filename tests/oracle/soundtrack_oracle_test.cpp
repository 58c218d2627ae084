// Our soundtrack player against libxmp and libopenmpt: the first 60 s of the
// carol, and a song that plays every effect the player knows, rendered by
// all three and compared pair by pair on when each row starts, the pitch of
// every note, loudness and spectrum. The tables of figures are printed; our
// player must be no further from libxmp than libopenmpt is, and within the
// bounds set below.
#include <gtest/gtest.h>
#include <xmp.h>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "media/assets.h"
#include "platform/core/jcalg1.h"
#include "platform/core/xm_module.h"
#include "platform/core/xm_player.h"
#include "tests/support/audio_fft.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Block = 32;  // frames between looks at the row
constexpr int32_t TickFrames = Rate * 5 / (2 * 125);

// One player's rendering: the mono mix, and the frame each row began at.
struct Take {
  std::vector<double> mono;
  std::vector<int64_t> rowStarts;
};

std::vector<uint8_t> soundtrack() {
  std::vector<uint8_t> module(embedded::packedSoundtrackSize * 16);
  const int32_t length = jcalg1::unpack(embedded::packedSoundtrack, embedded::packedSoundtrackSize,
                                        module.data(), module.size());
  module.resize(size_t(std::max(length, 0)));
  return module;
}

std::vector<uint8_t> effectsSong() {
  std::ifstream in(YULE_EFFECTS_XM, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t Frames = 0;  // how much of the song is rendered

// Renders in blocks, noting the frame at which the (order, row) changes.
Take record(const std::function<void(int16_t*, int32_t)>& render,
            const std::function<int64_t()>& where) {
  Take take;
  std::vector<int16_t> pcm(2 * Block);
  int64_t last = -1;
  for (int32_t at = 0; at < Frames; at += Block) {
    render(pcm.data(), Block);
    const int64_t now = where();
    if (now != last) take.rowStarts.push_back(at);
    last = now;
    for (int32_t f = 0; f < Block; ++f)
      take.mono.push_back((pcm[2 * size_t(f)] + pcm[2 * size_t(f) + 1]) / 65536.0);
  }
  return take;
}

// `solo` is a channel to hear alone, or -1 for all.
Take ours(const std::vector<uint8_t>& bytes, int32_t solo) {
  xm::Module module;
  EXPECT_EQ(xm::load(bytes.data(), bytes.size(), module), "");
  xm::Player player(module);
  for (int32_t c = 0; c < module.channels; ++c) player.mute(c, solo >= 0 && c != solo);
  return record(
      [&](int16_t* pcm, int32_t frames) {
        std::vector<int32_t> mix(size_t(2 * frames), 0);
        player.render(mix.data(), frames);
        for (size_t i = 0; i < mix.size(); ++i) pcm[i] = int16_t(std::clamp(mix[i], -32768, 32767));
      },
      [&] { return int64_t(player.order()) << 16 | player.row(); });
}

Take libxmp(const std::vector<uint8_t>& bytes, int32_t solo) {
  const std::unique_ptr<std::remove_pointer_t<xmp_context>, void (*)(xmp_context)> context(
      xmp_create_context(), xmp_free_context);
  xmp_context x = context.get();
  EXPECT_EQ(xmp_load_module_from_memory(x, bytes.data(), long(bytes.size())), 0);
  EXPECT_EQ(xmp_start_player(x, Rate, 0), 0);
  xmp_set_player(x, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  for (int32_t c = 0; c < 4; ++c) xmp_channel_mute(x, c, solo >= 0 && c != solo ? 1 : 0);
  Take take = record([&](int16_t* pcm, int32_t frames) { xmp_play_buffer(x, pcm, frames * 4, 0); },
                     [&] {
                       xmp_frame_info info{};
                       xmp_get_frame_info(x, &info);
                       return int64_t(info.pos) << 16 | info.row;
                     });
  xmp_end_player(x);
  xmp_release_module(x);
  return take;
}

Take libopenmpt(const std::vector<uint8_t>& bytes, int32_t solo) {
  openmpt::module_ext module(bytes);
  module.set_repeat_count(-1);
  auto* interactive =
      static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
  for (int32_t c = 0; c < 4; ++c) interactive->set_channel_mute_status(c, solo >= 0 && c != solo);
  return record(
      [&](int16_t* pcm, int32_t frames) {
        module.read_interleaved_stereo(Rate, size_t(frames), pcm);
      },
      [&] { return int64_t(module.get_current_order()) << 16 | module.get_current_row(); });
}

using Renderer = Take (*)(const std::vector<uint8_t>&, int32_t);

double decibels(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

// The largest distance between the two players' starts of the same row.
double rowOffsetMs(const Take& a, const Take& b) {
  int64_t worst = 0;
  const size_t n = std::min(a.rowStarts.size(), b.rowStarts.size());
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a.rowStarts[i] - b.rowStarts[i]));
  return 1000.0 * double(worst) / Rate;
}

// The strongest frequency of a stretch, found to a small fraction of a bin
// by searching the windowed transform around the largest bin.
double pitchOf(const std::vector<double>& s, size_t from, size_t count) {
  std::vector<double> w(count);
  for (size_t i = 0; i < count; ++i)
    w[i] = s[from + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count)));
  const std::vector<double> power = audio_test::powerSpectrum(w, 4 * count);
  const double bin = double(Rate) / double(2 * (power.size() - 1));
  size_t best = 2;
  for (size_t k = 2; k < power.size(); ++k)
    if (power[k] > power[best]) best = k;
  auto at = [&](double hz) {
    std::complex<double> sum = 0;
    const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi * hz / Rate);
    std::complex<double> z = 1.0;
    for (double v : w) sum += v * z, z *= turn;
    return std::norm(sum);
  };
  double low = (double(best) - 1.0) * bin, high = (double(best) + 1.0) * bin;
  for (int32_t i = 0; i < 24; ++i) {  // golden section, to a millionth of a bin
    const double m1 = high - (high - low) * 0.618, m2 = low + (high - low) * 0.618;
    if (at(m1) < at(m2))
      low = m1;
    else
      high = m2;
  }
  return (low + high) / 2.0;
}

struct Note {
  int32_t channel;
  size_t from, count;
};

// Every note of the melody, harmony and bass that sounds long enough to
// measure, from a tick after it starts until the channel's next event.
std::vector<Note> notesOf(const std::vector<uint8_t>& bytes, const Take& timing) {
  xm::Module m;
  EXPECT_EQ(xm::load(bytes.data(), bytes.size(), m), "");
  // The rows in playing order, as the reference heard them.
  xm::Player walker(m);
  std::vector<std::pair<int32_t, int32_t>> rows;
  std::vector<int32_t> scratch(2 * Block);
  int64_t last = -1;
  for (int32_t at = 0; at < Frames; at += Block) {
    walker.render(scratch.data(), Block);
    const int64_t now = int64_t(walker.order()) << 16 | walker.row();
    if (now != last) rows.emplace_back(walker.order(), walker.row());
    last = now;
  }
  std::vector<Note> notes;
  const size_t n = std::min(rows.size(), timing.rowStarts.size());
  for (int32_t ch = 0; ch < 3; ++ch) {
    for (size_t i = 0; i < n; ++i) {
      const xm::Pattern& p = m.patterns[size_t(m.orders[size_t(rows[i].first)])];
      const xm::Cell& cell = p.cells[size_t(rows[i].second * m.channels + ch)];
      if (cell.note == 0 || cell.note == xm::NoteOff) continue;
      size_t end = i + 1;
      while (end < n) {
        const xm::Pattern& q = m.patterns[size_t(m.orders[size_t(rows[end].first)])];
        if (q.cells[size_t(rows[end].second * m.channels + ch)].note != 0) break;
        ++end;
      }
      const size_t from = size_t(timing.rowStarts[i]) + TickFrames;
      const size_t to =
          std::min(end < n ? size_t(timing.rowStarts[end]) : size_t(Frames), from + Rate / 5);
      if (to > from + 2048) notes.push_back({ch, from, to - from});
    }
  }
  return notes;
}

std::vector<double> pitchesOf(const std::vector<Note>& notes, const std::vector<Take>& solo) {
  std::vector<double> pitches;
  for (const Note& note : notes)
    pitches.push_back(pitchOf(solo[size_t(note.channel)].mono, note.from, note.count));
  return pitches;
}

double cents(double a, double b) { return std::abs(1200.0 * std::log2(a / b)); }

// Cents between the pitches two players give each note, worst and median.
struct PitchDistance {
  double worst = 0, middle = 0;
};
PitchDistance pitchDistance(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> apart;
  for (size_t i = 0; i < a.size(); ++i) apart.push_back(cents(a[i], b[i]));
  return {percentile(apart, 1.0), median(apart)};
}

// Every note within 3 cents of a reference: where the two disagree on a
// note, being near either is right.
void expectEveryNoteNearAReference(const std::vector<Note>& notes, const std::vector<double>& ours,
                                   const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_LE(std::min(cents(ours[i], a[i]), cents(ours[i], b[i])), 3.0)
        << "channel " << notes[i].channel << " at " << double(notes[i].from) / Rate << " s: ours "
        << ours[i] << " Hz, libxmp " << a[i] << " Hz, libopenmpt " << b[i] << " Hz";
}

// Per window, the A-weighted power, or the power in third-octave bands.
std::vector<std::vector<double>> analyse(const std::vector<double>& s, size_t window, bool bands) {
  std::vector<std::vector<double>> out;
  for (size_t at = 0; at + window <= s.size(); at += window) {
    std::vector<double> w(s.begin() + long(at), s.begin() + long(at + window));
    for (size_t i = 0; i < window; ++i)
      w[i] *= 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(window));
    const std::vector<double> power = audio_test::powerSpectrum(w);
    const double bin = double(Rate) / double(2 * (power.size() - 1));
    std::vector<double> row;
    if (!bands) {
      double sum = 0;
      for (size_t k = 1; k < power.size(); ++k)
        sum += power[k] * std::pow(audio_test::aWeight(double(k) * bin), 2);
      row.push_back(sum);
    } else {
      for (double centre = 50.0; centre < 16000.0; centre *= std::pow(2.0, 1.0 / 3.0)) {
        const double low = centre * std::pow(2.0, -1.0 / 6.0),
                     high = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0;
        for (size_t k = size_t(low / bin); k <= size_t(high / bin) && k < power.size(); ++k)
          sum += power[k];
        row.push_back(sum);
      }
    }
    out.push_back(row);
  }
  return out;
}

double totalOf(const std::vector<std::vector<double>>& a) {
  double sum = 0;
  for (const auto& row : a)
    for (double v : row) sum += v;
  return sum;
}

// Loudness per 100 ms after one gain match: median and 95th percentile of
// the difference in dB, over the windows that are not near silence.
std::pair<double, double> loudnessDistance(const Take& a, const Take& b) {
  const auto la = analyse(a.mono, Rate / 10, false), lb = analyse(b.mono, Rate / 10, false);
  const double gain = decibels(totalOf(la) / totalOf(lb));
  double loudest = 0;
  for (const auto& row : la) loudest = std::max(loudest, row[0]);
  std::vector<double> diff;
  for (size_t i = 0; i < la.size(); ++i)
    if (la[i][0] > loudest * 1e-5)
      diff.push_back(std::abs(decibels(la[i][0]) - decibels(lb[i][0]) - gain));
  return {median(diff), percentile(diff, 0.95)};
}

// The log-spectral distance over third-octave bands per 50 ms window, after
// one gain match; bands more than 90 dB under the loudest are floored there.
double spectralDistance(const Take& a, const Take& b) {
  const auto sa = analyse(a.mono, Rate / 20, true), sb = analyse(b.mono, Rate / 20, true);
  const double gain = totalOf(sa) / totalOf(sb);
  double loudest = 0;
  for (const auto& row : sa)
    for (double v : row) loudest = std::max(loudest, v);
  const double floor = loudest * 1e-9;
  std::vector<double> distances;
  for (size_t i = 0; i < sa.size(); ++i) {
    double sum = 0;
    for (size_t k = 0; k < sa[i].size(); ++k)
      sum += std::pow(decibels(sa[i][k] + floor) - decibels(sb[i][k] * gain + floor), 2);
    distances.push_back(std::sqrt(sum / double(sa[i].size())));
  }
  return median(distances);
}

struct Distances {
  double rowsMs = 0, worstCents = 0, medianCents = 0, loudMedian = 0, loud95 = 0, spectral = 0,
         level = 0;
};

// The A-weighted level of one take over another's, in dB.
double levelOf(const Take& a, const Take& b) {
  return decibels(totalOf(analyse(a.mono, Rate / 10, false)) /
                  totalOf(analyse(b.mono, Rate / 10, false)));
}

struct Comparison {
  Distances oursXmp, mptXmp, oursMpt;
};

// Renders `seconds` of the song with all three, prints the table, and checks
// what must hold of any song: the same rows within a tick of libxmp, and
// every note within 3 cents of a reference.
void compare(const std::vector<uint8_t>& bytes, int32_t seconds, size_t leastNotes, Comparison& c) {
  ASSERT_GT(bytes.size(), 0u);
  Frames = seconds * Rate;
  const Renderer players[] = {ours, libxmp, libopenmpt};
  std::vector<Take> mix;
  std::vector<std::vector<Take>> solo(3);
  for (Renderer render : players) {
    mix.push_back(render(bytes, -1));
    for (int32_t ch = 0; ch < 3; ++ch) solo[mix.size() - 1].push_back(render(bytes, ch));
  }
  const std::vector<Note> notes = notesOf(bytes, mix[1]);
  ASSERT_GT(notes.size(), leastNotes);
  std::vector<std::vector<double>> pitches;
  for (const auto& takes : solo) pitches.push_back(pitchesOf(notes, takes));
  auto between = [&](size_t a, size_t b) {
    Distances d;
    d.rowsMs = rowOffsetMs(mix[a], mix[b]);
    d.level = levelOf(mix[a], mix[b]);
    const PitchDistance p = pitchDistance(pitches[a], pitches[b]);
    d.worstCents = p.worst;
    d.medianCents = p.middle;
    std::tie(d.loudMedian, d.loud95) = loudnessDistance(mix[a], mix[b]);
    d.spectral = spectralDistance(mix[a], mix[b]);
    return d;
  };
  c = {between(0, 1), between(2, 1), between(0, 2)};
  std::printf("\nThe first %d s, %zu rows, %zu notes measured:\n", seconds, mix[1].rowStarts.size(),
              notes.size());
  std::printf(
      "| pair | row start, worst (ms) | pitch, worst / median (cents) | loudness, median / 95%% "
      "(dB) | third-octave distance, median (dB) | level (dB) |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const std::pair<const char*, Distances> rows[] = {{"ours - libxmp", c.oursXmp},
                                                    {"libopenmpt - libxmp", c.mptXmp},
                                                    {"ours - libopenmpt", c.oursMpt}};
  for (const auto& [name, d] : rows)
    std::printf("| %s | %.1f | %.2f / %.2f | %.2f / %.2f | %.2f | %+.1f |\n", name, d.rowsMs,
                d.worstCents, d.medianCents, d.loudMedian, d.loud95, d.spectral, d.level);

  EXPECT_EQ(mix[0].rowStarts.size(), mix[1].rowStarts.size());
  EXPECT_LE(c.oursXmp.rowsMs, 1000.0 * TickFrames / Rate);
  expectEveryNoteNearAReference(notes, pitches[0], pitches[1], pitches[2]);
}

// The carol: loudness as libxmp's within 1 dB at the median and 3 dB at the
// 95th percentile, and no measure further from libxmp than libopenmpt is.
TEST(SoundtrackAgainstReferencePlayers, TheCarolIsNoFurtherFromLibxmpThanLibopenmptIs) {
  Comparison c;
  ASSERT_NO_FATAL_FAILURE(compare(soundtrack(), 60, 100, c));
  EXPECT_LE(c.oursXmp.loudMedian, 1.0);
  EXPECT_LE(c.oursXmp.loud95, 3.0);
  EXPECT_LE(c.oursXmp.rowsMs, std::max(c.mptXmp.rowsMs, 1000.0 * Block / Rate));
  EXPECT_LE(c.oursXmp.worstCents, std::max(c.mptXmp.worstCents, 1.0));
  EXPECT_LE(c.oursXmp.loudMedian, c.mptXmp.loudMedian);
  EXPECT_LE(c.oursXmp.loud95, c.mptXmp.loud95);
  EXPECT_LE(c.oursXmp.spectral, c.mptXmp.spectral);
}

// Every effect: where the two references play a feature differently, ours
// must sit nearer one of them than they sit to each other.
TEST(SoundtrackAgainstReferencePlayers, EveryEffectPlaysAsTheyPlayIt) {
  Comparison c;
  ASSERT_NO_FATAL_FAILURE(compare(effectsSong(), 20, 20, c));
  EXPECT_LE(std::min(c.oursXmp.loudMedian, c.oursMpt.loudMedian), c.mptXmp.loudMedian);
  EXPECT_LE(std::min(c.oursXmp.loud95, c.oursMpt.loud95), c.mptXmp.loud95);
  EXPECT_LE(std::min(c.oursXmp.spectral, c.oursMpt.spectral), c.mptXmp.spectral);
}

}  // namespace
