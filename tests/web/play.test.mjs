// A first launch on a phone played with real touches: the tutorial by drags and a tap, home, a
// moves game where a drag places a piece and the counter drops, the back gesture's leave popup,
// and sound running once a finger has touched the page.
import {Finger, PHONE, TABLET, capture, centre, check, checkEqual, nodes, openGame, run} from './harness.mjs';

const RIDE = 150;  // a lifted piece rides this far above the finger

async function waitForScene(page, scene, timeout = 10000) {
  await page.waitForFunction((s) => window.tallowbrine.dump().scene === s, scene, {timeout});
}

const byName = (dump, name) => nodes(dump).find((n) => n.name === name && n.visible);
const byType = (dump, type) => nodes(dump).filter((n) => n.type === type);

async function playTutorial(page, finger) {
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

// Tries the first offered piece on each empty cell until one placement takes a move.
async function placeAPiece(page, finger) {
  const movesLeft = async () => byName(await page.evaluate(() => window.tallowbrine.dump()), 'mode_value').text;
  const before = await movesLeft();
  const dump = await page.evaluate(() => window.tallowbrine.dump());
  const pieces = byType(dump, 'SticksGroup').filter((g) => g.visible);
  check(pieces.length > 0, 'the moves game offers pieces');
  const piece = pieces[0];
  for (const cell of byType(dump, 'SticksCell')) {
    const [x, y] = centre(cell);
    await finger.drag(centre(piece), [x, y - RIDE]);
    await page.waitForTimeout(900);
    const after = await movesLeft();
    if (after !== before) return {before, after};
  }
  throw new Error('no cell took the piece');
}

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
  const {before, after} = await placeAPiece(page, finger);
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
