// Sound from the first tap: with an audio context that starts suspended and resumes only inside a
// user activation (as phones' browsers allow), one real tap on a button starts the sound and the
// button's sound comes out. A touchstart is no activation: resuming there alone leaves it silent.
import {Finger, PHONE, byName, centre, check, checkEqual, driverRun, openGame, run, sleep, waitForScene} from './harness.mjs';

// Installed before the page's script: the browser's rule, enforced, and a listen on the output.
const STRICT_AUDIO = () => {
  const Real = window.AudioContext;
  delete window.webkitAudioContext;
  window.audioSeen = {resumes: [], loudFrames: 0};
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() {
      const allowed = navigator.userActivation.isActive;
      window.audioSeen.resumes.push(allowed);
      return allowed ? super.resume() : Promise.resolve();
    }
    createScriptProcessor(...args) {
      const node = super.createScriptProcessor(...args);
      let handler = null;
      Object.defineProperty(node, 'onaudioprocess', {get: () => handler, set: (f) => { handler = f; }});
      node.addEventListener('audioprocess', (e) => {
        if (handler) handler.call(node, e);
        const samples = e.outputBuffer.getChannelData(0);
        if (samples.some((v) => Math.abs(v) > 1e-4)) window.audioSeen.loudFrames += 1;
      });
      return node;
    }
  };
};

// Playwright's own evaluations count as a user activation for the next five seconds: the page is
// looked at through the protocol without one, and left alone long enough before the tap.
const ACTIVATION_LIFETIME_MS = 5500;
async function look(cdp, expression) {
  const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true, userGesture: false, awaitPromise: true});
  return r.result.value;
}

run('sound: the first tap starts it', async (s) => {
  const context = await s.context(PHONE);
  await driverRun(context, s.base, 'set tutorial_completed true\n');
  await context.addInitScript(STRICT_AUDIO);
  const page = await openGame(context, s.base);
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(ACTIVATION_LIFETIME_MS);
  const finger = await Finger.on(page);
  const before = await look(finger.cdp, `JSON.stringify([navigator.userActivation.isActive, window.tallowbrine.audioState(),
                                                         window.audioSeen.loudFrames])`);
  checkEqual(before, JSON.stringify([false, 'suspended', 0]), 'before a touch: no activation, no sound');
  // The harness's tap asks the page where to touch through Playwright: here the protocol does.
  const [x, y] = centre(byName(JSON.parse(await look(finger.cdp, 'JSON.stringify(window.tallowbrine.dump())')), 'settings'));
  const at = JSON.parse(await look(finger.cdp, `(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const f = window.tallowbrine.frame;
    const perUnit = f.width / 800;
    return JSON.stringify({x: box.left + ${x} * perUnit * box.width / f.width, y: box.top + (f.height - ${y} * perUnit) * box.height / f.height});
  })()`));
  await finger.press('down', at);
  await sleep(50);
  await finger.press('up', at);
  let seen;
  for (let i = 0; i < 30; ++i) {
    await sleep(100);
    seen = JSON.parse(await look(finger.cdp, 'JSON.stringify({state: window.tallowbrine.audioState(), ...window.audioSeen})'));
    if (seen.loudFrames > 0) break;
  }
  check(seen.state === 'running' && seen.loudFrames > 0,
        `one tap: the context runs and the button's sound comes out (${JSON.stringify(seen)})`);
});
