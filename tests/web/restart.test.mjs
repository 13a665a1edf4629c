// A game the page could not send survives the page's restart: the service stopped, a game
// finished, the page started again (the service still down), then the service back and the page
// started once more: the game arrives, once.
import {Finger, PHONE, checkEqual, leaveGame, openGame, run, startMovesGame} from './harness.mjs';
import {until, withPageAndService} from './service.mjs';

run('restart: a game finished while the service is down arrives once after the page starts again', async (s) => {
  await withPageAndService(s, 'restart', async (setup) => {
    const page = await openGame(await s.context(PHONE), setup.base, '?seed=31');
    const store = () => page.evaluate(() => window.tallowbrine.store());
    const restart = async () => {
      await page.reload();
      await page.waitForFunction(() => window.tallowbrine?.state === 'running', null, {timeout: 30000});
    };
    await until('no moves ticket', async () => JSON.parse((await store()).scores_tickets || '{}')['2'], 15000);

    const finger = await Finger.on(page);
    await startMovesGame(page, finger, 3);
    // The service goes down; the game ends and cannot be sent.
    s.expectErrors(/ERR_CONNECTION_REFUSED|Failed to fetch|\[scores\] no ticket for the \w+ mode/);
    setup.service.child.kill('SIGKILL');
    await leaveGame(page, finger);
    const waiting = await until('the game does not wait in the store', async () => {
      const kept = JSON.parse((await store()).scores_pending || '[]');
      return kept.length === 1 && kept;
    }, 10000);

    // Started again with the service still down: its send fails, and the game still waits.
    await restart();
    await page.waitForTimeout(2000);
    checkEqual(JSON.parse((await store()).scores_pending || '[]').map((g) => g.id), [waiting[0].id],
               'the restarted page keeps the game');

    // The service back where it was, on the same store; the next start sends the game.
    const service = await setup.startServiceAgain();
    await restart();
    await until('the game is still waiting', async () => !JSON.parse((await store()).scores_pending || '[]').length, 15000);
    const board = await (await fetch(`${service.url}/v1/boards/moves?period=all`)).json();
    checkEqual(board.entries, 1, 'one game on the board');
    // Once more: nothing is sent twice.
    await restart();
    await page.waitForTimeout(1500);
    const posts = service.log().split('\n').filter((l) => l.includes(`/v1/games/${waiting[0].id}`) && l.includes('"status":200'));
    checkEqual(posts.length, 1, 'the service took the game once');
  });
});
