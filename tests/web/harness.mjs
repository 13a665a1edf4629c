// What every browser test shares: the served build, a browser engine (Debian's Chromium through
// playwright-core unless a test says it runs in every engine, see engines.mjs), the phone and
// tablet profiles, real touches or a real pointer, and a watch that fails the test on any page
// error or console error.
import {cpSync, mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {startServer} from '../../scripts/serve-web.mjs';
import {ENGINES, EVERY_ENGINE, Failure, addWatch, startDisplay, within} from './engines.mjs';

export {EVERY_ENGINE, Failure};

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '../..');
export const distDir = process.env.TALLOWBRINE_WEB_DIST || join(sourceDir, 'build/web/dist');
export const capturesDir = process.env.TALLOWBRINE_WEB_CAPTURES || join(sourceDir, 'build/web/captures');
// Each engine's run of a test file ends by then, cleaned up, passed or not.
const TEST_SECONDS = Number(process.env.TALLOWBRINE_WEB_TEST_SECONDS || 480);

export const PHONE = {viewport: {width: 412, height: 915}, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};
export const TABLET = {viewport: {width: 768, height: 1024}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
export const TALL_TABLET = {viewport: {width: 800, height: 1280}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
// 360x640 at scale 2 is the desktop's 720x1280 frame.
export const DRIVER_PHONE = {viewport: {width: 360, height: 640}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

export function check(condition, message) {
  if (!condition) throw new Failure(message);
}

export function checkEqual(actual, expected, message) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Failure(`${message}: got ${a}, expected ${e}`);
}

/// Runs body(session) against a served build in a browser and reports; `engines` names where the
/// test holds (default Chromium alone). `--engine=NAME` picks one of them, otherwise each runs
/// in turn. `session.expectErrors(pattern)` lets through console errors the test itself
/// provokes; `session.context(profile)` is a fresh browser profile (its own IndexedDB, service
/// worker and cache) shaped as near the profile as the engine allows (`window.tallowbrine.frame`
/// says what it got).
export async function run(name, body, {engines = ['chromium']} = {}) {
  const asked = process.argv.slice(2).find((a) => a.startsWith('--engine='))?.slice('--engine='.length);
  if (asked && !engines.includes(asked)) {
    console.log(`FAIL ${name}: runs in ${engines.join(', ')}, not in '${asked}'`);
    process.exit(2);
  }
  let failed = false;
  for (const engine of asked ? [asked] : engines) {
    if (!await runIn(ENGINES[engine], name, body)) failed = true;
  }
  process.exit(failed ? 1 : 0);
}

async function runIn(engine, name, body) {
  const problems = [];
  const expected = [];
  const report = (kind, text) => {
    if (kind === 'console error' && expected.some((p) => p.test(text))) return;
    problems.push(`${kind}: ${text}`);
  };
  // Whatever was started, so a failure anywhere (even while starting) still stops it all; what a
  // body that ran out of time starts later ends with the process.
  const started = {};
  process.once('exit', () => {
    started.browser?.kill?.();
    started.display?.kill();
  });
  let passed = false;
  try {
    await within(TEST_SECONDS * 1000, (async () => {
      let root = distDir;
      if (engine.watchesInPage) {
        started.copy = root = mkdtempSync(join(tmpdir(), `tallowbrine-${engine.name}-`));
        cpSync(distDir, root, {recursive: true});
        addWatch(root);
      }
      started.server = await startServer(root, {port: 0});
      if (engine.needsDisplay) started.display = await startDisplay();
      started.browser = await engine.launch({report, display: started.display?.display});
      const session = {
        base: `http://127.0.0.1:${started.server.address().port}/`,
        engine: engine.name,
        browser: started.browser.playwright,
        problems,
        expectErrors(pattern) {
          expected.push(pattern);
        },
        context: (profile = PHONE) => started.browser.context(profile),
        // A copy of the build to serve from a test's own server, watched as the session's is.
        copyDist(dir) {
          cpSync(distDir, dir, {recursive: true});
          if (engine.watchesInPage) addWatch(dir);
        },
      };
      await body(session);
      // What a WebKit page kept since its last navigation is read when its browser closes.
      await started.browser.close();
      started.browser.closed = true;
      if (engine.quietFailedLoads) {
        for (const r of started.server.stats.requests) if (r.status >= 400) report('console error', `failed to load ${r.url}: ${r.status}`);
      }
      if (problems.length) throw new Failure('page or console errors:\n  ' + problems.join('\n  '));
    })(), `timed out after ${TEST_SECONDS} s`);
    passed = true;
    console.log(`PASS ${name} [${engine.name}]`);
  } catch (e) {
    console.log(`FAIL ${name} [${engine.name}]: ${e instanceof Failure ? e.message : e.stack || e}`);
  } finally {
    if (started.browser && !started.browser.closed) {
      await within(30000, started.browser.close(), 'the browser did not close').catch((e) => console.log(`  ${e.message}`));
    }
    started.browser?.kill?.();
    await started.display?.stop();
    started.server?.close();
    if (started.copy) rmSync(started.copy, {recursive: true, force: true});
  }
  return passed;
}

/// Opens the page and waits until the program has started (or shown a notice).
export async function openGame(context, base, query = '') {
  const page = await context.newPage();
  await page.goto(base + query);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state !== 'loading', null, {timeout: 30000});
  return page;
}

/// Design units (800 wide, y up from the bottom) to the page's CSS pixels on the canvas.
export async function designToPage(page, point) {
  return page.evaluate(([x, y]) => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const f = window.tallowbrine.frame;
    const pixelsPerUnit = f.width / 800;
    return {x: box.left + x * pixelsPerUnit * (box.width / f.width),
            y: box.top + (f.height - y * pixelsPerUnit) * (box.height / f.height)};
  }, [point[0], point[1]]);
}

/// Real input: touches through the DevTools protocol in Chromium, the engine's own pointer
/// elsewhere (a page of engines.mjs has `pointer`). A finger down, straight moves a frame apart, up.
export class Finger {
  constructor(page, press) {
    this.page = page;
    this.press = press;  // (phase 'down' | 'move' | 'up', point in CSS pixels)
  }

  static async on(page) {
    if (page.pointer) return new Finger(page, (phase, p) => page.pointer(phase, p));
    const cdp = await page.context().newCDPSession(page);
    const types = {down: 'touchStart', move: 'touchMove', up: 'touchEnd'};
    const finger = new Finger(page, (phase, p) =>
      cdp.send('Input.dispatchTouchEvent', {type: types[phase], touchPoints: phase === 'up' ? [] : [{x: p.x, y: p.y, id: 1}]}));
    // Its session, for a test that must look at the page without a user activation.
    finger.cdp = cdp;
    return finger;
  }

  async drag(from, to, seconds = 0.4) {
    const a = await designToPage(this.page, from);
    const b = await designToPage(this.page, to);
    await this.press('down', a);
    const steps = Math.max(1, Math.round(seconds * 60));
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await this.press('move', {x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t});
      await this.page.waitForTimeout(16);
    }
    await this.press('up', b);
  }

  async tap(at) {
    const p = await designToPage(this.page, at);
    await this.press('down', p);
    await this.page.waitForTimeout(50);
    await this.press('up', p);
  }
}

/// Runs a script through the page's driver (a page opened with ?driver in `context`).
/// The result carries the page's `frame` too.
export async function driverRun(context, base, script, query = '') {
  const page = await context.newPage();
  await page.goto(`${base}?driver${query}`);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  const result = await page.evaluate((s) => window.tallowbrine.run(s), script);
  const frame = await page.evaluate(() => window.tallowbrine.frame);
  await page.close();
  return {...result, frame};
}

/// The node tree of a driver dump, flattened.
export function nodes(dump) {
  const out = [];
  const walk = (n) => {
    out.push(n);
    for (const c of n.children || []) walk(c);
  };
  if (dump.root) walk(dump.root);
  if (dump.overlay) walk(dump.overlay);
  return out;
}

export function centre(node) {
  const [x, y, w, h] = node.bbox;
  return [x + w / 2, y + h / 2];
}

export async function capture(page, name) {
  mkdirSync(capturesDir, {recursive: true});
  await page.screenshot({path: join(capturesDir, `${name}.png`)});
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the game as a player sees it ----
export const RIDE = 150;  // a lifted piece rides this far above the finger

export async function waitForScene(page, scene, timeout = 10000) {
  await page.waitForFunction((s) => window.tallowbrine.dump().scene === s, scene, {timeout});
}

export const byName = (dump, name) => nodes(dump).find((n) => n.name === name && n.visible);
export const byType = (dump, type) => nodes(dump).filter((n) => n.type === type);

export async function playTutorial(page, finger) {
  await waitForScene(page, 'TutorialScene', 15000);
  await page.waitForTimeout(1200);
  const dump = await page.evaluate(() => window.tallowbrine.dump());
  const cells = byType(dump, 'SticksCell');
  check(cells.length === 9, `the tutorial shows nine cells, not ${cells.length}`);
  const option = byName(dump, 'option');
  check(option, 'the tutorial offers a piece');
  const below = (cell) => [centre(cell)[0], centre(cell)[1] - RIDE];
  await finger.drag(centre(option), below(cells[4]));
  await page.waitForTimeout(2500);
  await finger.drag(centre(option), below(cells[0]));
  await page.waitForTimeout(800);
  await finger.tap(centre(cells[8]));
  await waitForScene(page, 'HomeScene', 10000);
}

/// A first visit's way into a moves game: the tutorial, then Moves from home and `pieces` pieces
/// placed; the game goes on.
export async function startMovesGame(page, finger, pieces) {
  await playTutorial(page, finger);
  await page.waitForTimeout(800);
  await finger.tap(centre(byName(await page.evaluate(() => window.tallowbrine.dump()), 'moves')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  for (let i = 0; i < pieces; ++i) await placeAPiece(page, finger);
}

/// Leaves the running game through the leave popup, back at home.
export async function leaveGame(page, finger) {
  const dump = () => page.evaluate(() => window.tallowbrine.dump());
  await finger.tap(centre(byName(await dump(), 'back')));
  await page.waitForTimeout(900);
  await finger.tap(centre(byName(await dump(), 'yes')));
  await waitForScene(page, 'HomeScene');
}

// Tries the first offered piece on each cell until the board takes it (its sticks change).
export async function placeAPiece(page, finger) {
  const sticksOnBoard = async () => JSON.stringify(byType(await page.evaluate(() => window.tallowbrine.dump()), 'SticksCell')
    .map((c) => JSON.stringify(c.children || []).match(/"type":"Stick"/g)?.length || 0));
  const before = await sticksOnBoard();
  const dump = await page.evaluate(() => window.tallowbrine.dump());
  const pieces = byType(dump, 'SticksGroup').filter((g) => g.visible);
  check(pieces.length > 0, 'the game offers pieces');
  const piece = pieces[0];
  for (const cell of byType(dump, 'SticksCell')) {
    const [x, y] = centre(cell);
    await finger.drag(centre(piece), [x, y - RIDE]);
    await page.waitForTimeout(900);
    if (await sticksOnBoard() !== before) return;
  }
  throw new Failure('no cell took the piece');
}

/// Every console message of the context's pages from now on, as {type, text}.
export function consoleOf(context) {
  const messages = [];
  context.on('page', (page) => page.on('console', (m) => messages.push({type: m.type(), text: m.text()})));
  return messages;
}

/// The names in the page's data folder.
export const dataFiles = (page) => page.evaluate(() => FS.readdir('/data').filter((n) => n !== '.' && n !== '..'));

/// Two base64 PNGs compared in a page of its own, decoded by the browser: the largest channel
/// difference and the shares of pixels past 0, 8 and 24.
export async function comparePictures(context, a, b) {
  const page = await context.newPage();
  const result = await page.evaluate(async ([a, b]) => {
    const read = async (png) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await read(a), await read(b)];
    if (x.width !== y.width || x.height !== y.height) return {size: `${x.width}x${x.height} against ${y.width}x${y.height}`};
    let largest = 0;
    const over = {};
    for (let i = 0; i < x.data.length; i += 4) {
      const d = Math.max(Math.abs(x.data[i] - y.data[i]), Math.abs(x.data[i + 1] - y.data[i + 1]), Math.abs(x.data[i + 2] - y.data[i + 2]));
      largest = Math.max(largest, d);
      for (const limit of [0, 8, 24]) if (d > limit) over[limit] = (over[limit] || 0) + 1;
    }
    const pixels = x.width * x.height;
    return {largest, over0: (over[0] || 0) / pixels, over8: (over[8] || 0) / pixels, over24: (over[24] || 0) / pixels};
  }, [a, b]);
  await page.close();
  if (result.size) throw new Failure(`the pictures differ in size: ${result.size}`);
  return result;
}

export const describeDifference = (d) => `largest channel difference ${d.largest}; pixels past 0: ${(100 * d.over0).toFixed(2)} %, ` +
  `past 8: ${(100 * d.over8).toFixed(2)} %, past 24: ${(100 * d.over24).toFixed(2)} %`;
