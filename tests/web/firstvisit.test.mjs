// A first visit: the loading screen is there before the program, its bar follows the downloads,
// the canvas never changes size, and the screen gives way to the splash's first frame; a visit
// that cannot start says why in words with a button that tries again; the driver's run called
// before the page is ready waits for it; the worker's install downloads nothing twice.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {startServer} from '../../scripts/serve-web.mjs';
import {PHONE, capture, check, checkEqual, distDir, run} from './harness.mjs';

// Layout shifts and the largest contentful paint, recorded from the page's start.
const watchPaints = () => {
  window.paintsSeen = {shift: 0, lcp: null};
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (!e.hadRecentInput) window.paintsSeen.shift += e.value;
  }).observe({type: 'layout-shift', buffered: true});
  new PerformanceObserver((list) => {
    const last = list.getEntries().pop();
    window.paintsSeen.lcp = last.element ? last.element.id || last.element.tagName : 'none';
  }).observe({type: 'largest-contentful-paint', buffered: true});
};

const screenOf = (page) => page.evaluate(() => {
  const shown = (id) => { const e = document.getElementById(id); return !!e && !e.hidden && e.getClientRects().length > 0; };
  return {loading: shown('loading'), failure: shown('load-failure') ? document.getElementById('load-failure').textContent : null,
          tryAgain: shown('try-again'), state: window.tallowbrine ? window.tallowbrine.state : 'no page script'};
});

// Holds one file back until released.
function gate(context, pattern) {
  let release;
  const opened = new Promise((resolve) => { release = resolve; });
  return context.route(pattern, async (route) => {
    await opened;
    await route.continue();
  }).then(() => release);
}

const FAILURES = [
  {name: 'offline', fault: (c) => c.route('**/tallowbrine.wasm', (r) => r.abort('internetdisconnected')),
   says: /could not be downloaded|offline/},
  {name: 'the asset pack fails', fault: (c) => c.route('**/tallowbrine.data', (r) => r.fulfill({status: 404, body: 'gone'})),
   says: /tallowbrine\.data came back with 404/},
  {name: 'the program\'s script fails', fault: (c) => c.route('**/tallowbrine.js', (r) => r.fulfill({status: 500, body: 'broken'})),
   says: /tallowbrine\.js did not arrive/},
  {name: 'no WebAssembly', fault: (c) => c.addInitScript(() => { delete window.WebAssembly; }), says: /no WebAssembly/},
  {name: 'a bad seed', query: '?seed=twelve', says: /bad seed/},
  {name: 'a damaged atlas', fault: (c) => c.route('**/tallowbrine.data', async (r) => {
     // The atlas's compressed pixels zeroed inside the pack, its size and every other file kept.
     const script = readFileSync(join(distDir, 'tallowbrine.js'), 'utf8');
     const start = Number(/"filename":"\/assets\/pListFiles\/game-assets-1\.png","start":(\d+)/.exec(script)[1]);
     const body = Buffer.from(await (await r.fetch()).body());
     body.fill(0, start + 200, start + 4000);
     await r.fulfill({status: 200, body, headers: {'content-type': 'application/octet-stream'}});
   }), says: /game-assets-1\.png is missing or damaged/},
];

run('first visit: loading screen, failures in words, run before ready, one download', async (s) => {
  s.expectErrors(/Failed to load resource/);
  // The damaged atlas's own lines.
  s.expectErrors(/\[(splash|texture|image)\]/);

  {
    const context = await s.context(PHONE);
    await context.addInitScript(watchPaints);
    const releaseProgram = await gate(context, '**/tallowbrine.wasm');
    const page = await context.newPage();
    await page.goto(s.base);
    const box = () => page.evaluate(() => JSON.stringify(document.getElementById('canvas').getBoundingClientRect()));
    const firstBox = await box();
    checkEqual(firstBox, JSON.stringify({x: 0, y: 0, width: 412, height: 915, top: 0, right: 412, bottom: 915, left: 0}),
               'the canvas has the frame\'s size from the first paint');
    await page.waitForFunction(() => document.getElementById('title').complete);
    // The asset pack comes in while the program is held back: the bar moves, short of its end.
    await page.waitForFunction(() => Number(document.getElementById('progress').getAttribute('aria-valuenow')) > 5, null, {timeout: 15000});
    const held = await screenOf(page);
    checkEqual(held, {loading: true, failure: null, tryAgain: false, state: 'loading'}, 'the loading screen while downloading');
    const valueHeld = Number(await page.getAttribute('#progress', 'aria-valuenow'));
    check(valueHeld < 50, `the bar stops where the downloads are (${valueHeld} %)`);
    await capture(page, 'phone-loading');
    releaseProgram();
    await page.waitForFunction(() => window.tallowbrine.state === 'running', null, {timeout: 30000});
    await page.waitForFunction(() => document.getElementById('loading').hidden, null, {timeout: 15000});
    // Hidden only once the frame callback has drawn a frame.
    const drawn = await page.evaluate(() => {
      for (let i = 0; i < Module._tallowbrine_frames_recorded(); ++i) if (Module._tallowbrine_frame_record(i, 2) === 1) return true;
      return false;
    });
    check(drawn, 'the loading screen gives way after a frame is drawn');
    checkEqual(await box(), firstBox, 'the canvas keeps its size');
    const paints = await page.evaluate(() => window.paintsSeen);
    checkEqual(paints, {shift: 0, lcp: 'title'}, 'no layout shift, and the title is the largest paint');
    await context.close();
  }

  for (const f of FAILURES) {
    const context = await s.context(PHONE);
    if (f.fault) await f.fault(context);
    const page = await context.newPage();
    await page.goto(s.base + (f.query || ''));
    await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'failed', null, {timeout: 30000});
    const seen = await screenOf(page);
    check(seen.loading && seen.tryAgain && f.says.test(seen.failure || ''), `${f.name}: said on screen, not ${JSON.stringify(seen)}`);
    if (f.name === 'the asset pack fails') {
      await capture(page, 'phone-load-failure');
      await context.unrouteAll();
      await page.click('#try-again');
      await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
    }
    await context.close();
  }

  {
    const context = await s.context(PHONE);
    const releaseProgram = await gate(context, '**/tallowbrine.wasm');
    const page = await context.newPage();
    await page.goto(`${s.base}?driver`);
    const result = page.evaluate(() => window.tallowbrine.run('set coins 5\nstore store.json\n'));
    checkEqual(await page.evaluate(() => window.tallowbrine.state), 'loading', 'run is called before the page is ready');
    releaseProgram();
    const done = await result;
    checkEqual([done.exitCode, JSON.parse(done.files['store.json']).coins], [0, 5], 'and it waits, then runs');
    await context.close();
  }

  // Its own server, to count what the first visit asks for.
  const server = await startServer(distDir, {port: 0});
  try {
    const context = await s.context(PHONE);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    check(await page.evaluate(async () => !!(await caches.match('tallowbrine.wasm')) && !!(await caches.match('tallowbrine.data'))),
          'the worker holds the program and the asset pack');
    const asked = (name) => server.stats.requests.filter((r) => r.url === `/${name}`).length;
    checkEqual(['tallowbrine.wasm', 'tallowbrine.data', 'tallowbrine.js', 'page.js'].map(asked), [1, 1, 1, 1],
               'the worker\'s install takes what the page fetched');
    await context.close();
  } finally {
    server.close();
  }
});
