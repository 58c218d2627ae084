#!/usr/bin/env node
// A player's session with the game in a real browser, driven only from
// outside: screenshots of the canvas through the browser's protocol, and the
// mouse and keyboard as the page gets them.
//
//   browser_test.js <site folder> <photograph program> <render_audio program>
//
// Headless Chromium opens the built site from a static server on 127.0.0.1:
//   1. the title screen: the title picture, the large Santa, the ticker;
//      no sound before the player's first gesture (held back as a browser
//      that asks for one does);
//   2. clicks just outside the start area start nothing, and the first of
//      them starts the sound;
//   3. the title music, past its loop point, is the desktop's: found in the
//      desktop's rendering by cross-correlation, its level and third-octave
//      spectrum measured against it; a click on the large Santa darkens the
//      screen, then the game is on, and the start fade leaves silence;
//   4. the cursor on the front Santa makes it jump, and its sound is mixed
//      promptly: the longest any sound call waited for the audio thread's
//      mixer, and its render quantum, beside the context's latencies;
//   5. left alone, the game ends: "Game Over", the fade, the title again,
//      whose music stops while the page is hidden and plays when shown;
//   6. Escape, pressed and let go, ends the game: the page says so and the
//      canvas stops; its button plays again, and there Escape pressed and
//      let go inside one frame ends the game too;
//   7. the first title frame for a seed (?seed=<n>&frames=2: the second
//      frame presented, after the first pass's black one) equals the
//      desktop's, pixel for pixel, as the photograph program draws it on the
//      software screen.
// The page is shown at scale 2 for the session (the mouse mapped through the
// canvas's box) and at scale 1 for the first frame.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('../../tools/browser/harness');
const { compareMusic, LoopPoint } = require('./music_compare');
const { check } = h;

const Seed = 20261224;

// The game measures the cursor from its window's outer corner, frame and
// title bar included. The page adds the frame a desktop window has under
// openbox: one pixel at the left, 20 above.
const FrameLeft = 1;
const FrameTop = 20;

const light = ([r, g, b]) => Math.min(r, g, b) > 180;
const red = ([r, g, b]) => r > 150 && g < 90 && b < 90;
// The large Santa's coat and hat over the blue night, at any opacity.
const reddish = ([r, g, b]) => r > g + 40 && r > b + 30;
const bright = ([r, g, b]) => r + g + b > 120;
const tickerGrey = ([r, g, b]) => r > 225 && g > 225 && b > 225;

// What the screen shows, in screen pixels.
const titleShown = (p) => p.count([300, 10, 630, 90], light) > 1500;
const largeSantaShown = (p) => p.count([0, 100, 330, 400], reddish, 2) > 800;
const tickerShown = (p) => p.count([380, 216, 636, 252], tickerGrey) > 150;
const tickerHidden = (p) => p.count([380, 216, 636, 252], tickerGrey) < 20;
const gameShown = (p) => p.count([0, 300, 640, 316], light) > 4000 && !titleShown(p);
const frontSantaUp = (p) => p.count([280, 0, 312, 250], red) > 40 && !titleShown(p);
const gameOverText = (p) => p.count([320, 340, 560, 383], bright) > 300 && !titleShown(p);

function samePicture(a, b) {
  return a.png.data.equals(b.png.data);
}

class Session {
  constructor(page, origin) {
    this.page = page;
    this.origin = origin;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') this.errors.push(`console error: ${message.text()}`);
    });
  }

  async open(query = '') {
    await this.page.goto(`${this.origin}/${query}`, { waitUntil: 'load', timeout: 60000 });
    this.canvas = await h.Canvas.find(this.page);
  }

  shot() {
    return this.canvas.shot();
  }

  waitScreen(what, predicate, timeoutMs) {
    return this.canvas.waitScreen(what, predicate, timeoutMs);
  }

  // The mouse by the game's own coordinates, measured from the outer corner.
  moveGame(x, y) {
    return this.canvas.moveTo(x - FrameLeft, y - FrameTop);
  }

  // Waits until the canvas has shown `count` new pictures: as many frames
  // of the game have run at the least.
  async framesPass(count, timeoutMs = 20000) {
    let last = await this.shot();
    for (let seen = 0; seen < count; ++seen) {
      last = await h.waitFor('the canvas to change', async () => {
        const p = await this.shot();
        return samePicture(p, last) ? null : p;
      }, timeoutMs);
    }
  }

  screencast(during, limit) {
    return this.canvas.screencast(during, limit);
  }

  async pageText() {
    return this.page.evaluate(() => document.body.innerText);
  }
}

// Listens to the page's audio graph: a worklet of the test's own, fed by the
// game's mixing node, keeps every frame of its left channel.
async function tapAudio(page) {
  await page.evaluate(() => {
    const tap = window.audioTap = { blocks: [], frames: 0 };
    const code = `registerProcessor('test-tap', class extends AudioWorkletProcessor {
      process(inputs) {
        if (inputs[0].length) this.port.postMessage(inputs[0][0].slice(0));
        return true;
      }
    });`;
    const attach = async () => {
      const node = window.yuletrain.audioNode;
      if (!node) return void setTimeout(attach, 20);
      const url = URL.createObjectURL(new Blob([code], { type: 'application/javascript' }));
      await node.context.audioWorklet.addModule(url);
      const listener = new AudioWorkletNode(node.context, 'test-tap');
      listener.port.onmessage = (event) => {
        tap.blocks.push(event.data);
        tap.frames += event.data.length;
      };
      node.connect(listener);
      listener.connect(node.context.destination);  // pulled, and adds nothing
    };
    attach();
  });
}

const tappedFrames = (s) => s.page.evaluate(() => window.audioTap.frames);
const tapped = (s, from, to) => s.page.evaluate((a, b) => {
  const all = new Float32Array(window.audioTap.frames);
  let at = 0;
  for (const block of window.audioTap.blocks) {
    all.set(block, at);
    at += block.length;
  }
  return Array.from(all.subarray(a, b));
}, from, to);

// The desktop's title music, left channel, as the page's graph carries it.
function desktopTitle(renderAudio, workdir) {
  childProcess.execFileSync(renderAudio, [workdir], { stdio: 'ignore', timeout: 60000 });
  const wav = fs.readFileSync(path.join(workdir, 'title.wav'));
  const left = new Float32Array((wav.length - 44) >> 2);
  for (let i = 0; i < left.length; ++i) left[i] = wav.readInt16LE(44 + 4 * i) / 32768;
  return left;
}

// How much title music is compared: two seconds past the loop point.
const TitleFrames = LoopPoint + 2 * 44100;

// The page's title music against the desktop's: the same level (within
// 1 dB overall and in 95 % of the 93 ms windows), the same timbre, and the
// same way round the loop. The page plays the desktop's samples, so both
// measure 0 here; a different player of the same notes does not: the oracle
// test finds libxmp 1.5 dB and libopenmpt 3.2 dB (medians) away from ours in
// third-octave bands, so a median above 0.5 dB, or a 95th percentile above
// 1 dB, is another sound. Should the page's output ever have a gap, the
// comparison steps over it: 90 % of the windows without one must be found,
// and at least 100 (9 s), however busy the machine.
function checkTitleMusic(heard, desktop) {
  const r = compareMusic(heard, desktop);
  const clean = r.windows.length;
  const afterLoop = r.placed.filter((w) => w.desktopAt >= LoopPoint).length;
  check(r.placed.length >= 100 && r.placed.length >= 0.9 * clean,
    `only ${r.placed.length} of ${clean} windows of the page's title music were found in the desktop's`);
  check(r.placed.some((w) => w.desktopAt < LoopPoint - 44100) && afterLoop >= 8,
    `the page's title music did not go round its loop as the desktop's does (${afterLoop} windows after it)`);
  const levels = r.placed.map((w) => Math.abs(w.level)).sort((a, b) => a - b);
  const level95 = levels[Math.floor(0.95 * (levels.length - 1))];
  check(Math.abs(r.level) <= 1 && level95 <= 1,
    `the page's title music is ${r.level.toFixed(2)} dB from the desktop's (95 % of windows within ` +
    `${level95.toFixed(2)} dB)`);
  check(r.distanceMedian <= 0.5 && r.distance95 <= 1,
    `the page's title music sounds unlike the desktop's: third-octave distance ` +
    `${r.distanceMedian.toFixed(2)} dB median, ${r.distance95.toFixed(2)} dB at 95 %`);
  console.log(`the title's music: ${r.placed.length} of ${clean} windows of 93 ms found in the desktop's ` +
              `(${afterLoop} past the loop point; ${r.skipped} with a gap or silence stepped over); level ` +
              `${r.level.toFixed(2)} dB, 95 % of windows within ${level95.toFixed(2)} dB; third-octave ` +
              `distance ${r.distanceMedian.toFixed(2)} dB median, ${r.distance95.toFixed(2)} dB at 95 %`);
}

const audioAccount = (s) => s.page.evaluate(() => {
  const c = window.yuletrain.audioNode.context;
  return { ...window.yuletrain.audioAccount, base: c.baseLatency || 0, output: c.outputLatency || 0 };
});

// What the page's audio takes from a frame to the ear: the longest a sound
// call of the frame waited for the audio thread's mixer, and the render
// quantum it was mixed in, which are the page's doing; then the context's
// base latency and its output's, which are the browser's and the device's.
// All of it must stay within the 50 ms in which an effect must be heard.
async function checkEffectLatency(s) {
  const a = await h.waitFor('the mixer\'s account of the jump', async () => {
    const got = await audioAccount(s);
    return got.rate > 0 && got.calls > 0 ? got : null;
  }, 10000);
  const ours = 1000 * (a.deepest + a.quantum) / a.rate;
  const total = ours + 1000 * (a.base + a.output);
  console.log(`an effect is heard ${total.toFixed(1)} ms after its frame at the most: the longest of ` +
              `${a.calls} sound calls waited ${a.deepest} frames for a quantum of ${a.quantum} ` +
              `(${ours.toFixed(1)} ms), the base latency ${(1000 * a.base).toFixed(1)} ms and the ` +
              `output's ${(1000 * a.output).toFixed(1)} ms; the first call of each quantum waited 0, 1, ... 7 ` +
              `or more quanta so many times: ${a.waited.join(', ')}`);
  check(total <= 50, `an effect is heard ${total.toFixed(1)} ms after its frame`);
}

const audioState = (s) => s.page.evaluate(() => window.yuletrain.audioNode?.context.state);

// A browser lets a page's sound start only after the player's first
// gesture. Headless Chromium lets it start at once, whatever it is told, so
// the test holds the sound back as such a browser does: it suspends the
// page's audio, through the protocol, which gives the page no gesture (as
// puppeteer's evaluate would). Then nothing may sound until the first
// gesture, which must start it.
async function silentUntilGesture(s) {
  const devtools = await s.page.createCDPSession();
  const quietly = async (expression) => (await devtools.send('Runtime.evaluate',
    { expression, awaitPromise: true, returnByValue: true, userGesture: false })).result.value;
  await h.waitFor('the page\'s audio node', () => quietly('!!window.yuletrain.audioNode'), 20000);
  await quietly('window.yuletrain.audioNode.context.suspend().then(() => true)');
  check(await quietly('window.yuletrain.audioNode.context.state') === 'suspended',
    'the page\'s sound could not be held back');
  const frames = await quietly('window.audioTap.frames');
  await s.framesPass(3);
  check(await quietly('window.audioTap.frames') === frames, 'the page made sound before any gesture');
  await devtools.detach();
}

async function soundAfterGesture(s) {
  await h.waitFor('sound after the first gesture', async () => await tappedFrames(s) > 0, 10000);
  check(await audioState(s) === 'running', 'the first gesture did not start the sound');
  console.log('no sound before the first gesture; the first one started it');
}

// Another page brought to the front hides this one: its sound stops, and
// comes back when it is shown again.
async function hiddenIsSilent(s, browser) {
  const other = await browser.newPage();
  try {
    await other.bringToFront();
    await h.waitFor('the page to be hidden', () => s.page.evaluate(() => document.hidden), 10000);
    await h.waitFor('the hidden page\'s sound to stop', async () => await audioState(s) === 'suspended', 10000);
    const frames = await tappedFrames(s);
    await h.sleep(500);
    check(await tappedFrames(s) === frames, 'the hidden page still plays');
  } finally {
    await other.close();
  }
  await s.page.bringToFront();
  const frames = await tappedFrames(s);
  await h.waitFor('the page\'s sound once shown again', async () => await tappedFrames(s) > frames, 10000);
  console.log('a hidden page is silent, and sounds again when shown');
}

async function titleScreen(s) {
  const picture = await s.waitScreen('the title picture', titleShown, 30000);
  await s.waitScreen('the large Santa', largeSantaShown, 20000);
  // The ticker's first line comes on the 51st frame, for 100 frames, after
  // 50 without text.
  await s.waitScreen('a ticker line', tickerShown, 20000);
  await s.waitScreen('the pause between ticker lines', tickerHidden, 20000);
  check(picture.meanLevel() > 20, 'the title screen is dark');
  console.log('the title screen: picture, large Santa and ticker shown');
}

async function clicksOutsideStartNothing(s) {
  // One pixel past each edge of the start area (x < 250, y > 200).
  for (const [x, y] of [[250, 330], [100, 200]]) {
    await s.moveGame(x, y);
    await s.page.mouse.down();
    // Longer than the 51 frames of a start fade.
    const end = Date.now() + 2000;
    while (Date.now() < end) {
      const p = await s.shot();
      check(titleShown(p) && p.meanLevel() > 20, `a click at (${x}, ${y}) started the game`);
    }
    await s.page.mouse.up();
    await s.framesPass(3);
    const p = await s.shot();
    check(titleShown(p) && p.meanLevel() > 20, `a click at (${x}, ${y}) started the game`);
  }
  console.log('clicks just outside the start area started nothing');
}

// Gives back the check of the fade, to be made once the game, which ends by
// itself within seconds, has been played.
async function startGame(s) {
  const titleLevel = (await s.shot()).meanLevel();
  await s.moveGame(100, 330);
  // Held until the title is seen to go: a short click can fall between two
  // frames of a busy machine. Screenshots as well as the screencast, in case
  // one of them misses the 51 frames of the fade.
  const shots = [];
  const decodeCast = await s.screencast(async () => {
    await s.page.mouse.down();
    shots.push(await s.waitScreen('the title to fade', (p) => !titleShown(p), 10000));
    await s.page.mouse.up();
    await s.moveGame(600, 60);  // the sky, where no Santa jumps
    await s.waitScreen('the game', (p) => {
      shots.push(p);
      return gameShown(p);
    }, 20000);
  });
  return () => checkStartFade(decodeCast(), shots, titleLevel);
}

function checkStartFade(cast, shots, titleLevel) {
  const dark = (p) => !gameShown(p) && p.meanLevel() < titleLevel * 0.6;
  for (const pictures of [cast, shots]) {
    const firstGame = pictures.findIndex(gameShown);
    check(firstGame < 0 || !pictures.slice(firstGame).some(dark),
      'the screen darkened after the game was shown');
  }
  const darkened = [...cast, ...shots].filter(dark);
  check(darkened.length > 0,
    `no darkened frame between the title and the game among ${cast.length + shots.length}`);
  console.log(`the click on the large Santa had darkened the screen before the game: ` +
              `${darkened.length} frames seen, mean level down to ` +
              `${Math.min(...darkened.map((p) => p.meanLevel())).toFixed(0)} from ${titleLevel.toFixed(0)}`);
}

// After the fade the music has stopped, and no Santa has jumped yet: the
// graph carries half a second of silence (a tenth of a second left first for
// what was queued).
async function checkSilenceAfterFade(s) {
  const from = (await tappedFrames(s)) + 4410;
  const to = from + 22050;
  await s.page.waitForFunction((end) => window.audioTap.frames >= end, { timeout: 20000 }, to);
  const heard = await tapped(s, from, to);
  const loudest = heard.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  check(loudest === 0, `the game's first moments are not silent: a peak of ${loudest}`);
  console.log('after the start fade: half a second of silence');
}

// The jump is seen, and heard: the game is silent until then.
async function frontSantaJumps(s) {
  check(!frontSantaUp(await s.shot()), 'the front Santa is up before any touch');
  const from = await tappedFrames(s);
  await s.moveGame(300, 290);
  await s.waitScreen('the front Santa in the air', frontSantaUp, 10000);
  await s.moveGame(600, 60);  // the sky: nothing jumps again
  const to = (await tappedFrames(s)) + 4410;
  await s.page.waitForFunction((end) => window.audioTap.frames >= end, { timeout: 20000 }, to);
  const heard = await tapped(s, from, to);
  const loudest = heard.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  check(loudest > 0.01, `the jump was not heard: a peak of ${loudest}`);
  console.log(`the cursor on the front Santa made it jump, heard at a peak of ${loudest.toFixed(2)}`);
}

async function gameEnds(s) {
  const over = await s.waitScreen('"Game Over"', gameOverText, 90000);
  const level = over.meanLevel();
  // The fade takes 251 frames; half way it is already half as bright.
  await s.waitScreen('the game-over fade', (p) => p.meanLevel() < level / 2, 20000);
  await s.waitScreen('the title screen again', titleShown, 20000);
  console.log('left alone: "Game Over", the fade, and the title again');
}

async function escapeEnds(s) {
  const ended = async () => (await s.pageText()).includes('The game has ended.');
  await s.page.keyboard.down('Escape');
  // Held while the game runs a few frames: one of them sees it down.
  await s.framesPass(3);
  check(!await ended(), 'the game ended while Escape was still held');
  await s.page.keyboard.up('Escape');
  await h.waitFor('the page to say the game has ended', ended, 10000);
  // Once a frame on its way has landed, nothing changes any more.
  let still = await s.shot();
  await h.waitFor('the canvas to settle', async () => {
    const p = await s.shot();
    const same = samePicture(p, still);
    still = p;
    return same;
  }, 10000);
  for (const at = Date.now(); Date.now() - at < 1500;) {
    check(samePicture(await s.shot(), still), 'the canvas still changes after Escape');
  }
  const again = await s.page.$('button::-p-text(Play again)');
  check(again !== null && await again.isVisible(), 'no button "Play again"');
  // The button loads the page afresh.
  await Promise.all([s.page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), again.click()]);
  s.canvas = await h.Canvas.find(s.page);
  await s.waitScreen('the title screen after playing again', titleShown, 30000);
  await s.framesPass(2);
  console.log('Escape let go: the page says the game has ended, the canvas stopped, and its ' +
              'button plays again');
  // Down and up in one task of the page: no frame can run between them.
  await s.page.evaluate(() => {
    for (const type of ['keydown', 'keyup'])
      window.dispatchEvent(new KeyboardEvent(type, { code: 'Escape', key: 'Escape' }));
  });
  await h.waitFor('the page to say the game has ended after a tap of Escape', ended, 10000);
  console.log('Escape pressed and let go inside one frame ended the game too');
}

// The same first title frame as the desktop draws it.
async function firstTitleFrame(browser, origin, photograph, workdir) {
  const expectedFile = path.join(workdir, 'first-title.ppm');
  childProcess.execFileSync(photograph, ['--first-title', expectedFile], {
    env: { ...process.env, YULETRAIN_SEED: String(Seed), SDL_AUDIODRIVER: 'dummy' },
    stdio: ['ignore', 'inherit', 'inherit'], timeout: 60000,
  });
  const expected = h.readPpm(expectedFile);
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: h.ScreenWidth, height: h.ScreenHeight });
    const s = new Session(page, origin);
    // The first pass presents the black screen, the second the first title
    // frame, and there the page stops.
    await s.open(`?seed=${Seed}&frames=2`);
    check(s.canvas.scale === 1, `the canvas at scale ${s.canvas.scale} in a 640 x 400 page`);
    // The page stops on the first title frame: wait until it shows and holds.
    let shown = await s.waitScreen('the first title frame', titleShown, 30000);
    await h.waitFor('the first title frame to hold', async () => {
      await h.sleep(250);
      const p = await s.shot();
      const held = samePicture(p, shown);
      shown = p;
      return held;
    }, 20000, 0);
    const actual = shown.rgb();
    const differing = [];
    for (let i = 0; i < actual.length; i += 3) {
      if (actual[i] !== expected.rgb[i] || actual[i + 1] !== expected.rgb[i + 1] ||
          actual[i + 2] !== expected.rgb[i + 2]) differing.push(i / 3);
    }
    if (differing.length > 0) {
      // Both pictures beside the test, to look at; always the same two files.
      h.writePng('browser-first-title.png', actual);
      h.writePng('desktop-first-title.png', expected.rgb);
      const xs = differing.map((i) => i % h.ScreenWidth);
      const ys = differing.map((i) => Math.floor(i / h.ScreenWidth));
      check(false, `${differing.length} pixels of the first title frame differ from the desktop's, ` +
            `within x ${Math.min(...xs)}..${Math.max(...xs)}, y ${Math.min(...ys)}..${Math.max(...ys)} ` +
            `(pictures written to ${process.cwd()})`);
    }
    check(s.errors.length === 0, s.errors.join('\n'));
    console.log(`the first title frame for seed ${Seed} equals the desktop's, all 640 x 400 pixels`);
  } finally {
    await page.close();
  }
}

async function main() {
  const [site, photograph, renderAudio] = process.argv.slice(2);
  if (!site || !photograph || !renderAudio) {
    console.error('usage: browser_test.js <site folder> <photograph program> <render_audio program>');
    process.exit(2);
  }
  const workdir = fs.mkdtempSync(path.join(os.tmpdir(), 'yuletrain-browser-'));
  const started = Date.now();
  const server = await h.startServer(site);
  let chromium;
  try {
    chromium = await h.launchBrowser();
    const page = await chromium.browser.newPage();
    // Room for scale 2 and a margin around it.
    await page.setViewport({ width: 1400, height: 900 });
    const s = new Session(page, server.origin);
    await s.open();
    await tapAudio(page);
    check(s.canvas.scale === 2, `the canvas at scale ${s.canvas.scale} in a 1400 x 900 page`);
    check(s.canvas.box.x === 60 && s.canvas.box.y === 50,
      `the canvas at (${s.canvas.box.x}, ${s.canvas.box.y}), not centred at (60, 50)`);
    await titleScreen(s);
    await silentUntilGesture(s);
    await clicksOutsideStartNothing(s);
    await soundAfterGesture(s);
    // The title music a second past its loop point.
    await s.page.waitForFunction((least) => {
      const first = window.audioTap.blocks.findIndex((b) => b.some((v) => v !== 0));
      return first >= 0 && window.audioTap.frames >= first * 128 + least;
    }, { timeout: 90000, polling: 250 }, TitleFrames);
    const titleHeard = Float32Array.from(await tapped(s, 0, await tappedFrames(s)));
    const checkFade = await startGame(s);
    await checkSilenceAfterFade(s);
    await frontSantaJumps(s);
    await checkEffectLatency(s);
    await gameEnds(s);
    checkFade();
    checkTitleMusic(titleHeard, desktopTitle(renderAudio, workdir));
    // Back on the title, its music playing.
    await hiddenIsSilent(s, chromium.browser);
    await escapeEnds(s);
    check(s.errors.length === 0, s.errors.join('\n'));
    await page.close();
    await firstTitleFrame(chromium.browser, server.origin, photograph, workdir);
  } finally {
    if (chromium) await chromium.close();
    await server.stop();
    fs.rmSync(workdir, { recursive: true, force: true });
  }
  console.log(`browser: passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

main().catch((error) => {
  console.error(error instanceof h.Failure ? `FAILED: ${error.message}` : error);
  if (h.Canvas.last) {
    h.writePng('browser-last-shot.png', h.Canvas.last.rgb());
    console.error(`the last screenshot is ${path.join(process.cwd(), 'browser-last-shot.png')}`);
  }
  process.exit(1);
});
