#!/usr/bin/env node
// Replays in a real browser, driven from outside:
//   1. a replay's link opens the page playing that game (the title says so),
//      and after it the page plays on;
//   2. with a best game kept, the page that has ended offers "Watch" and
//      "Copy link"; the link it gives plays, checked by the desktop's own
//      --check, the same game to the same score; "Watch" plays it.
//
//   replay_test.js <site folder> <desktop yuletrain> <replay folder>
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tools/browser/harness');
const { check } = h;

const MakersTitle = 'Yuletrain - (c) 2026 the Yuletrain makers';
const replayTitle = (score) => `Yuletrain - replay of a game of ${score} points`;

function linkText(bytes) {
  return zlib.deflateSync(bytes).toString('base64url');
}

// Asked again while a navigation replaces the page under the question.
async function titleBecomes(page, title, timeoutMs) {
  await h.waitFor(`the title "${title}"`,
                  async () => (await page.title().catch(() => null)) === title, timeoutMs);
}

async function linkPlaysTheGame(browser, origin, careless) {
  const page = await browser.newPage();
  try {
    await page.goto(`${origin}/#replay=${linkText(careless)}`, { waitUntil: 'load', timeout: 60000 });
    await titleBecomes(page, replayTitle(68), 30000);
    // 317 frames of play: then the player has the game back.
    await titleBecomes(page, MakersTitle, 60000);
    console.log('a link opens the page playing its game, and after it the page plays on');
  } finally {
    await page.close();
  }
}

async function bestGameIsOffered(browser, origin, yuletrain, presents) {
  const page = await browser.newPage();
  try {
    await page.goto(`${origin}/`, { waitUntil: 'load', timeout: 60000 });
    await page.evaluate((text) => localStorage.setItem('yuletrain.best-game', text),
                        presents.toString('base64'));
    await page.reload({ waitUntil: 'load', timeout: 60000 });
    await h.Canvas.find(page);
    const before = await page.evaluate(() => window.yuletrain.presented);
    await page.keyboard.down('Escape');
    await h.waitFor('frames with Escape held', async () =>
      page.evaluate((n) => window.yuletrain.presented >= n + 3, before), 20000);
    await page.keyboard.up('Escape');
    const copy = await h.waitFor('"Copy link"', async () => {
      const button = await page.$('button::-p-text(Copy link)');
      return button && await button.isVisible() ? button : null;
    }, 20000);
    await copy.click();
    const link = await h.waitFor('the link', async () =>
      page.evaluate(() => document.getElementById('link').value || null), 20000);
    check(link.startsWith(`${origin}/#replay=`), `the link is ${link}`);
    const said = childProcess.execFileSync(yuletrain, ['--check', link], {
      encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, timeout: 120000 });
    check(said.trim() === 'score 2220 frames 2640', `the desktop's check said: ${said}`);
    const watch = await page.$('button::-p-text(Watch)');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), watch.click()]);
    await titleBecomes(page, replayTitle(2220), 30000);
    console.log('the ended page offers the best game: its link plays it on the desktop to the ' +
                'same score, and "Watch" plays it');
  } finally {
    await page.close();
  }
}

async function main() {
  const [site, yuletrain, replays] = process.argv.slice(2);
  if (!site || !yuletrain || !replays) {
    console.error('usage: replay_test.js <site folder> <desktop yuletrain> <replay folder>');
    process.exit(2);
  }
  const careless = fs.readFileSync(path.join(replays, 'careless.ytrp'));
  const presents = fs.readFileSync(path.join(replays, 'presents.ytrp'));
  const server = await h.startServer(site);
  let chromium;
  try {
    chromium = await h.launchBrowser();
    await linkPlaysTheGame(chromium.browser, server.origin, careless);
    await bestGameIsOffered(chromium.browser, server.origin, yuletrain, presents);
  } finally {
    if (chromium) await chromium.close();
    await server.stop();
  }
  console.log('browser replays: passed');
}

main().catch((error) => {
  console.error(error instanceof h.Failure ? `FAILED: ${error.message}` : error);
  process.exit(1);
});
