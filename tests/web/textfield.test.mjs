// The display name typed in the page: the leaderboard panel's field is an HTML input over the
// canvas, where the game draws it; the game's keys leave it alone, the game keeps only what its
// fonts draw, and the name reaches the shared service.
import {EVERY_ENGINE, Finger, PHONE, byName, capture, centre, check, checkEqual, designToPage, openGame,
        playTutorial, run} from './harness.mjs';
import {until, withPageAndService} from './service.mjs';

run('textfield: the name typed over the canvas reaches the panel and the service', async (s) => {
  await withPageAndService(s, 'name', async ({base, service}) => {
    const page = await openGame(await s.context(PHONE), base, '?seed=5');
    const store = () => page.evaluate(() => window.tallowbrine.store());
    const dump = () => page.evaluate(() => window.tallowbrine.dump());
    const given = await until('no name from the service', async () => (await store()).scores_name, 15000);
    check(/^Player \d{4}$/.test(given), `the service names a new player: ${given}`);

    const finger = await Finger.on(page);
    await playTutorial(page, finger);
    await page.waitForTimeout(800);
    await finger.tap(centre(byName(await dump(), 'leaderboard')));
    await until('the panel shows no name row', async () => byName(await dump(), 'leaderboard_rename'), 10000);
    await finger.tap(centre(byName(await dump(), 'leaderboard_rename')));
    const field = await until('no input over the canvas', () => page.evaluate(() => {
      const input = document.getElementById('text-field');
      if (!input || document.activeElement !== input) return null;
      const box = input.getBoundingClientRect();
      return {value: input.value, x: box.x, y: box.y, w: box.width, h: box.height};
    }), 5000);
    checkEqual(field.value, given, 'the field opens on the current name');
    // Over the row the game draws the name in.
    const row = byName(await dump(), 'leaderboard_name');
    const rowCentre = await designToPage(page, centre(row));
    check(rowCentre.y > field.y && rowCentre.y < field.y + field.h && rowCentre.x > field.x,
          `the input ${JSON.stringify(field)} lies over the name row at ${JSON.stringify(rowCentre)}`);

    // Backspace edits the input (the game's key handling would take it), and what the fonts do
    // not draw (中) does not stay.
    for (let i = 0; i < given.length; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('Zoë中 Q');
    const kept = 'Zoë Q';
    await until('the input does not show what the game kept', () => page.evaluate(
      (k) => document.getElementById('text-field')?.value === k, kept), 3000);
    await until('the panel does not draw the typed name', async () =>
      byName(await dump(), 'leaderboard_name')?.text === `Name: ${kept}|`, 3000);
    await capture(page, 'textfield-phone');
    await page.keyboard.press('Enter');
    await until('the service did not take the name', async () => (await store()).scores_name === kept, 10000);
    check(!(await page.evaluate(() => document.getElementById('text-field'))), 'the input is gone');
    checkEqual(byName(await dump(), 'leaderboard_name')?.text, `Name: ${kept}`, 'the panel shows the new name');

    // Escape leaves the field as it was and the panel open.
    await finger.tap(centre(byName(await dump(), 'leaderboard_rename')));
    await until('no input the second time', () => page.evaluate(() => document.activeElement?.id === 'text-field'), 5000);
    await page.keyboard.type('zzz');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    check(!(await page.evaluate(() => document.getElementById('text-field'))), 'Escape closes the input');
    check(byName(await dump(), 'leaderboard_panel'), 'Escape in the field leaves the panel open');
    checkEqual(byName(await dump(), 'leaderboard_name')?.text, `Name: ${kept}`, 'a cancelled edit changes nothing');
    checkEqual((await store()).scores_name, kept, 'nor the stored name');
  });
}, {engines: EVERY_ENGINE});
