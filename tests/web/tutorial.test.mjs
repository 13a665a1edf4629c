// A first visit in every engine: the page draws with WebGL, a real pointer drag plays the
// tutorial's first step and the rest of it leads home, and a reload starts at home with the
// tutorial still done and a second session counted.
import {EVERY_ENGINE, Finger, PHONE, RIDE, byName, byType, capture, centre, check, checkEqual, openGame, run, waitForScene}
  from './harness.mjs';

const dumpOf = (page) => page.evaluate(() => window.tallowbrine.dump());
const storeOf = (page) => page.evaluate(() => window.tallowbrine.store());
const visibleCells = (dump) => byType(dump, 'SticksCell').filter((c) => c.visible);
const sticksIn = (node) => JSON.stringify(node.children || []).match(/"type":"Stick"/g)?.length || 0;
// A lifted piece rides above the finger: drop it so that it lands on the cell.
const onto = (cell) => [centre(cell)[0], centre(cell)[1] - RIDE];

run('tutorial: a pointer plays it, a reload keeps it', async (s) => {
  const context = await s.context(PHONE);
  let page = await openGame(context, s.base);
  checkEqual(await page.evaluate(() => window.tallowbrine.state), 'running', 'the game starts');
  checkEqual(await page.evaluate(() => window.tallowbrine.renderer()), 'gles2', 'the page draws with WebGL');
  const finger = await Finger.on(page);

  // A cold engine on a busy machine may take a while over its first compile of the program.
  await waitForScene(page, 'TutorialScene', 30000);
  await page.waitForTimeout(1200);
  let dump = await dumpOf(page);
  const cells = byType(dump, 'SticksCell');
  checkEqual(visibleCells(dump).length, 3, 'the first step shows three cells');
  checkEqual(sticksIn(cells[4]), 0, 'the middle cell starts empty');
  await capture(page, `${s.engine}-tutorial-1`);
  await finger.drag(centre(byName(dump, 'option')), onto(cells[4]));
  await page.waitForTimeout(2500);

  dump = await dumpOf(page);
  check(sticksIn(byType(dump, 'SticksCell')[4]) > 0, 'the dragged piece lands in the middle cell');
  checkEqual(visibleCells(dump).length, 9, 'the second step shows the whole board');
  await capture(page, `${s.engine}-tutorial-2`);
  await finger.drag(centre(byName(dump, 'option')), onto(byType(dump, 'SticksCell')[0]));
  await page.waitForTimeout(800);
  await finger.tap(centre(byType(await dumpOf(page), 'SticksCell')[8]));
  await waitForScene(page, 'HomeScene', 10000);
  await page.evaluate(() => window.tallowbrine.synced());
  const first = await storeOf(page);
  checkEqual([first.tutorial_completed, first.session_count], [true, 1], 'the tutorial is stored as done in session 1');

  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
  await page.waitForFunction(() => ['HomeScene', 'TutorialScene'].includes(window.tallowbrine.dump().scene), null, {timeout: 15000});
  checkEqual((await dumpOf(page)).scene, 'HomeScene', 'the reload opens home, not the tutorial again');
  const stored = await storeOf(page);
  checkEqual([stored.tutorial_completed, stored.session_count], [true, 2], 'after the reload the tutorial stays done in session 2');
  await page.waitForTimeout(800);
  await capture(page, `${s.engine}-tutorial-3-home-after-reload`);
}, {engines: EVERY_ENGINE});
