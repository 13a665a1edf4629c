// Progress lives in IndexedDB: a reload mid endless game finds the same board and pieces, counts a
// second session and keeps coins spent before it spent; with no network after one visit the page
// still starts and plays; a second tab says so and changes nothing stored.
import {Finger, PHONE, byName, byType, capture, centre, check, checkEqual, openGame, placeAPiece, playTutorial, run,
        waitForScene} from './harness.mjs';

// What a reload must keep: every stick of the board and of the offered pieces.
function boardOf(dump) {
  const sticks = (n) => (n.children || []).flatMap((c) => (c.type === 'Stick' ? [[c.color, c.angle]] : sticks(c)));
  return {cells: byType(dump, 'SticksCell').map(sticks), pieces: byType(dump, 'SticksGroup').filter((g) => g.visible)
    // By slot, left to right: a restored game may add its pieces to the scene in another order.
    .sort((a, b) => a.bbox[0] - b.bbox[0]).map(sticks)};
}

// The coins the header shows (the store has no key until the first change).
const coinsShown = (dump) => Number(byName(dump, 'coin').text);
const dumpOf = (page) => page.evaluate(() => window.tallowbrine.dump());
const storeOf = (page) => page.evaluate(() => window.tallowbrine.store());

run('progress: reload, offline, a second tab', async (s) => {
  const context = await s.context(PHONE);
  let page = await openGame(context, s.base);
  let finger = await Finger.on(page);
  await playTutorial(page, finger);
  checkEqual((await storeOf(page)).session_count, 1, 'the first visit is session 1');

  // An endless game with a piece placed and a hint bought.
  await page.waitForTimeout(500);
  await finger.tap(centre(byName(await dumpOf(page), 'infinite')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  await placeAPiece(page, finger);
  const coinsBefore = coinsShown(await dumpOf(page));
  await finger.tap(centre(byName(await dumpOf(page), 'rainbow_hint')));
  await page.waitForTimeout(1500);
  const coinsSpent = (await storeOf(page)).coins;
  check(coinsSpent < coinsBefore, `the hint costs coins: ${coinsBefore} -> ${coinsSpent}`);
  const board = boardOf(await dumpOf(page));
  check(board.cells.some((c) => c.length > 0), 'the board holds sticks before the reload');

  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
  finger = await Finger.on(page);
  await waitForScene(page, 'HomeScene', 15000);
  const stored = await storeOf(page);
  checkEqual(stored.session_count, 2, 'a reload is session 2');
  checkEqual(stored.coins, coinsSpent, 'coins spent before the reload stay spent');
  await page.waitForTimeout(500);
  await finger.tap(centre(byName(await dumpOf(page), 'infinite')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  checkEqual(boardOf(await dumpOf(page)), board, 'the endless game comes back with the same board and pieces');
  await capture(page, 'phone-6-endless-after-reload');

  // A second tab while the first is open: a notice, and nothing stored changes.
  const storeBefore = await storeOf(page);
  const second = await openGame(context, s.base);
  checkEqual(await second.evaluate(() => window.tallowbrine.state), 'other-tab', 'the second tab stands aside');
  await capture(second, 'phone-7-second-tab');
  await second.close();
  await page.evaluate(() => window.tallowbrine.synced());
  const storeAfter = await storeOf(page);
  delete storeBefore.endless_progress;
  delete storeAfter.endless_progress;
  checkEqual(storeAfter, storeBefore, 'the second tab changed nothing stored');

  // Offline after the visit: the worker serves the whole build.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 10000}).catch(() => {});
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
  finger = await Finger.on(page);
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(500);
  await finger.tap(centre(byName(await dumpOf(page), 'moves')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  // The third launch asks for a rating first.
  if (JSON.stringify(await dumpOf(page)).includes('"RateAppPopup"')) {
    await capture(page, 'phone-8-rate-popup');
    await finger.tap(centre(byName(await dumpOf(page), 'close')));
    await page.waitForTimeout(1200);
  }
  await placeAPiece(page, finger);
  await capture(page, 'phone-9-offline-game');
  await context.setOffline(false);
});
