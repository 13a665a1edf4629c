// The page's budgets, measured in headless Chromium on the phone profile against the served
// build (brotli, as a CDN serves it): a first and a later visit on the mobile audit profile (150 ms
// round trips, 1.6 Mbit/s down, 750 kbit/s up, the CPU slowed 4×), then unthrottled the
// first-visit transfer, what a later visit fetches, navigation to an interactive scene, and the
// frame callback's cost during a four-line clear. Prints figures; judges nothing.
//   node bench/web/budgets.mjs [ROUNDS]   (after cmake --build --preset web; npm ci in tests/web)
import {chromium} from '../../tests/web/node_modules/playwright-core/index.mjs';
import {startServer} from '../../scripts/serve-web.mjs';
import {Finger, PHONE, byName, byType, centre, distDir, driverRun, waitForScene} from '../../tests/web/harness.mjs';

// The benchmark's board: one piece on the centre clears a row, a column and both diagonals.
const FOUR_LINE_BOARD = '{"cells":[[{"a":3,"c":0}],[{"a":0,"c":1}],[{"a":1,"c":3}],[{"a":2,"c":2}],[{"a":3,"c":0}],' +
  '[{"a":2,"c":2}],[{"a":1,"c":3}],[{"a":0,"c":1}],[{"a":3,"c":0}]],' +
  '"options":[[{"a":0,"c":1},{"a":1,"c":3},{"a":2,"c":2}],[{"a":0,"c":4}]]}';

const server = await startServer(distDir, {port: 0});
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
const context = await browser.newContext(PHONE);
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---- the mobile audit profile ----
const AUDIT_NETWORK = {offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750};

// One visit on the profile: when the loading screen first painted, when the scene took touches
// (running, the loading screen gone), and what the server sent meanwhile, the worker's install
// included (it is given time to finish).
async function auditVisit(auditContext, scene) {
  server.stats.bytes = 0;
  server.stats.requests = [];
  const page = await auditContext.newPage();
  const cdp = await auditContext.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', AUDIT_NETWORK);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  await page.goto(base);
  await page.waitForFunction((s) => window.tallowbrine && window.tallowbrine.state === 'running' &&
                             (document.getElementById('loading') || {hidden: true}).hidden && window.tallowbrine.dump().scene === s,
                             scene, {polling: 100, timeout: 120000});
  const figures = await page.evaluate(() => ({
    now: performance.now(),
    // NaN where nothing contentful was painted (a blank page).
    firstPaint: (performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint') || {startTime: NaN}).startTime,
    steps: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('tallowbrine:'))
      .map((m) => `${m.name.slice(12)} ${m.startTime.toFixed(0)}`).join(', '),
  }));
  // Whatever the first visit's worker still fetches counts too.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(1000);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  await page.close();
  return {paint: figures.firstPaint, touches: figures.now, steps: figures.steps, bytes: server.stats.bytes, requests: server.stats.requests.length,
          list: server.stats.requests};
}

const rounds = Number(process.argv[2] || 3);
const audits = {first: [], later: []};
for (let i = 0; i < rounds; ++i) {
  const auditContext = await browser.newContext(PHONE);
  audits.first.push(await auditVisit(auditContext, 'TutorialScene'));
  audits.later.push(await auditVisit(auditContext, 'TutorialScene'));
  await auditContext.close();
}
for (const [name, visits] of Object.entries(audits)) {
  console.log(`mobile audit profile, ${name} visit (${visits.length} rounds, median): loading screen painted at ` +
              `${median(visits.map((v) => v.paint)).toFixed(0)} ms, the tutorial takes touches at ` +
              `${median(visits.map((v) => v.touches)).toFixed(0)} ms; ${kb(median(visits.map((v) => v.bytes)))} over ` +
              `${median(visits.map((v) => v.requests))} requests ` +
              `(each round: ${visits.map((v) => `${v.paint.toFixed(0)}/${v.touches.toFixed(0)} ms ${kb(v.bytes)}`).join(', ')})`);
}
for (const [name, visits] of Object.entries(audits)) {
  for (const v of visits) console.log(`  ${name} visit's start-up (ms): ${v.steps}`);
}
for (const r of audits.first[0].list) console.log(`  first visit: ${r.status} ${r.url} ${kb(r.bytes)}`);
for (const r of audits.later[0].list) console.log(`  later visit: ${r.status} ${r.url} ${kb(r.bytes)}`);

async function navigateTo(scene) {
  const page = await context.newPage();
  const start = Date.now();
  await page.goto(base);
  await page.waitForFunction((s) => window.tallowbrine && window.tallowbrine.state === 'running' &&
                             window.tallowbrine.dump().scene === s, scene, {polling: 'raf', timeout: 30000});
  const sinceNavigation = await page.evaluate(() => performance.now());
  return {page, ms: sinceNavigation, wallMs: Date.now() - start};
}

// First visit: everything the page fetches, the worker's copy of the build included.
server.stats.bytes = 0;
server.stats.requests = [];
let visit = await navigateTo('TutorialScene');
await visit.page.evaluate(() => navigator.serviceWorker.ready);
await visit.page.waitForTimeout(3000);
const first = {...server.stats};
console.log(`first visit, unthrottled: ${kb(first.bytes)} over ${first.requests.length} requests (brotli where it compresses); ` +
            `navigation to the interactive tutorial ${visit.ms.toFixed(0)} ms`);
for (const r of first.requests) console.log(`  ${r.status} ${r.url} ${kb(r.bytes)}`);
await visit.page.close();

await driverRun(context, base, `set tutorial_completed true\nset endless_progress ${JSON.stringify(FOUR_LINE_BOARD)}\n`);
server.stats.bytes = 0;
server.stats.requests = [];
const timings = [];
for (let i = 0; i < 5; ++i) {
  visit = await navigateTo('HomeScene');
  timings.push(visit.ms);
  if (i < 4) await visit.page.close();
}
timings.sort((a, b) => a - b);
console.log(`later visits: navigation to the interactive home ${timings.map((t) => t.toFixed(0)).join(', ')} ms ` +
            `(median ${timings[2].toFixed(0)}); fetched from the network: ${server.stats.requests.map((r) => r.url).join(', ') || 'nothing'}`);

// The four-line clear in the real page (WebGL), frames timed inside the frame callback.
const page = visit.page;
const finger = await Finger.on(page);
await finger.tap(centre(byName(await page.evaluate(() => window.tallowbrine.dump()), 'infinite')));
await waitForScene(page, 'GameScene');
await page.waitForTimeout(1500);
const dump = await page.evaluate(() => window.tallowbrine.dump());
const piece = byType(dump, 'SticksGroup').find((g) => g.visible && g.children.filter((c) => c.type === 'Stick').length === 3);
const cell = byType(dump, 'SticksCell')[4];
const idle = await page.evaluate(() => window.tallowbrine.frameCosts(Math.max(0, window.tallowbrine.framesRecorded() - 60)));
await finger.drag(centre(piece), [centre(cell)[0], centre(cell)[1] - 150]);
const released = await page.evaluate(() => performance.now());
await page.waitForTimeout(1200);
const after = await page.evaluate(() => window.tallowbrine.frameCosts(Math.max(0, window.tallowbrine.framesRecorded() - 120)));
const peak = after.filter((f) => f.at >= released + 200 && f.at <= released + 500).map((f) => f.ms);
const cleared = byType(await page.evaluate(() => window.tallowbrine.dump()), 'SticksCell')
  .every((c) => !(c.children || []).some((s) => s.type === 'Stick' && s.visible));
const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? `median ${s[Math.floor(s.length / 2)].toFixed(2)} ms, max ${s[s.length - 1].toFixed(2)} ms over ${s.length} frames` : 'no frames';
};
console.log(`four-line clear (board emptied: ${cleared}): frame callback ${stat(peak)} 0.2-0.5 s after the drop; ` +
            `median ${(100 * [...peak].sort((a, b) => a - b)[Math.floor(peak.length / 2)] / 16.7).toFixed(1)} % of a 16.7 ms frame; at rest ${stat(idle.map((f) => f.ms))}`);

await browser.close();
server.close();
