// The page's Share button in every engine: laid over the one the game draws, it shares (or, with
// no share sheet, copies) inside the tap's own event, as WebKit demands of both, and hands the
// game its answer.
import {EVERY_ENGINE, Finger, PHONE, check, checkEqual, openGame, run} from './harness.mjs';
import {until} from './service.mjs';

run('share: the page\'s Share button shares inside the tap', async (s) => {
  const page = await openGame(await s.context(PHONE), s.base, '?seed=3');
  await page.waitForFunction(() => window.tallowbrine.dump().scene === 'TutorialScene', null, {timeout: 15000});
  const line = 'Tallowbrine, 2 January: 1240 points, 37th of 812';
  // Where the panel would put its Share button, as a fraction of the frame; the game's answers
  // are watched on their way in.
  const at = await page.evaluate((text) => {
    window.shareAnswers = [];
    const answer = Module._tallowbrine_share_done;
    Module._tallowbrine_share_done = (id, outcome) => {
      window.shareAnswers.push({id, outcome, shared: window.sharedLine ?? null});
      answer(id, outcome);
    };
    // What a browser with a share sheet would be given.
    if (navigator.share) {
      Object.defineProperty(navigator, 'share', {configurable: true, value: async (data) => { window.sharedLine = data.text; }});
    }
    Module.tallowbrinePage.shareButton.offer(0.7, 0.5, 0.2, 0.05, text);
    const box = document.getElementById('share-button').getBoundingClientRect();
    return {x: box.x + box.width / 2, y: box.y + box.height / 2};
  }, line);
  const finger = await Finger.on(page);
  await finger.press('down', at);
  await page.waitForTimeout(50);
  await finger.press('up', at);
  const answers = await until('the game heard no answer', () => page.evaluate(() => window.shareAnswers.length && window.shareAnswers), 5000);
  // 0: shared, 1: copied; the page's own button answers as share 0.
  checkEqual(answers.length, 1, 'one answer for one tap');
  const [{id, outcome, shared}] = answers;
  checkEqual(id, 0, 'the answer is the button\'s');
  check(outcome === 0 || outcome === 1, `the line was shared or copied, not refused (outcome ${outcome})`);
  if (outcome === 0) checkEqual(shared, line, 'the sheet got the line');
  await page.evaluate(() => Module.tallowbrinePage.shareButton.withdraw());
  check(!(await page.evaluate(() => document.getElementById('share-button'))), 'withdrawn, the button is gone');
}, {engines: EVERY_ENGINE});
