// What the browser tests and the browser bench share: a static server for a
// folder, headless Chromium through puppeteer-core, screenshots of the game's
// canvas decoded to pixels, and waits with an overall deadline.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const ScreenWidth = 640;
const ScreenHeight = 400;
const Chromium = '/usr/bin/chromium';

class Failure extends Error {}

function check(condition, message) {
  if (!condition) throw new Failure(message);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `look` until it gives something other than undefined, null or false;
// the overall deadline is generous because the machine may be busy.
async function waitFor(what, look, timeoutMs, intervalMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const result = await look();
    if (result !== undefined && result !== null && result !== false) return result;
    if (Date.now() > end) throw new Failure(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
    await sleep(intervalMs);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function fetchStatus(url) {
  return new Promise((resolve) => {
    const request = http.get(url, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on('error', () => resolve(0));
    request.setTimeout(2000, () => request.destroy());
  });
}

// Ends a process we started, by its own id: politely, then for good.
async function endProcess(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
  await exited;
  clearTimeout(timer);
}

// The most request lines a server keeps for a test to read.
const MostRequests = 10000;

// Python's static server on 127.0.0.1, serving `dir`, on `port` when given.
// Another program may take the port between our probe and the server's
// bind, hence the retries. `requests()` gives the paths it was asked for
// and answered with 200, in order.
async function startServer(dir, port = 0) {
  check(fs.existsSync(dir), `no folder to serve at ${dir}`);
  for (let attempt = 0; attempt < 5; ++attempt) {
    const at = port || await freePort();
    const server = childProcess.spawn(
      'python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(at), '--directory', dir],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    const requests = [];
    let rest = '';
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', (text) => {
      const lines = (rest + text).split('\n');
      rest = lines.pop().slice(-1000);
      for (const line of lines) {
        const found = /"GET (\S+) HTTP\/[\d.]+" 200 /.exec(line);
        if (found && requests.length < MostRequests) requests.push(found[1]);
      }
    });
    const origin = `http://127.0.0.1:${at}`;
    const up = await waitFor('the static server', async () => {
      if (server.exitCode !== null) return 'exited';
      return (await fetchStatus(`${origin}/`)) !== 0 ? 'up' : false;
    }, 20000, 100);
    // The first request is the probe that found it up.
    if (up === 'up') return { origin, port: at, stop: () => endProcess(server), requests: () => requests.slice(1) };
  }
  throw new Failure('the static server would not start');
}

// A server on `port` that takes every connection and never answers.
async function startSilentServer(port) {
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    stop: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    }),
  };
}

// Headless Chromium with a profile of its own, kept small and removed at the
// end. Without the networking flags it keeps calling out to a closed network.
async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'yuletrain-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: Chromium,
      headless: true,
      userDataDir: profile,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disk-cache-size=1048576', '--force-color-profile=srgb', '--mute-audio',
             // A page in the background still gets every animation frame.
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
             '--disable-backgrounding-occluded-windows', ...extraArgs],
      protocolTimeout: 60000,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const pid = browser.process()?.pid;
  return {
    browser,
    async close() {
      try {
        await Promise.race([browser.close(), sleep(10000).then(() => { throw new Error('slow'); })]);
      } catch {
        if (pid) {
          try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
        }
      }
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A screenshot of the game's picture, in the game's own pixel coordinates
// whatever the scale the page shows it at; `corner` is where the picture's
// first pixel lies in the screenshot.
class Picture {
  constructor(png, scale, corner = { x: 0, y: 0 }) {
    this.png = png;
    this.scale = scale;
    this.corner = corner;
  }

  // The colour at the centre of game pixel (x, y), as [r, g, b].
  at(x, y) {
    const px = Math.floor(this.corner.x + (x + 0.5) * this.scale);
    const py = Math.floor(this.corner.y + (y + 0.5) * this.scale);
    const i = (py * this.png.width + px) * 4;
    const d = this.png.data;
    return [d[i], d[i + 1], d[i + 2]];
  }

  // How many game pixels in [x0, x1) x [y0, y1) satisfy `predicate`.
  count([x0, y0, x1, y1], predicate, step = 1) {
    let n = 0;
    for (let y = y0; y < y1; y += step)
      for (let x = x0; x < x1; x += step)
        if (predicate(this.at(x, y))) ++n;
    return n;
  }

  meanLevel() {
    let total = 0;
    let n = 0;
    for (let y = 0; y < ScreenHeight; y += 4)
      for (let x = 0; x < ScreenWidth; x += 4) {
        const [r, g, b] = this.at(x, y);
        total += r + g + b;
        ++n;
      }
    return total / (3 * n);
  }

  // The whole picture as 640 x 400 x 3 bytes of RGB.
  rgb() {
    const out = Buffer.alloc(ScreenWidth * ScreenHeight * 3);
    for (let y = 0; y < ScreenHeight; ++y)
      for (let x = 0; x < ScreenWidth; ++x) out.set(this.at(x, y), (y * ScreenWidth + x) * 3);
    return out;
  }
}

// The game's canvas on a page: where it lies, screenshots of it, and the
// mouse placed by game pixels.
class Canvas {
  constructor(page, box) {
    this.page = page;
    this.box = box;
    this.scale = box.width / ScreenWidth;
  }

  // The canvas once shown at least `minWidth` CSS pixels wide.
  static async find(page, timeoutMs = 30000, minWidth = ScreenWidth) {
    const box = await waitFor('the game canvas', async () => {
      const canvas = await page.$('canvas');
      const b = canvas && await canvas.boundingBox();
      return b && b.width >= minWidth ? b : null;
    }, timeoutMs);
    return new Canvas(page, box);
  }

  async shot() {
    const { x, y, width, height } = this.box;
    const data = await this.page.screenshot({ type: 'png', clip: { x, y, width, height }, captureBeyondViewport: false });
    // In the screen's own pixels, which a pixel ratio over 1 makes more.
    const png = readPng(data);
    Canvas.last = new Picture(png, png.width / ScreenWidth);
    return Canvas.last;
  }

  // A picture of the whole page, as the screencast sends it.
  pictureInPage(png) {
    return new Picture(png, this.scale, { x: this.box.x, y: this.box.y });
  }

  // The pictures the browser composes for the page while `during` runs, as
  // the protocol's screencast sends them: every frame it can, which
  // screenshots one by one are too slow to catch on a busy machine. Gives
  // back a function that decodes them, in the order they were composed:
  // decoding as they come would hold up the driving. A screenshot of the
  // canvas has the browser compose the canvas's box alone, at another size,
  // for a moment, and the screencast sends that too: no player sees it, and
  // read as the whole page it is a wrong picture, so it is left out.
  async screencast(during, limit = 300) {
    const client = await this.page.createCDPSession();
    const frames = [];
    client.on('Page.screencastFrame', ({ data, metadata, sessionId }) => {
      if (frames.length < limit) frames.push({ data, metadata });
      client.send('Page.screencastFrameAck', { sessionId }).catch(() => {});
    });
    const viewport = this.page.viewport();
    await client.send('Page.startScreencast', {
      format: 'png', everyNthFrame: 1, maxWidth: viewport.width, maxHeight: viewport.height });
    try {
      await during();
    } finally {
      await client.send('Page.stopScreencast').catch(() => {});
      await client.detach().catch(() => {});
    }
    // The frame's own account of its view and its picture's size must both be the page's.
    const pageSized = (width, height) => width === viewport.width && height === viewport.height;
    return () => frames
      .filter(({ metadata }) => pageSized(metadata.deviceWidth, metadata.deviceHeight))
      .sort((a, b) => a.metadata.timestamp - b.metadata.timestamp)
      .map(({ data }) => readPng(Buffer.from(data, 'base64')))
      .filter((png) => pageSized(png.width, png.height))
      .map((png) => this.pictureInPage(png));
  }

  // The page position of the centre of game pixel (x, y).
  pageAt(x, y) {
    return [this.box.x + (x + 0.5) * this.scale, this.box.y + (y + 0.5) * this.scale];
  }

  async moveTo(x, y) {
    await this.page.mouse.move(...this.pageAt(x, y));
  }

  async waitScreen(what, predicate, timeoutMs = 20000) {
    return waitFor(what, async () => {
      const picture = await this.shot();
      return predicate(picture) ? picture : null;
    }, timeoutMs, 50);
  }
}

const readPng = (data) => PNG.sync.read(Buffer.from(data));

// Writes 640 x 400 RGB bytes as a PNG (the same file each time, so that
// what a test leaves behind stays small).
function writePng(file, rgb) {
  const png = new PNG({ width: ScreenWidth, height: ScreenHeight });
  for (let i = 0; i < ScreenWidth * ScreenHeight; ++i) {
    png.data.set(rgb.subarray(i * 3, i * 3 + 3), i * 4);
    png.data[i * 4 + 3] = 255;
  }
  fs.writeFileSync(file, PNG.sync.write(png));
}

// Reads a binary PPM (P6, 8 bits) as { width, height, rgb }.
function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.subarray(0, 64).toString('latin1'));
  check(header, `${file} is not an 8-bit binary PPM`);
  const width = Number(header[1]);
  const height = Number(header[2]);
  return { width, height, rgb: data.subarray(header[0].length, header[0].length + width * height * 3) };
}

module.exports = {
  ScreenWidth, ScreenHeight, Failure, check, sleep, waitFor, endProcess, startServer,
  startSilentServer, launchBrowser, Picture, Canvas, readPng, writePng, readPpm,
};
