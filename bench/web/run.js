#!/usr/bin/env node
// The browser bench: the game's heaviest frames in WebAssembly beside the
// same frames native, and the page's load to its first frame; printed as one
// table with the goals.
//
//   ninja run_web_bench      (in a native build), or
//   run.js <native yule_bench> <web bench folder> <site folder>
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../../tools/browser/harness');

const LoadRuns = 5;

function nativeFrames(yuleBench) {
  const out = childProcess.execFileSync(yuleBench,
    ['--benchmark_filter=BM_Heaviest', '--benchmark_format=json', '--benchmark_repetitions=5',
     '--benchmark_report_aggregates_only=true'],
    { encoding: 'utf8', timeout: 120000, stdio: ['ignore', 'pipe', 'inherit'] });
  const micro = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };
  const times = {};
  for (const b of JSON.parse(out).benchmarks) {
    if (b.aggregate_name !== 'median') continue;
    const name = b.name.includes('Title') ? 'title' : 'gameplay';
    times[name] = b.real_time * micro[b.time_unit];
  }
  return times;
}

async function browserFrames(browser, origin) {
  const page = await browser.newPage();
  try {
    const times = {};
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      const m = /^frame (\w+) ([\d.]+)$/.exec(message.text());
      if (m) times[m[1]] = Number(m[2]);
    });
    await page.goto(`${origin}/bench.html`, { waitUntil: 'load', timeout: 60000 });
    await h.waitFor('the bench page\'s figures', () => {
      h.check(errors.length === 0, `the bench page failed: ${errors.join('; ')}`);
      return times.title !== undefined && times.gameplay !== undefined;
    }, 120000, 200);
    return times;
  } finally {
    await page.close();
  }
}

// Notes, in the page's own time, when the game's canvas first shows a
// picture that is not black.
function watchFirstPicture() {
  window.firstPictureAt = new Promise((resolve) => {
    const probe = document.createElement('canvas');
    probe.width = 1;
    probe.height = 1;
    const pen = probe.getContext('2d', { willReadFrequently: true });
    const spots = [[320, 200], [100, 50], [600, 380], [20, 390]];
    const look = () => {
      const game = document.querySelector('canvas');
      if (game && game.width >= 640) {
        for (const [x, y] of spots) {
          pen.clearRect(0, 0, 1, 1);
          pen.drawImage(game, x, y, 1, 1, 0, 0, 1, 1);
          const [r, g, b] = pen.getImageData(0, 0, 1, 1).data;
          if (r + g + b > 0) {
            resolve(performance.now());
            return;
          }
        }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// From the start of navigation to the first title frame on the canvas, in
// a fresh profile each time, so that nothing is cached: a first visit.
async function loadToFirstFrame(browser, origin) {
  const times = [];
  for (let run = 0; run < LoadRuns; ++run) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport({ width: 800, height: 500 });
      await page.evaluateOnNewDocument(watchFirstPicture);
      // The second frame presented is the first title frame; there it stops.
      await page.goto(`${origin}/?seed=1&frames=2`, { waitUntil: 'domcontentloaded', timeout: 60000 });
      times.push(await page.evaluate(() => window.firstPictureAt));
    } finally {
      await context.close();
    }
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((cell, i) => String(cell).padEnd(widths[i])).join('  ').trimEnd())
    .join('\n');
}

async function main() {
  const [yuleBench, benchDir, site] = process.argv.slice(2);
  if (!yuleBench || !benchDir || !site) {
    console.error('usage: run.js <native yule_bench> <web bench folder> <site folder>');
    process.exit(2);
  }
  const native = nativeFrames(yuleBench);
  const benchServer = await h.startServer(benchDir);
  const siteServer = await h.startServer(site);
  let chromium;
  let web;
  let load;
  try {
    chromium = await h.launchBrowser();
    web = await browserFrames(chromium.browser, benchServer.origin);
    load = await loadToFirstFrame(chromium.browser, siteServer.origin);
  } finally {
    if (chromium) await chromium.close();
    await benchServer.stop();
    await siteServer.stop();
  }

  const met = (ok) => (ok ? 'met' : 'MISSED');
  const ratio = (name) => web[name] / native[name];
  const rows = [
    ['measure (medians of 5)', 'native', 'browser', 'ratio', 'goal', ''],
    ['heaviest title frame (us)', native.title.toFixed(0), web.title.toFixed(0),
     `${ratio('title').toFixed(2)}x`, 'within 2x', met(ratio('title') <= 2)],
    ['heaviest gameplay frame (us)', native.gameplay.toFixed(0), web.gameplay.toFixed(0),
     `${ratio('gameplay').toFixed(2)}x`, 'within 2x', met(ratio('gameplay') <= 2)],
    ['page load to first frame (ms)', '', load.toFixed(0), '', '< 1000',
     met(load < 1000)],
  ];
  console.log(table(rows));
  // The site's size is a check of its own: ctest -L web (web.site_size) prints and bounds it.
}

main().catch((error) => {
  console.error(error instanceof h.Failure ? `bench failed: ${error.message}` : error);
  process.exit(1);
});
