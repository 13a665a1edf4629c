// Sound from the first tap: with an audio context that starts suspended and resumes only inside a
// user activation (as phones' browsers allow), one real tap on a button starts the sound and the
// button's sound comes out. A touchstart is no activation: resuming there alone leaves it silent.
import {Finger, PHONE, byName, centre, check, checkEqual, driverRun, openGame, run, waitForScene} from './harness.mjs';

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

run('sound: the first tap starts it', async (s) => {
  const context = await s.context(PHONE);
  await driverRun(context, s.base, 'set tutorial_completed true\n');
  await context.addInitScript(STRICT_AUDIO);
  const page = await openGame(context, s.base);
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(1000);
  checkEqual(await page.evaluate(() => [window.tallowbrine.audioState(), window.audioSeen.loudFrames]), ['suspended', 0],
             'no sound before a touch');
  const finger = await Finger.on(page);
  await finger.tap(centre(byName(await page.evaluate(() => window.tallowbrine.dump()), 'settings')));
  await page.waitForFunction(() => window.audioSeen.loudFrames > 0, null, {timeout: 5000}).catch(() => {});
  const seen = await page.evaluate(() => ({state: window.tallowbrine.audioState(), ...window.audioSeen}));
  check(seen.state === 'running' && seen.loudFrames > 0,
        `one tap: the context runs and the button's sound comes out (${JSON.stringify(seen)})`);
});
