// A first launch on a phone played with real touches: the tutorial by drags and a tap, home, a
// moves game where a drag places a piece and the counter drops, the back gesture's leave popup,
// and sound running once a finger has touched the page.
import {Finger, PHONE, TABLET, byName, capture, centre, check, checkEqual, openGame, placeAPiece, playTutorial, run, waitForScene} from './harness.mjs';

run('play: tutorial, home, a moves game, back, audio', async (s) => {
  const context = await s.context(PHONE);
  const page = await openGame(context, s.base);
  checkEqual(await page.evaluate(() => window.tallowbrine.state), 'running', 'the game starts');
  checkEqual(await page.evaluate(() => window.tallowbrine.frame), {cssWidth: 412, cssHeight: 915, width: 1082, height: 2402},
             'the frame is the viewport in device pixels');
  const finger = await Finger.on(page);
  await capture(page, 'phone-1-tutorial');
  await playTutorial(page, finger);
  checkEqual(await page.evaluate(() => window.tallowbrine.audioState()), 'running', 'sound runs after the first touch');
  await page.waitForTimeout(800);
  await capture(page, 'phone-2-home');
  const store = await page.evaluate(() => window.tallowbrine.store());
  checkEqual(store.tutorial_completed, true, 'the tutorial is stored as completed');

  const home = await page.evaluate(() => window.tallowbrine.dump());
  await finger.tap(centre(byName(home, 'moves')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  await capture(page, 'phone-3-moves-game');
  const movesLeft = async () => byName(await page.evaluate(() => window.tallowbrine.dump()), 'mode_value').text;
  const before = await movesLeft();
  await placeAPiece(page, finger);
  const after = await movesLeft();
  check(Number(after) === Number(before) - 1, `the moves counter drops by one: ${before} -> ${after}`);
  await capture(page, 'phone-4-placed');

  await page.goBack();
  await page.waitForFunction(() => window.tallowbrine.dump().root && JSON.stringify(window.tallowbrine.dump()).includes('"LeavePopup"'), null, {timeout: 5000});
  await page.waitForTimeout(600);
  await capture(page, 'phone-5-leave-popup');
  checkEqual(new URL(page.url()).pathname, '/', 'the back gesture stays on the page');

  // The same page on a tablet: its own screen shape, played from home.
  const tablet = await openGame(await s.context(TABLET), s.base);
  await waitForScene(tablet, 'TutorialScene', 15000);
  await tablet.waitForTimeout(1200);
  await capture(tablet, 'tablet-1-tutorial');
  await playTutorial(tablet, await Finger.on(tablet));
  await tablet.waitForTimeout(800);
  await capture(tablet, 'tablet-2-home');
});
