// The page's games reach the shared scores service named in its config.json: a game played in the
// page by touch and finished offline waits in the page's store, is sent by fetch once the page is
// online again (the service allowing the page's origin) and ranked there, once.
import {Finger, PHONE, check, checkEqual, leaveGame, openGame, run, startMovesGame} from './harness.mjs';
import {until, withPageAndService} from './service.mjs';

run('scores: a game played in the page is ranked by the shared service', async (s) => {
  await withPageAndService(s, 'scores', async ({base, service}) => {
    const page = await openGame(await s.context(PHONE), base, '?seed=23');
    const store = () => page.evaluate(() => window.tallowbrine.store());
    // Tickets for every mode, fetched at start-up: the first makes this device's player.
    const tickets = await until('no ticket for every mode', async () => {
      const kept = (await store()).scores_tickets;
      const held = kept ? JSON.parse(kept) : {};
      return ['1', '2', '3'].every((m) => held[m]) && held;
    }, 15000);
    const player = (await store()).scores_player;
    check(player, 'the page knows its player');
    checkEqual((await store()).scores_secret, '***', 'the store\'s dump hides the secret');

    const finger = await Finger.on(page);
    await startMovesGame(page, finger, 3);
    // The game ends offline: its record waits in the store until the page is online again.
    s.expectErrors(/\[scores\] no ticket for the moves mode: no answer|ERR_INTERNET_DISCONNECTED|Failed to fetch/);
    await page.context().setOffline(true);
    await leaveGame(page, finger);
    await page.waitForTimeout(500);
    const waiting = JSON.parse((await store()).scores_pending || '[]');
    checkEqual(waiting.length, 1, 'the game finished offline waits in the store');
    await page.context().setOffline(false);

    const entry = await until('the game is not on the service\'s board', async () => {
      const answer = await fetch(`${service.url}/v1/boards/moves?period=all&player=${player}`);
      const board = await answer.json();
      return board.player && board.player.entry;
    }, 15000);
    check(entry.rank === 1, `the service ranks the page's game: ${JSON.stringify(entry)}`);
    const record = JSON.parse(await page.evaluate(() => {
      const dir = '/data/records';
      const name = FS.readdir(dir).filter((n) => n.endsWith('.json') && !n.startsWith('.')).sort().pop();
      return FS.readFile(`${dir}/${name}`, {encoding: 'utf8'});
    }));
    checkEqual(entry.score, record.end.score, 'the service\'s replay scores the game as the page did');
    checkEqual(record.seed, tickets['2'].seed, 'the game was dealt on the moves ticket\'s seed');
    await until('a game still waits to be sent', async () => !(await store()).scores_pending ||
                (await store()).scores_pending === '[]', 5000);
    // Back online the used ticket is replaced too.
    await until('no new moves ticket', async () => {
      const held = JSON.parse((await store()).scores_tickets || '{}');
      return held['2'] && held['2'].id !== tickets['2'].id;
    }, 10000);
    const accepted = service.log().split('\n').filter((l) => l.includes(`/v1/games/${waiting[0].id}`) && l.includes('"status":200'));
    checkEqual(accepted.length, 1, 'the service took the game once');
  });
});
