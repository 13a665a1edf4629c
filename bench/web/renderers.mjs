// Our renderer on WebGL beside SDL's renderer (?renderer=sdl) in the page, in headless Chromium at
// 360x640, device scale 2 (the 720x1280 frame of the window figures), on the benchmark's build of
// the page (the game plus the scenes of bench/web/PageBench.cpp). Each round runs both renderers,
// in alternating order. Prints figures; judges nothing.
//   cmake --build --preset web --target web_bench_dist      (and npm ci in tests/web)
//   node bench/web/renderers.mjs [ROUNDS]                   (default 3)
//
// Sprites: N turning, tinted sprites of the atlas, in a browser whose frame rate is not held to
// the display (--disable-frame-rate-limit --disable-gpu-vsync), so the time between frames is what
// a frame costs the whole pipe (our code, Chromium's GPU process, SwiftShader); beside it the frame
// callback's own cost. The game's figures run in a browser paced at 60 frames a second, as a
// phone's is: frame callback cost and pictures shown a second while nothing moves, and the worst
// frame (draw calls, cost) of a four-line clear placed by touch and of four-line clears started 5
// and 10 times a second. performance.now() in a page without cross-origin isolation counts in
// steps of 0.1 ms, so the callback figures below a millisecond are coarse; they time our code and
// the WebGL calls it makes, not the GPU process's work on them (the time between frames does).
import {loadavg} from 'node:os';
import {join} from 'node:path';
import {chromium} from '../../tests/web/node_modules/playwright-core/index.mjs';
import {startServer} from '../../scripts/serve-web.mjs';
import {DRIVER_PHONE, Finger, byName, byType, centre, driverRun, sourceDir, waitForScene} from '../../tests/web/harness.mjs';

const rounds = Number(process.argv[2] || 3);
const dist = process.env.TALLOWBRINE_WEB_BENCH_DIST || join(sourceDir, 'build/web/bench-dist');
const RENDERERS = ['gles', 'sdl'];
// [count, frame ("": the icon mix), frames timed]; 20,000 sprites are 80,000 vertices, past 16-bit indices.
const SPRITES = [[2000, '', 300], [2000, 'dot.png', 300], [200, '', 300], [200, 'dot.png', 300], [20000, '', 60]];

// One piece on the centre clears a row, a column and both diagonals (as bench/web/budgets.mjs).
const FOUR_LINE_BOARD = '{"cells":[[{"a":3,"c":0}],[{"a":0,"c":1}],[{"a":1,"c":3}],[{"a":2,"c":2}],[{"a":3,"c":0}],' +
  '[{"a":2,"c":2}],[{"a":1,"c":3}],[{"a":0,"c":1}],[{"a":3,"c":0}]],' +
  '"options":[[{"a":0,"c":1},{"a":1,"c":3},{"a":2,"c":2}],[{"a":0,"c":4}]]}';

const server = await startServer(dist, {port: 0});
const base = `http://127.0.0.1:${server.address().port}/`;
const launch = (args = []) => chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', ...args]});
const paced = await launch();
const uncapped = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);

const results = {};  // figure -> renderer -> [values]
function note(figure, renderer, value) {
  ((results[figure] ||= {})[renderer] ||= []).push(value);
}

const framesSince = (page, from) => page.evaluate((i) => window.tallowbrine.frameCosts(i), from);
const recorded = (page) => page.evaluate(() => window.tallowbrine.framesRecorded());
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);

async function open(browser, query) {
  const context = await browser.newContext(DRIVER_PHONE);
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') console.log(`  console error: ${m.text()}`); });
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(base + query);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state !== 'loading', null, {timeout: 30000});
  return {context, page};
}

// Frames over `ms` of the page left alone.
async function still(page, ms) {
  const from = await recorded(page);
  await page.waitForTimeout(ms);
  const frames = await framesSince(page, from);
  const span = (frames[frames.length - 1].at - frames[0].at) / 1000;
  return {cost: mean(frames.map((f) => f.ms)), presentsPerSecond: frames.filter((f) => f.presented).length / span};
}

function worst(frames) {
  return {draws: Math.max(...frames.map((f) => f.draws)), cost: Math.max(...frames.map((f) => f.ms)),
          meanCost: mean(frames.map((f) => f.ms))};
}

async function gameFigures(renderer) {
  const {page: game, context: gameContext} = await openWithBoard(renderer);
  await waitForScene(game, 'HomeScene', 15000);
  await game.waitForTimeout(1500);
  const home = await still(game, 3000);
  note('home at rest: frame callback, ms', renderer, home.cost);
  note('home at rest: pictures shown a second', renderer, home.presentsPerSecond);

  const finger = await Finger.on(game);
  await finger.tap(centre(byName(await game.evaluate(() => window.tallowbrine.dump()), 'infinite')));
  await waitForScene(game, 'GameScene');
  await game.waitForTimeout(2000);
  const play = await still(game, 3000);
  note('play scene at rest: frame callback, ms', renderer, play.cost);
  note('play scene at rest: pictures shown a second', renderer, play.presentsPerSecond);

  const dump = await game.evaluate(() => window.tallowbrine.dump());
  const piece = byType(dump, 'SticksGroup').find((g) => g.visible && g.children.filter((c) => c.type === 'Stick').length === 3);
  const cell = byType(dump, 'SticksCell')[4];
  await finger.drag(centre(piece), [centre(cell)[0], centre(cell)[1] - 150]);
  const dropped = await recorded(game);
  const released = await game.evaluate(() => performance.now());
  await game.waitForTimeout(2500);
  const clearFrames = await framesSince(game, dropped);
  const clear = worst(clearFrames);
  // The peak of the effects, as bench/web/budgets.mjs takes it.
  const peak = clearFrames.filter((f) => f.at >= released + 200 && f.at <= released + 500).map((f) => f.ms).sort((x, y) => x - y);
  const emptied = byType(await game.evaluate(() => window.tallowbrine.dump()), 'SticksCell')
    .every((c) => !(c.children || []).some((s) => s.type === 'Stick' && s.visible));
  if (!emptied) console.log(`  ${renderer}: the placement did not clear the board; its figures are of no clear`);
  note('four-line clear: draw calls at the worst frame', renderer, clear.draws);
  note('four-line clear: worst frame callback, ms', renderer, clear.cost);
  // The drop's own frame also places the piece, scores and saves the game.
  note('four-line clear: worst frame callback after the drop\'s frame, ms', renderer,
       Math.max(...clearFrames.filter((f) => f.at > released + 40).map((f) => f.ms)));
  note('four-line clear: median frame callback 0.2-0.5 s after the drop, ms', renderer, peak[Math.floor(peak.length / 2)]);
  note('four-line clear: mean frame callback over 2.5 s, ms', renderer, clear.meanCost);

  for (const perSecond of [5, 10]) {
    const from = await recorded(game);
    const started = await game.evaluate(async (n) => {
      let ok = 0;
      const timer = setInterval(() => { ok += Module._tallowbrine_bench_clear(); }, 1000 / n);
      await new Promise((r) => setTimeout(r, 2000));
      clearInterval(timer);
      await new Promise((r) => setTimeout(r, 500));
      return ok;
    }, perSecond);
    const w = worst(await framesSince(game, from));
    if (!started) console.log(`  ${renderer}: no clear started (not on the play scene?)`);
    note(`${perSecond} clears a second: draw calls at the worst frame`, renderer, w.draws);
    note(`${perSecond} clears a second: worst frame callback, ms`, renderer, w.cost);
    note(`${perSecond} clears a second: mean frame callback, ms`, renderer, w.meanCost);
    await game.waitForTimeout(2500);
  }
  await gameContext.close();
}

// A profile with the tutorial done and the four-line board saved, and the game opened in it.
async function openWithBoard(renderer) {
  const context = await paced.newContext(DRIVER_PHONE);
  await driverRun(context, base, `set tutorial_completed true\nset endless_progress ${JSON.stringify(FOUR_LINE_BOARD)}\n`);
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') console.log(`  console error: ${m.text()}`); });
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(`${base}?renderer=${renderer}&seed=3&no-ads&mute`);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
  return {context, page};
}

async function spriteFigures(renderer) {
  const {context, page} = await open(uncapped, `?renderer=${renderer}&no-ads&mute`);
  await page.waitForTimeout(2500);  // the atlas is in
  for (const [count, frame, timed] of SPRITES) {
    const name = `${count} sprites${frame ? `, ${frame}` : ''}`;
    const ok = await page.evaluate(([n, f]) => Module.ccall('tallowbrine_bench_sprites', 'number', ['number', 'string'], [n, f]), [count, frame]);
    if (!ok) {
      console.log(`  ${renderer}: no sprite scene of ${name}`);
      continue;
    }
    await page.waitForTimeout(1000);
    const from = await recorded(page);
    await page.waitForFunction((n) => window.tallowbrine.framesRecorded() >= n, from + timed, {timeout: 180000, polling: 200});
    const frames = (await framesSince(page, from)).slice(0, timed);
    note(`${name}: time between frames, ms`, renderer, (frames[frames.length - 1].at - frames[0].at) / (frames.length - 1));
    note(`${name}: frame callback, ms`, renderer, mean(frames.map((f) => f.ms)));
    note(`${name}: draw calls`, renderer, frames[frames.length - 1].draws);
  }
  await context.close();
}

const probe = await open(paced, '?no-ads&mute');
const gpu = await probe.page.evaluate(() => {
  const gl = document.createElement('canvas').getContext('webgl');
  const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  return gl ? `${gl.getParameter(gl.VERSION)}; ${info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)}` : 'no WebGL';
});
await probe.context.close();
console.log(`Chromium ${paced.version()}, ${gpu}; load average at start ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

for (let round = 1; round <= rounds; ++round) {
  const order = round % 2 ? RENDERERS : [...RENDERERS].reverse();
  for (const renderer of order) {
    await spriteFigures(renderer);
    await gameFigures(renderer);
  }
  console.log(`round ${round} done; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
}

const fmt = (v) => (Number.isInteger(v) ? String(v) : v.toFixed(2));
console.log(`\n| figure (${rounds} rounds: median, range) | ours on WebGL | SDL's renderer | ours / SDL |`);
console.log('|---|---|---|---|');
for (const [figure, by] of Object.entries(results)) {
  const cell = (xs) => {
    if (!xs) return {text: '—', median: NaN};
    const s = [...xs].sort((a, b) => a - b);
    const median = s[Math.floor(s.length / 2)];
    return {text: s.length > 1 ? `${fmt(median)} (${fmt(s[0])}–${fmt(s[s.length - 1])})` : fmt(median), median};
  };
  const a = cell(by.gles);
  const b = cell(by.sdl);
  const ratio = b.median > 0 ? (a.median / b.median).toFixed(2) : '—';
  console.log(`| ${figure} | ${a.text} | ${b.text} | ${ratio} |`);
}
console.log(`load average at the end ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

await paced.close();
await uncapped.close();
server.close();
