#!/usr/bin/env node
// Replays in a real browser, driven from outside:
//   1. a replay's link opens the page playing that game (the title says so),
//      and after it the page plays on;
//   2. with a best game kept, the page that has ended offers "Watch" and
//      "Copy link"; the link it gives plays, checked by the desktop's own
//      --check, the same game to the same score, and is confirmed without a
//      button moving; the system's share sheet is offered the same link;
//      "Watch" plays it;
//   3. links that hold no game (text, a replay with one byte changed, a
//      damaged stream, one that unpacks past the largest replay) say so on
//      the page and offer to play, and a damaged best game is not offered.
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

// The page with `bytes` kept as the best game, ended by Escape.
async function endWithBestGame(page, origin, bytes) {
  await page.goto(`${origin}/`, { waitUntil: 'load', timeout: 60000 });
  await page.evaluate((text) => localStorage.setItem('yuletrain.best-game', text),
                      bytes.toString('base64'));
  await page.reload({ waitUntil: 'load', timeout: 60000 });
  await h.Canvas.find(page);
  const before = await page.evaluate(() => window.yuletrain.presented);
  await page.keyboard.down('Escape');
  await h.waitFor('frames with Escape held', async () =>
    page.evaluate((n) => window.yuletrain.presented >= n + 3, before), 20000);
  await page.keyboard.up('Escape');
}

async function bestGameIsOffered(browser, origin, yuletrain, presents) {
  const page = await browser.newPage();
  try {
    // A system share sheet, as a phone's browser has one.
    await page.evaluateOnNewDocument(() => {
      navigator.share = async (data) => { window.shared = data; };
    });
    await endWithBestGame(page, origin, presents);
    const copy = await h.waitFor('"Copy link"', async () => {
      const button = await page.$('button::-p-text(Copy link)');
      return button && await button.isVisible() ? button : null;
    }, 20000);
    const boxes = () => page.$$eval('#ended button', (all) => JSON.stringify(
      all.map((b) => b.getBoundingClientRect()).map((r) => [r.x, r.y, r.width, r.height])));
    const before = await boxes();
    await copy.click();
    const link = await h.waitFor('the link', async () =>
      page.evaluate(() => document.getElementById('link').value || null), 20000);
    check(link.startsWith(`${origin}/#replay=`), `the link is ${link}`);
    const confirmed = await h.waitFor('the word that the link is copied', async () =>
      page.evaluate(() => document.getElementById('copied').textContent || null), 20000);
    check(await boxes() === before, `the buttons moved when the link came: ${before}, ${await boxes()}`);
    await page.click('#share');
    const shared = await h.waitFor('the share sheet', () => page.evaluate(() => window.shared), 20000);
    check(shared.url === link, `the share sheet was given ${JSON.stringify(shared)}`);
    const said = childProcess.execFileSync(yuletrain, ['--check', link], {
      encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, timeout: 120000 });
    check(said.trim() === 'score 2220 frames 2640', `the desktop's check said: ${said}`);
    const watch = await page.$('button::-p-text(Watch)');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), watch.click()]);
    await titleBecomes(page, replayTitle(2220), 30000);
    console.log(`the ended page offers the best game: its link ("${confirmed}", no button moved, also to the share sheet) ` +
                'plays it on the desktop to the same score, and "Watch" plays it');
  } finally {
    await page.close();
  }
}

const Refusal = 'This link does not hold a Yuletrain game.';

// What the page says of each link that holds no game, and that "Play" then
// plays; the game never starts on one.
async function badLinksSayWhy(browser, origin, careless) {
  const flipped = Buffer.from(careless);
  flipped[flipped.length >> 1] ^= 0x40;
  const packed = zlib.deflateSync(careless);
  packed[packed.length >> 1] ^= 0x40;
  const cases = [
    { what: 'deflated text', text: linkText(Buffer.from('Merry Christmas to all, and to all a good night')),
      says: 'not a replay' },
    { what: 'a replay with one byte changed', text: linkText(flipped), says: 'not a replay' },
    { what: 'a damaged stream', text: packed.toString('base64url'), says: 'damaged' },
    // Twice the largest replay, in zeros: 130 kB of link.
    { what: 'a link past the largest replay', text: linkText(Buffer.alloc(128 << 20)), says: '64 MiB' },
  ];
  const page = await browser.newPage();
  try {
    for (const c of cases) {
      // A new fragment alone would not load the page again.
      await page.goto('about:blank');
      await page.goto(`${origin}/#replay=${c.text}`, { waitUntil: 'load', timeout: 60000 });
      const said = await h.waitFor(`a word on ${c.what}`, async () => {
        const text = await page.evaluate(() => document.body.innerText);
        return text.includes(Refusal) ? text : null;
      }, 30000);
      check(said.includes(c.says), `${c.what}: the page says ${JSON.stringify(said)}`);
      check(!said.includes('Loading'), `${c.what}: still "Loading" beside the refusal`);
      const focused = await page.evaluate(() => document.activeElement.textContent);
      check(focused === 'Play', `${c.what}: "${focused}" is focused, not "Play"`);
      console.log(`${c.what}: "${said.trim().replace(/\s+/g, ' ')}"`);
    }
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }),
                       page.keyboard.press('Enter')]);
    await h.Canvas.find(page);
    await titleBecomes(page, MakersTitle, 30000);
    console.log('"Play" plays a game of one\'s own');
  } finally {
    await page.close();
  }
}

// A kept best game with one byte changed is said to be damaged, not offered.
async function damagedBestIsNotOffered(browser, origin, presents) {
  const damaged = Buffer.from(presents);
  damaged[100] ^= 1;
  const page = await browser.newPage();
  try {
    await endWithBestGame(page, origin, damaged);
    await h.waitFor('the word on the damaged best game', async () =>
      (await page.evaluate(() => document.body.innerText)).includes('replay is damaged'), 20000);
    const offered = await page.$$eval('#best-game button', (all) => all.filter((b) => b.offsetParent).length);
    check(offered === 0, `${offered} buttons offer the damaged best game`);
    console.log('a damaged best game is said to be damaged, and neither watched nor sent');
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
    await badLinksSayWhy(chromium.browser, server.origin, careless);
    await damagedBestIsNotOffered(chromium.browser, server.origin, presents);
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
