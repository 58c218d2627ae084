#!/usr/bin/env node
// The page as a player who gets a link meets it, in one headless Chromium:
//   1. a phone (touch, pixel ratio 3): the picture fills the screen's height
//      held sideways and its width held upright, where a hint says sideways
//      is bigger; a tap starts the game, and the lifted finger leaves no
//      cursor behind to make the Santa under it jump; a full storage is
//      told once; the page says how to play by touch, shows the score and
//      the best after the game ("New best!"), and its own control ends it;
//   2. a whole scale at pixel ratio 3, the picture's corner and size between
//      CSS pixels: every game pixel is an even 4 x 4 square of the screen's,
//      none a row or column off;
//   3. a desktop: a click as short as the mouse makes it starts the game;
//      while it runs the page takes only the game's keys, and Alt+Enter and
//      F11 put it over the whole screen and back; once it ends, Tab
//      and Enter reach "Play again" and play again; and the console has
//      shown no warning all along;
//   4. pages that cannot start say why: opened from a file, in a sandboxed
//      frame, without the game's code or its WebAssembly, without JavaScript;
//   5. once visited, the site plays with its server gone;
//   6. a desktop at 1280 x 800 whose browser keeps nothing: the page says so
//      beside the picture, never over it, and the notice can be dismissed,
//      giving the room back; Tab reaches the game and Enter starts it.
//
//   page_test.js <site folder>
'use strict';

const h = require('../../tools/browser/harness');
const { check } = h;

// The page adds the frame a desktop window has under openbox: one pixel at
// the left, 20 above.
const FrameLeft = 1;
const FrameTop = 20;
// The phone's pixel ratio, the browser's own: the browser lays a page out
// in device pixels then, as on a phone, and not in CSS pixels scaled.
const Ratio = 3;
// The Santas stand at x = 280 - 60 i, 32 wide, on the ground at y 260.
const SantaXs = [280, 220, 160, 100, 40];

const light = ([r, g, b]) => Math.min(r, g, b) > 180;
const red = ([r, g, b]) => r > 150 && g < 90 && b < 90;
const titleShown = (p) => p.count([300, 10, 630, 90], light) > 1500;
const gameShown = (p) => p.count([0, 300, 640, 316], light) > 4000 && !titleShown(p);
const santasUp = (p) => SantaXs.filter((x) => p.count([x, 0, x + 32, 250], red) > 40);

// What the browser says of the page's sound until the mix plays through an
// AudioWorklet; nothing else may warn.
const KnownWarning = /The ScriptProcessorNode is deprecated/;

class Watched {
  constructor(page) {
    this.page = page;
    this.warnings = [];
    page.on('pageerror', (error) => this.warnings.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if ((message.type() === 'warn' || message.type() === 'error') && !KnownWarning.test(message.text()))
        this.warnings.push(`console ${message.type()}: ${message.text()}`);
    });
  }

  async open(url, minWidth) {
    await this.page.goto(url, { waitUntil: 'load', timeout: 60000 });
    this.canvas = await h.Canvas.find(this.page, 30000, minWidth);
    return this.canvas;
  }

  // Where game pixel (x, y), measured from the outer corner, lies on the page.
  at(x, y) {
    return this.canvas.pageAt(x - FrameLeft, y - FrameTop);
  }

  text() {
    return this.page.evaluate(() => document.body.innerText);
  }

  frames() {
    return this.page.evaluate(() => window.yuletrain.presented);
  }

  async framesPass(count) {
    const from = await this.frames();
    await h.waitFor(`${count} frames`, async () => (await this.frames()) >= from + count, 30000);
  }
}

async function phone(browser, origin) {
  const page = await browser.newPage();
  const w = new Watched(page);
  const device = { deviceScaleFactor: 0, isMobile: true, hasTouch: true };
  // Every write to the storage fails, as a full one does.
  await page.evaluateOnNewDocument(() => {
    Storage.prototype.setItem = function() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  const hint = () => page.$eval('#turn', (e) => e.getBoundingClientRect().height > 0 &&
                                              getComputedStyle(e).display !== 'none');
  for (const [width, height, upright] of [[390, 844, true], [844, 390, false]]) {
    await page.setViewport({ width, height, ...device, isLandscape: !upright });
    const box = (await w.open(`${origin}/`, 200)).box;
    check(await page.evaluate(() => devicePixelRatio) === Ratio, 'the phone is not at pixel ratio 3');
    const [side, limit] = upright ? [box.width, width] : [box.height, height];
    check(side >= 0.9 * limit, `${width} x ${height}: the picture is ${box.width} x ${box.height}, ` +
          `under 90 % of the ${upright ? 'width' : 'height'}`);
    check(box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.01 && box.y + box.height <= height + 0.01,
          `${width} x ${height}: the picture (${JSON.stringify(box)}) is cut off`);
    check(await hint() === upright, `${width} x ${height}: the hint to turn the phone is ` +
          `${upright ? 'missing' : 'shown'}`);
    console.log(`phone ${width} x ${height} at pixel ratio 3: picture ${box.width.toFixed(1)} x ` +
                `${box.height.toFixed(1)} CSS px${upright ? ', with the hint to turn it' : ''}`);
  }

  await w.canvas.waitScreen('the title', titleShown, 30000);
  // The tap on the large Santa lands where Santa 3 will stand.
  const tap = [SantaXs[3] + 16, 290];
  await page.touchscreen.tap(...w.at(...tap));
  await w.canvas.waitScreen('the game after the tap', gameShown, 20000);
  // With a cursor left on it, a Santa is in the air all but a frame of
  // every jump: a few looks over 150 frames (2.5 s) find it up.
  const until = (await w.frames()) + 150;
  let looks = 0;
  while (looks < 3 || await w.frames() < until) {
    const up = santasUp(await w.canvas.shot());
    check(up.length === 0, `Santas at x ${up} jumped with no finger on the screen`);
    ++looks;
  }
  console.log(`a tap started the game; the lifted finger made no Santa jump (${looks} looks in ` +
              `${await w.frames() - until + 150} frames)`);

  // M mutes: the setting cannot be kept, which the page says once.
  for (let i = 0; i < 2; ++i) {
    await page.keyboard.press('KeyM');
    await w.framesPass(2);
  }
  const said = (await w.text()).split('\n').filter((line) => /storage/i.test(line));
  check(said.length === 1, `a full storage told ${said.length} times: ${JSON.stringify(said)}`);
  console.log(`a full storage: "${said[0]}"`);

  const shown = (id) => page.$eval(id, (e) => e.getBoundingClientRect().height > 0);
  check(await shown('#touch-help') && await shown('#end') && await shown('#full-screen'),
        'a touch player is not told how to play, or has no way to the whole screen or to end the game');
  // With no finger on the screen the Santas are all lost soon.
  const scores = await h.waitFor('the score after the game', async () => {
    const text = await page.$eval('#scores', (e) => (e.hidden ? null : e.textContent));
    return text;
  }, 120000, 250);
  const [score, best] = (/^Score (\d+) · Best (\d+) New best!$/.exec(scores) || []).slice(1).map(Number);
  check(score > 0 && score === best, `after the first game the page says "${scores}"`);
  console.log(`after the game the page says "${scores}"`);
  await page.touchscreen.tap(...await centre(page, '#end'));
  await h.waitFor('the page to say the game has ended',
    async () => (await w.text()).includes('The game has ended.'), 20000);
  console.log('the page told how to play by touch, and its own control ended the game');
  await page.close();
}

async function centre(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
  a.y < b.y + b.height && b.y < a.y + a.height;

// A browser that keeps nothing (blocked cookies) is told once, beside the
// picture; dismissed, the picture has its room back. A keyboard alone
// reaches the game and starts it.
async function keptNothing(browser, origin) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const refuse = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
    for (const call of ['getItem', 'setItem', 'removeItem']) Storage.prototype[call] = refuse;
  });
  const w = new Watched(page);
  await w.open(`${origin}/`, 100);
  const notice = await h.waitFor('the notice that nothing is kept', async () => {
    const found = await page.$('#messages p');
    return found && (await page.evaluate((e) => e.textContent, found)).includes('keeps nothing') ? found : null;
  }, 30000);
  const noticeBox = await notice.boundingBox();
  const pictureBox = await (await page.$('#screen')).boundingBox();
  check(!overlap(noticeBox, pictureBox),
        `the notice ${JSON.stringify(noticeBox)} lies over the picture ${JSON.stringify(pictureBox)}`);
  await (await notice.$('button')).click();
  await h.waitFor('the picture at its whole size', async () =>
    (await (await page.$('#screen')).boundingBox()).width === 1280, 10000);
  check(await page.$('#messages p') === null, 'the dismissed notice stays');
  console.log(`a browser that keeps nothing is told beside the picture (${pictureBox.width} x ` +
              `${pictureBox.height} CSS px), and dismissed the picture fills 1280 x 800 again`);

  w.canvas = await h.Canvas.find(page);
  await w.canvas.waitScreen('the title', titleShown, 30000);
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === 'screen', `Tab went to ${focused || 'nothing'}, not the game`);
  await page.keyboard.press('Enter');
  await w.canvas.waitScreen('the game after Enter', gameShown, 20000);
  console.log('Tab reached the game, and Enter started it');
  await page.close();
}

// At a whole scale, every game pixel is a square of the same screen pixels,
// also where the picture's corner and size fall between CSS pixels; where
// pixels are large enough to see (pixel ratio 1) the scale is whole even
// where a fill would be larger.
async function evenPixels(browser, origin) {
  const cases = [
    // 2580 x 1680 device pixels: scale 4, the corner at (10, 40), 853.33 CSS
    // pixels wide.
    { width: 860, height: 560, ratio: Ratio, scale: 4, corner: [10, 40] },
    // A fill would be 3.6.
    { width: 2560, height: 1440, ratio: 1, scale: 3, corner: [320, 120] },
  ];
  const page = await browser.newPage();
  for (const c of cases) {
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio === Ratio ? 0 : c.ratio });
    const w = new Watched(page);
    await w.open(`${origin}/`, 600);
    await w.canvas.waitScreen('the title', titleShown, 30000);
    const { scale } = c;
    const png = h.readPng(await page.screenshot({ type: 'png' }));
    const box = [w.canvas.box.x, w.canvas.box.y, w.canvas.box.width].map((v) => Math.round(v * c.ratio));
    check(box.join() === [...c.corner, scale * h.ScreenWidth].join(),
          `${c.width} x ${c.height}: the picture at (${box[0]}, ${box[1]}), ${box[2]} device pixels wide`);
    const [left, top] = box;
    let uneven = 0;
    for (let y = 0; y < h.ScreenHeight; ++y) {
      for (let x = 0; x < h.ScreenWidth; ++x) {
        const first = ((top + y * scale) * png.width + left + x * scale) * 4;
        for (let i = 0; i < scale * scale; ++i) {
          const at = first + (Math.floor(i / scale) * png.width + (i % scale)) * 4;
          if (png.data.readUInt32LE(at) !== png.data.readUInt32LE(first)) {
            ++uneven;
            break;
          }
        }
      }
    }
    // The black around the picture stays black: nothing drawn a pixel early.
    const outside = [[left - 1, top + 100], [left + 100, top - 1]]
      .map(([x, y]) => png.data.readUInt32LE((y * png.width + x) * 4) & 0xffffff);
    check(uneven === 0 && outside.every((colour) => colour === 0),
          `${uneven} game pixels are not even ${scale} x ${scale} squares; beside the picture ${outside}`);
    console.log(`${c.width} x ${c.height} at pixel ratio ${c.ratio}: all 640 x 400 game pixels are even ` +
                `${scale} x ${scale} squares, the picture at device pixel (${left}, ${top})`);
  }
  await page.close();
}

// A window moved to a screen of another pixel ratio, its size the same:
// the picture follows.
async function ratioChange(browser, origin) {
  const page = await browser.newPage();
  await page.setViewport({ width: 860, height: 560, deviceScaleFactor: 2 });
  const w = new Watched(page);
  await w.open(`${origin}/`, 600);
  const width = () => page.$eval('#screen', (e) => e.getBoundingClientRect().width);
  const before = await width();
  await page.setViewport({ width: 860, height: 560, deviceScaleFactor: 1 });
  // At pixel ratio 1, the whole scale 1; at 2, the window's width filled.
  await h.waitFor('the picture at its new scale', async () => Math.abs((await width()) - 640) < 0.01, 10000);
  console.log(`from pixel ratio 2 to 1 at the same size, the picture went from ${before} to 640 CSS px wide`);
  await page.close();
}

// The smallest replay the page takes as whole: no input, no frames checked.
function smallestReplay() {
  const bytes = Buffer.alloc(27);
  bytes.write('YTRP');
  bytes.writeUInt16LE(1, 4);
  bytes.writeUInt32LE(1, 11);
  let hash = 2166136261;
  for (const b of bytes.subarray(0, 23)) hash = Math.imul(hash ^ b, 16777619) >>> 0;
  bytes.writeUInt32LE(hash, 23);
  return bytes;
}

// axe-core finds nothing critical or serious on the playing page nor on the
// ended one, and the keyboard's place on the game can be seen.
async function accessible(browser, origin) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900, deviceScaleFactor: 1 });
  const w = new Watched(page);
  await w.open(`${origin}/`);
  await page.evaluate((text) => localStorage.setItem('yuletrain.best-game', text),
                      smallestReplay().toString('base64'));
  const axe = async (what) => {
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations
      .filter((v) => v.impact === 'critical' || v.impact === 'serious')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    check(found.length === 0, `axe on ${what}: ${found.join('; ')}`);
  };
  await axe('the playing page');
  await page.keyboard.press('Tab');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const box = w.canvas.box;
  const png = h.readPng(await page.screenshot({ type: 'png' }));
  const beside = png.data.readUInt32LE((Math.round(box.y + 100) * png.width + Math.round(box.x) - 2) * 4);
  check((beside & 0xffffff) !== 0, 'the game has the keyboard, and nothing shows it');
  await page.keyboard.down('Escape');
  await w.framesPass(3);
  await page.keyboard.up('Escape');
  await h.waitFor('the best game offered', () => page.$eval('#best-game', (e) => !e.hidden), 20000);
  await page.click('#copy-link');
  await h.waitFor('the link', () => page.$eval('#link', (e) => e.value), 20000);
  await axe('the ended page, its link shown');
  console.log('axe found nothing critical or serious, playing or ended; the game\'s focus shows');
  await page.close();
}

async function desktop(browser, origin) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  const w = new Watched(page);
  await w.open(`${origin}/`);
  await w.canvas.waitScreen('the title', titleShown, 30000);
  await page.mouse.move(...w.at(100, 330));
  // Down and up sent together reach the page between two of its frames.
  await Promise.all([page.mouse.down(), page.mouse.up()]);
  await w.canvas.waitScreen('the game after a short click', gameShown, 20000);
  console.log('a click as short as the mouse makes it started the game');

  // Which keys the page keeps from the browser while the game runs.
  await page.evaluate(() => {
    window.keptKeys = {};
    window.addEventListener('keydown', (e) => { window.keptKeys[e.code] = e.defaultPrevented; });
  });
  const browserKeys = ['Space', 'ArrowDown', 'Backspace', 'Tab', 'Enter', 'F12'];
  for (const key of [...browserKeys, 'KeyP', 'KeyP']) await page.keyboard.press(key);
  const kept = await page.evaluate(() => window.keptKeys);
  for (const key of browserKeys) check(kept[key] === false, `the page kept ${key} from the browser`);
  check(kept.KeyP === true, 'the game does not keep P');

  // Alt+Enter and F11 put the page over the whole screen and take it back.
  const full = () => page.evaluate(() => !!document.fullscreenElement);
  // Alt is held until a frame has seen Enter with it, as a player holds it.
  await page.keyboard.down('AltLeft');
  await page.keyboard.press('Enter');
  await w.framesPass(2);
  await page.keyboard.up('AltLeft');
  await h.waitFor('the whole screen after Alt+Enter', full, 10000);
  await page.keyboard.press('F11');
  await h.waitFor('the window again after F11', async () => !(await full()), 10000);
  check(await page.evaluate(() => window.keptKeys.F11) === true, 'the page left F11 to the browser');
  console.log('Alt+Enter put the page over the whole screen, F11 took it back');

  // Escape counts once a frame has seen it held.
  await page.keyboard.down('Escape');
  await w.framesPass(3);
  await page.keyboard.up('Escape');
  await h.waitFor('the page to say the game has ended',
    async () => (await w.text()).includes('The game has ended.'), 10000);
  const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
  check(await focused() === 'again', `"Play again" is not focused once shown, ${await focused()} is`);
  // The keyboard alone leaves the button and finds it again.
  await page.keyboard.press('Tab');
  const away = await focused();
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check(away !== 'again' && await focused() === 'again',
        `Tab and Shift+Tab went to ${away || 'nothing'} and ${await focused() || 'nothing'}`);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }),
                     page.keyboard.press('Enter')]);
  w.canvas = await h.Canvas.find(page);
  await w.canvas.waitScreen('the title after playing again', titleShown, 30000);
  console.log('while the game ran the page kept only its keys; Tab and Enter played again');
  check(w.warnings.length === 0, w.warnings.join('\n'));
  console.log('no warning in the console');
  await page.close();
}

// Each page that cannot start says why in a player's words, with no "Loading".
async function failedLoads(browser, origin, site) {
  const cases = [
    { what: 'a file', url: `file://${site}/index.html`, says: 'web server' },
    { what: 'a sandboxed frame', frame: true, says: 'tab of its own' },
    { what: 'no yuletrain.js', url: `${origin}/`, block: /yuletrain\.js$/, says: 'reload' },
    { what: 'no yuletrain.wasm', url: `${origin}/`, block: /yuletrain\.wasm$/, says: 'reload' },
    { what: 'JavaScript off', url: `${origin}/`, noScript: true, says: 'JavaScript' },
  ];
  for (const c of cases) {
    // A context of its own: no worker from an earlier visit answers for the server.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    try {
      if (c.noScript) await page.setJavaScriptEnabled(false);
      if (c.block) {
        await page.setRequestInterception(true);
        page.on('request', (r) => (c.block.test(r.url()) ? r.abort() : r.continue()));
      }
      let frame = page.mainFrame();
      if (c.frame) {
        await page.evaluate((src) => {
          const frame = document.createElement('iframe');
          frame.sandbox = 'allow-scripts';
          Object.assign(frame, { src, width: 700, height: 500 });
          document.body.appendChild(frame);
        }, `${origin}/`);
        frame = await h.waitFor('the frame', () => page.frames().find((f) => f !== page.mainFrame()), 10000);
      } else {
        await page.goto(c.url, { waitUntil: 'load', timeout: 60000 });
      }
      const text = () => frame.evaluate(() => document.body.innerText);
      const said = await h.waitFor(`a word on ${c.what}`, async () => {
        const t = await text();
        return t.toLowerCase().includes(c.says.toLowerCase()) ? t : null;
      }, 20000);
      check(!said.includes('Loading'), `${c.what}: still "Loading" beside ${JSON.stringify(said)}`);
      console.log(`${c.what}: "${said.trim().replace(/\s+/g, ' ')}"`);
    } finally {
      await context.close();
    }
  }
}

// A site visited once plays with its server gone, and with a server that
// takes the page's requests and never answers them. The first visit asks
// the server for each file once.
async function offline(browser, site) {
  let server = await h.startServer(site);
  let silent = null;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 700, height: 450 });
    const w = new Watched(page);
    await w.open(`${server.origin}/`);
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    // The worker's own script is asked for again whenever the browser looks for a new one.
    const asked = server.requests().filter((path) => path !== '/sw.js');
    const twice = asked.filter((path, i) => asked.indexOf(path) !== i);
    check(twice.length === 0, `the first visit asked twice for ${twice.join(', ')}`);
    console.log(`the first visit asked for each of ${asked.length} files once`);
    const { origin, port } = server;
    await server.stop();
    server = null;
    await page.reload({ waitUntil: 'load', timeout: 60000 });
    w.canvas = await h.Canvas.find(page);
    await w.canvas.waitScreen('the title with the server gone', titleShown, 30000);
    await w.framesPass(10);
    console.log('with the server gone, the page reloaded from what its first visit kept and plays');

    silent = await h.startSilentServer(port);
    await page.goto(`${origin}/?seed=1`, { waitUntil: 'load', timeout: 20000 });
    w.canvas = await h.Canvas.find(page);
    await w.canvas.waitScreen('the title with a server that never answers', titleShown, 30000);
    console.log('with a server that never answers, the page came from what was kept');
    await page.close();
  } finally {
    if (server) await server.stop();
    if (silent) await silent.stop();
  }
}

// What the site says of itself: a link card's picture is a whole address,
// beside the page's own, or there is none, and in the shape cards take
// (1200 x 630); the app has its id and a
// maskable icon, and every icon a ground that shows the white snowman on a
// light background.
function siteFiles(site) {
  const fs = require('node:fs');
  const path = require('node:path');
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const named = (property) => (new RegExp(`property="${property}" content="([^"]*)"`).exec(page) || [])[1];
  const image = named('og:image');
  check(image === undefined || (/^https?:\/\//.test(image) && named('og:url')),
        `the link card's picture is "${image}", its page "${named('og:url')}"`);
  const card = h.readPng(fs.readFileSync(path.join(site, 'preview.png')));
  check(card.width === 1200 && card.height === 630, `the link card's picture is ${card.width} x ${card.height}`);
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  check(manifest.id && manifest.icons.some((i) => i.purpose === 'maskable'),
        `the manifest has no id or no maskable icon: ${JSON.stringify(manifest)}`);
  for (const icon of ['favicon.png', ...manifest.icons.map((i) => i.src)]) {
    const png = h.readPng(fs.readFileSync(path.join(site, icon)));
    // Beside the snowman's middle, left of it.
    const at = ((png.height >> 1) * png.width + Math.floor(png.width / 16)) * 4;
    const [r, g, b, a] = png.data.subarray(at, at + 4);
    check(a === 255 && Math.max(r, g, b) < 128, `${icon} has no dark ground beside the snowman: ${[r, g, b, a]}`);
  }
  console.log(`${image ? `the link card's picture is ${image}` : 'no site address, no link card picture'} ` +
              `(1200 x 630); ` +
              `the app's id is "${manifest.id}", its icons stand on a ground, one maskable`);
}

async function main() {
  const [site] = process.argv.slice(2);
  if (!site) {
    console.error('usage: page_test.js <site folder>');
    process.exit(2);
  }
  const started = Date.now();
  const server = await h.startServer(site);
  let chromium;
  try {
    // A cache large enough for the game's files, as any browser's is.
    chromium = await h.launchBrowser([`--force-device-scale-factor=${Ratio}`, '--disk-cache-size=33554432']);
    const { browser } = chromium;
    siteFiles(site);
    await phone(browser, server.origin);
    await evenPixels(browser, server.origin);
    await ratioChange(browser, server.origin);
    await accessible(browser, server.origin);
    await desktop(browser, server.origin);
    await failedLoads(browser, server.origin, require('node:path').resolve(site));
    await offline(browser, site);
    await keptNothing(browser, server.origin);
  } finally {
    if (chromium) await chromium.close();
    await server.stop();
  }
  console.log(`page: passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

main().catch((error) => {
  console.error(error instanceof h.Failure ? `FAILED: ${error.message}` : error);
  if (h.Canvas.last) {
    h.writePng('page-last-shot.png', h.Canvas.last.rgb());
    console.error(`the last screenshot is ${require('node:path').join(process.cwd(), 'page-last-shot.png')}`);
  }
  process.exit(1);
});
