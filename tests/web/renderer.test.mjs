// The page draws with our renderer on WebGL; a lost WebGL context comes back with the same
// picture and the game goes on; SDL's renderer (?renderer=sdl) draws the same scenes within a
// small tolerance, and so does SDL's software renderer in a browser without WebGL.
import {chromium} from 'playwright-core';
import {DRIVER_PHONE, Finger, byName, capture, centre, check, checkEqual, comparePictures as compare, describeDifference as describe, driverRun,
        openGame, run, waitForScene} from './harness.mjs';

const QUERY = '?seed=3&no-ads&mute';
// Per channel; the two renderers filter and blend soft edges a little differently.
const TOLERANCE = 24;
const MOST = 0.01;  // share of pixels allowed past the tolerance
// SDL's software renderer puts edges up to a pixel from where GL does: the native tests of the GL
// backend against it allow as much.
const SOFTWARE_MOST = 0.02;

// Waits until the game has shown no new picture for a while: what is on screen is the scene at rest.
async function atRest(page, frames = 30, timeout = 10000) {
  await page.waitForFunction((n) => {
    const t = window.tallowbrine;
    const recorded = t.framesRecorded();
    return recorded > n && t.frameCosts(recorded - n).every((f) => !f.presented);
  }, frames, {timeout, polling: 100});
}

async function picture(page) {
  return (await page.locator('#canvas').screenshot()).toString('base64');
}

// A profile whose tutorial is done, and its page on home at rest.
async function home(s, query, browserContext) {
  const context = browserContext || await s.context(DRIVER_PHONE);
  await driverRun(context, s.base, 'set tutorial_completed true\n');
  const lines = [];
  context.on('page', (p) => p.on('console', (m) => lines.push(m.text())));
  const page = await openGame(context, s.base, query);
  await waitForScene(page, 'HomeScene', 15000);
  await atRest(page);
  return {context, page, lines};
}

async function movesGame(page) {
  const finger = await Finger.on(page);
  await finger.tap(centre(byName(await page.evaluate(() => window.tallowbrine.dump()), 'moves')));
  await waitForScene(page, 'GameScene');
  await atRest(page);
}

run('renderer: WebGL, a lost context, SDL\'s renderer alike', async (s) => {
  const gl = await home(s, QUERY);
  checkEqual(await gl.page.evaluate(() => window.tallowbrine.renderer()), 'gles2', 'the page draws with our renderer');
  check(gl.lines.some((l) => l.includes('[render] drawing with OpenGL ES 2') && l.includes('WebGL 1')),
        'the log says once that OpenGL ES 2 on WebGL 1 draws');
  const homeBefore = await picture(gl.page);
  await capture(gl.page, 'renderer-1-home-webgl');

  // The browser takes the context away and gives it back empty.
  const lost = await gl.page.evaluate(async () => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('webgl');
    const ext = context.getExtension('WEBGL_lose_context');
    const event = (type) => new Promise((resolve) => canvas.addEventListener(type, (e) => resolve(e), {once: true}));
    const lostEvent = event('webglcontextlost');
    ext.loseContext();
    const e = await lostEvent;
    const framesWhileLost = window.tallowbrine.framesRecorded();
    await new Promise((resolve) => setTimeout(resolve, 500));
    window.tallowbrineRestored = event('webglcontextrestored').then(() => true);
    ext.restoreContext();
    return {prevented: e.defaultPrevented, lost: context.isContextLost(), framesGoOn: window.tallowbrine.framesRecorded() > framesWhileLost};
  });
  check(lost.prevented, 'the lost event is handled (preventDefault), so the browser gives the context back');
  check(lost.lost, 'the context was lost');
  check(lost.framesGoOn, 'the game runs its frames while the context is away');
  check(await gl.page.evaluate(() => Promise.race([window.tallowbrineRestored, new Promise((r) => setTimeout(() => r(false), 5000))])),
        'the context comes back');
  await atRest(gl.page);
  check(gl.lines.some((l) => l.includes('the GL context is back')), 'the log says the context is back');
  const homeAfter = await picture(gl.page);
  await capture(gl.page, 'renderer-2-home-webgl-restored');
  const restored = await compare(gl.context, homeBefore, homeAfter);
  check(restored.over8 === 0, `home after the context came back is the picture before: ${describe(restored)}`);

  // The game goes on drawing after the loss: a moves game, its board and pieces.
  await movesGame(gl.page);
  const playGl = await picture(gl.page);
  await capture(gl.page, 'renderer-3-moves-webgl');
  check((await compare(gl.context, homeAfter, playGl)).over24 > 0.05, 'the moves game is drawn, not the old home');

  // SDL's renderer in the page draws the same scenes.
  const sdl = await home(s, QUERY + '&renderer=sdl');
  checkEqual(await sdl.page.evaluate(() => window.tallowbrine.renderer()), 'sdl', '?renderer=sdl draws with SDL\'s renderer');
  check(sdl.lines.some((l) => l.includes('[render] drawing with SDL\'s')), 'the log says SDL\'s renderer draws');
  const homeSdl = await picture(sdl.page);
  await capture(sdl.page, 'renderer-4-home-sdl');
  await movesGame(sdl.page);
  const playSdl = await picture(sdl.page);
  await capture(sdl.page, 'renderer-5-moves-sdl');
  for (const [scene, a, b] of [['home', homeAfter, homeSdl], ['the moves game', playGl, playSdl]]) {
    const d = await compare(gl.context, a, b);
    console.log(`${scene}, WebGL against SDL's renderer: ${describe(d)}`);
    check(d.over24 <= MOST, `${scene} on WebGL and on SDL's renderer differ: ${describe(d)}`);
  }

  // No WebGL at all: SDL's software renderer draws on a 2D canvas.
  const noWebgl = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--disable-webgl']});
  try {
    const context = await noWebgl.newContext(DRIVER_PHONE);
    context.on('page', (page) => {
      page.on('pageerror', (e) => s.problems.push(`page error without WebGL: ${e.message}`));
      page.on('console', (m) => { if (m.type() === 'error') s.problems.push(`console error without WebGL: ${m.text()}`); });
    });
    const soft = await home(s, QUERY, context);
    checkEqual(await soft.page.evaluate(() => window.tallowbrine.renderer()), 'sdl', 'without WebGL SDL\'s renderer draws');
    check(soft.lines.some((l) => l.includes('[render] drawing with SDL\'s software renderer (no OpenGL ES 2 context')),
          'the log says why SDL\'s software renderer draws');
    const homeSoft = await picture(soft.page);
    await capture(soft.page, 'renderer-6-home-no-webgl');
    const d = await compare(gl.context, homeAfter, homeSoft);
    console.log(`home, WebGL against SDL's software renderer: ${describe(d)}`);
    check(d.over24 <= SOFTWARE_MOST, `home on WebGL and on SDL's software renderer differ: ${describe(d)}`);
  } finally {
    await noWebgl.close();
  }
});
