#!/usr/bin/env node
// What a second of the carol costs: the same program native, compiled by the
// web build and run under Node.js, and in headless Chromium's page. The
// three take turns, Rounds times each, so that a machine busy with other
// work weighs on all alike; each round gives the median of nine runs, and
// the table the median of the rounds. Node's figures are processor time, as
// the native ones; a page can tell only wall time, so Chromium's row is wall
// time beside native wall time.
//
//   ninja run_soundtrack_bench    (in a native build), or
//   soundtrack.js <native soundtrack_bench> <web bench folder>
'use strict';

const childProcess = require('node:child_process');
const path = require('node:path');
const h = require('../../tools/browser/harness');

const Rounds = 3;

function parse(text, into) {
  for (const line of text.split('\n')) {
    const m = /^cost (\w+) ([\d.]+) ([\d.]+)$/.exec(line.trim());
    if (!m) continue;
    (into[m[1]] ??= { processor: [], wall: [] }).processor.push(Number(m[2]));
    into[m[1]].wall.push(Number(m[3]));
  }
}

function run(program, args) {
  return childProcess.execFileSync(program, args,
    { encoding: 'utf8', timeout: 300000, stdio: ['ignore', 'pipe', 'inherit'] });
}

// One run of the bench page, its figures added to `into`.
async function inChromium(browser, origin, into) {
  const page = await browser.newPage();
  try {
    const errors = [];
    let lines = '';
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { lines += `${message.text()}\n`; });
    await page.goto(`${origin}/soundtrack.html`, { waitUntil: 'load', timeout: 60000 });
    await h.waitFor('the bench page\'s figures', () => {
      h.check(errors.length === 0, `the bench page failed: ${errors.join('; ')}`);
      return /^cost mix /m.test(lines);
    }, 180000, 200);
    parse(lines, into);
  } finally {
    await page.close();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((cell, i) => String(cell).padEnd(widths[i])).join('  ').trimEnd())
    .join('\n');
}

async function main() {
  const [nativeBench, benchDir] = process.argv.slice(2);
  if (!nativeBench || !benchDir) {
    console.error('usage: soundtrack.js <native soundtrack_bench> <web bench folder>');
    process.exit(2);
  }
  const native = {};
  const node = {};
  const page = {};
  const server = await h.startServer(benchDir);
  let chromium;
  try {
    chromium = await h.launchBrowser();
    for (let round = 0; round < Rounds; ++round) {
      parse(run(nativeBench, []), native);
      // emscripten's loader would fetch the .wasm through Node's own fetch, which takes no path.
      parse(run(process.execPath, ['--no-experimental-fetch', path.join(benchDir, 'soundtrack_web.js')]), node);
      await inChromium(chromium.browser, server.origin, page);
    }
  } finally {
    if (chromium) await chromium.close();
    await server.stop();
  }
  for (const [name, figures] of [['native', native], ['Node', node], ['Chromium', page]])
    h.check(figures.ours && figures.mix, `no figures from ${name}`);

  const us = (v) => median(v).toFixed(0);
  const ratio = (a, b) => median(a) / median(b);
  const goal = (r) => (r <= 2 ? 'met' : 'MISSED');
  const rows = [['a second of the carol (us)', 'processor', 'wall', 'x native', 'goal']];
  for (const name of ['libxmp', 'libopenmpt', 'ours', 'mix']) {
    if (native[name]) rows.push([`native, ${name}`, us(native[name].processor), us(native[name].wall), '', '']);
  }
  for (const name of ['ours', 'mix']) {
    const r = ratio(node[name].processor, native[name].processor);
    rows.push([`WebAssembly under Node, ${name}`, us(node[name].processor), us(node[name].wall),
               `${r.toFixed(2)}x`, `within 2x: ${goal(r)}`]);
  }
  for (const name of ['ours', 'mix']) {
    const r = ratio(page[name].wall, native[name].wall);
    rows.push([`WebAssembly in Chromium, ${name}`, '', us(page[name].wall),
               `${r.toFixed(2)}x (wall)`, `within 2x: ${goal(r)}`]);
  }
  console.log(table(rows));
  console.log(`ours: the player alone; mix: the player through the game's mixer and limiter. ` +
              `Medians of ${Rounds} rounds, native, Node and Chromium taking turns.`);
}

main().catch((error) => {
  console.error(error instanceof h.Failure ? `bench failed: ${error.message}` : error);
  process.exit(1);
});
