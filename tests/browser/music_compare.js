// Compares music a page put out with the desktop's rendering of the same
// seconds, as a listener would: its level, its timbre, and where it goes at
// the loop. Should the page's output ever have a gap of silence after which
// the music goes on where it was, the comparison holds: the heard music
// is found in the desktop's by cross-correlation, window by window, each
// window at the same offset as the last or, after a gap, further on.
'use strict';

const Window = 4096;  // 93 ms at 44100 Hz
const Rate = 44100;
// The carol's intro and first pass take 20.4 s; then it goes round again.
const LoopPoint = 20.4 * Rate;
// A window is placed in the desktop's music where the two correlate at
// least this well; a different player's rendering of the same notes still
// does, so level and timbre are then measured, not the placing.
const Placed = 0.9;
// A gap: the worklet plays a whole render quantum (128 frames) of zeros.
const GapRun = 64;

// In place, radix 2; re and im are Float64Arrays of one power-of-two length.
function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; ++i) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len *= 2) {
    const angle = -2 * Math.PI / len;
    for (let k = 0; k < len / 2; ++k) {
      const wr = Math.cos(angle * k), wi = Math.sin(angle * k);
      for (let at = k; at < n; at += len) {
        const b = at + len / 2;
        const xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
        re[b] = re[at] - xr;
        im[b] = im[at] - xi;
        re[at] += xr;
        im[at] += xi;
      }
    }
  }
}

function energy(x, from, length) {
  let sum = 0;
  for (let i = from; i < from + length; ++i) sum += x[i] * x[i];
  return sum;
}

// How alike heard[at, at + Window) is to desktop[at - lag, ...): 1 when the same.
function likeness(heard, desktop, at, lag) {
  const from = at - lag;
  if (from < 0 || from + Window > desktop.length) return -1;
  let dot = 0;
  for (let i = 0; i < Window; ++i) dot += heard[at + i] * desktop[from + i];
  return dot / Math.sqrt(energy(heard, at, Window) * energy(desktop, from, Window) || 1);
}

// Where in desktop[lo, hi] heard[at, at + Window) best matches, by one
// normalized cross-correlation through the FFT.
function bestPlace(heard, desktop, at, lo, hi) {
  const from = Math.max(0, lo);
  const to = Math.min(desktop.length, hi + Window);
  let n = 1;
  while (n < to - from + Window) n *= 2;
  const ar = new Float64Array(n), ai = new Float64Array(n);
  const br = new Float64Array(n), bi = new Float64Array(n);
  for (let i = 0; i < to - from; ++i) ar[i] = desktop[from + i];
  for (let i = 0; i < Window; ++i) br[i] = heard[at + i];
  fft(ar, ai);
  fft(br, bi);
  // The desktop's spectrum times the conjugate of the window's, back again
  // (the inverse through the forward transform of the conjugate).
  for (let k = 0; k < n; ++k) {
    const r = ar[k] * br[k] + ai[k] * bi[k], i = ai[k] * br[k] - ar[k] * bi[k];
    ar[k] = r;
    ai[k] = -i;
  }
  fft(ar, ai);
  // Normalized by the desktop's energy under the window at each shift, so
  // that a loud passage does not win over the matching one.
  let best = -Infinity, place = from;
  let under = energy(desktop, from, Window);
  for (let shift = 0; shift + Window <= to - from; ++shift) {
    if (shift > 0) {
      const out = desktop[from + shift - 1], into = desktop[from + shift + Window - 1];
      under += into * into - out * out;
    }
    const score = ar[shift] / Math.sqrt(Math.max(under, 1e-9));
    if (score > best) {
      best = score;
      place = from + shift;
    }
  }
  return place;
}

function hasGap(x, at) {
  let run = 0;
  for (let i = at; i < at + Window; ++i) {
    run = x[i] === 0 ? run + 1 : 0;
    if (run >= GapRun) return true;
  }
  return false;
}

// Third-octave bands from 50 Hz to 16 kHz: their power in a Hann-windowed
// window, in dB.
function bands(x, from) {
  const re = new Float64Array(Window), im = new Float64Array(Window);
  for (let i = 0; i < Window; ++i) re[i] = x[from + i] * (0.5 - 0.5 * Math.cos(2 * Math.PI * i / Window));
  fft(re, im);
  const out = [];
  for (let centre = 50; centre <= 16000; centre *= Math.pow(2, 1 / 3)) {
    const lo = Math.ceil(centre * Math.pow(2, -1 / 6) * Window / Rate);
    const hi = Math.floor(centre * Math.pow(2, 1 / 6) * Window / Rate);
    let power = 0;
    for (let k = lo; k <= hi; ++k) power += re[k] * re[k] + im[k] * im[k];
    out.push(10 * Math.log10(power + 1e-12));
  }
  return out;
}

// Root mean square of the bands' differences in dB, counting only the bands
// that either side makes heard (within 60 dB of the desktop's loudest).
function bandDistance(a, b) {
  const floor = Math.max(...b) - 60;
  let sum = 0, count = 0;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] < floor && b[i] < floor) continue;
    const d = Math.max(a[i], floor) - Math.max(b[i], floor);
    sum += d * d;
    ++count;
  }
  return count ? Math.sqrt(sum / count) : 0;
}

const db = (power) => 10 * Math.log10(power);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];

// heard: what the page put out, from its start; desktop: the desktop's
// rendering from the song's first frame. Each window of heard with no gap
// in it is placed in the desktop's music and measured against it.
function compareMusic(heard, desktop) {
  const windows = [];
  let lag = null;
  let skipped = 0;
  for (let at = 0; at + Window <= heard.length; at += Window) {
    if (hasGap(heard, at) || energy(heard, at, Window) === 0) {
      ++skipped;
      continue;
    }
    if (lag === null) {
      // The first window anywhere in the song's first ten seconds.
      lag = at - bestPlace(heard, desktop, at, 0, 10 * Rate);
    } else {
      // A gap only ever holds the music back: it is found later, never
      // earlier. Most gaps are a few render quanta: a short search first.
      for (const reach of [2 * Window, 2 * Rate]) {
        if (likeness(heard, desktop, at, lag) < 0.99) lag = at - bestPlace(heard, desktop, at, at - lag - reach, at - lag);
      }
    }
    const match = likeness(heard, desktop, at, lag);
    if (match < Placed) {
      windows.push({ match });
      // Until one window is placed, each is looked for afresh.
      if (!windows.some((w) => w.match >= Placed)) lag = null;
      continue;
    }
    const from = at - lag;
    const heardEnergy = energy(heard, at, Window), desktopEnergy = energy(desktop, from, Window);
    windows.push({
      desktopAt: from, match, heardEnergy, desktopEnergy,
      level: db(heardEnergy / (desktopEnergy || 1e-12)),
      heardBands: bands(heard, at),
      desktopBands: bands(desktop, from),
    });
  }
  const placed = windows.filter((w) => w.match >= Placed);
  const sum = (key) => placed.reduce((s, w) => s + w[key], 0);
  const level = placed.length ? db(sum('heardEnergy') / sum('desktopEnergy')) : NaN;
  // The timbre after one gain match: the level is measured on its own.
  for (const w of placed) w.distance = bandDistance(w.heardBands.map((b) => b - level), w.desktopBands);
  return {
    windows,
    placed,
    skipped,
    // Over every placed window, heard against the desktop.
    level,
    levelWorst: placed.length ? Math.max(...placed.map((w) => Math.abs(w.level))) : NaN,
    distanceMedian: placed.length ? median(placed.map((w) => w.distance)) : NaN,
    distance95: placed.length ? percentile(placed.map((w) => w.distance), 0.95) : NaN,
  };
}

module.exports = { compareMusic, LoopPoint };
