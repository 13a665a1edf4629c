// The leaderboard panel in the page against the shared scores service: today's game played in the
// page is ranked there and the panel shows the player's verified rank; a second player's better
// game moves the page's player down to second; "Share" gives the day's line to the browser's
// share sheet, and to its clipboard where there is no sheet or it refuses the line.
import {execFileSync} from 'node:child_process';
import {statSync} from 'node:fs';
import {join} from 'node:path';
import {Finger, PHONE, byName, capture, centre, check, checkEqual, designToPage, nodes, openGame, placeAPiece,
        playTutorial, run, sourceDir, waitForScene} from './harness.mjs';
import {until, withPageAndService} from './service.mjs';

const PLAIN_RECORD = process.env.TALLOWBRINE_PLAIN_RECORD || join(sourceDir, 'build/dev/tests/plain_record');
const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
                'November', 'December'];

// A share sheet as Chromium's: refused without a user activation, and else doing what the test
// asks of it next (`window.shareSheet.answer`); what it was given is kept.
function shareSheetStandIn() {
  const sheet = window.shareSheet = {answer: 'share', calls: []};
  Object.defineProperty(navigator, 'share', {
    configurable: true,
    value: async (data) => {
      const active = navigator.userActivation.isActive;
      sheet.calls.push({data, active});
      if (!active) throw new DOMException('Must be handling a user gesture to perform a share request.', 'NotAllowedError');
      if (sheet.answer === 'cancel') throw new DOMException('Share canceled', 'AbortError');
      if (sheet.answer === 'refuse') throw new DOMException('Permission denied', 'NotAllowedError');
    },
  });
}

run('leaderboard: the page ranks today\'s game, follows a better one and shares its line', async (s) => {
  check(statSync(PLAIN_RECORD, {throwIfNoEntry: false}), `no ${PLAIN_RECORD} (build the dev preset)`);
  await withPageAndService(s, 'leaderboard', async ({base, service}) => {
    const api = async (method, path, body, secret) => {
      const headers = {'Content-Type': 'application/json'};
      if (secret) headers.Authorization = `Bearer ${secret}`;
      const answer = await fetch(service.url + path, {method, headers, body});
      return {status: answer.status, body: await answer.json()};
    };

    const context = await s.context(PHONE);
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(base).origin});
    await context.addInitScript(shareSheetStandIn);
    const page = await openGame(context, base, '?seed=23');
    const store = () => page.evaluate(() => window.tallowbrine.store());
    const dump = () => page.evaluate(() => window.tallowbrine.dump());
    const text = async (name) => byName(await dump(), name)?.text;
    // The panel's lines, for a failure to show what it did say.
    const panel = async () => nodes(await dump()).filter((n) => n.name.startsWith('leaderboard_') && n.text)
      .map((n) => `${n.name}: ${n.text}`).join('; ');
    // A board entry as the panel writes it.
    const entryText = (e) => `${e.rank}. ${e.name}  ${e.hints > 0 ? `${e.hints} hint${e.hints === 1 ? '' : 's'}  ` : ''}${e.score}`;
    const finger = await Finger.on(page);
    const press = async (name) => {
      const node = byName(await dump(), name);
      check(node, `no ${name} on screen`);
      await finger.tap(centre(node));
    };
    await until('no moves ticket', async () => JSON.parse((await store()).scores_tickets || '{}')['2'], 15000);
    const player = (await store()).scores_player;
    await playTutorial(page, finger);
    await page.waitForTimeout(800);

    // Today's game, from the panel that the home screen's leaderboard button opens.
    await press('leaderboard');
    await until('no "Today\'s game" in the panel', () => text('leaderboard_daily'), 5000);
    await press('leaderboard_daily');
    await waitForScene(page, 'GameScene');
    await page.waitForTimeout(1500);
    for (let i = 0; i < 3; ++i) await placeAPiece(page, finger);
    await press('back');
    await page.waitForTimeout(900);
    await press('yes');
    await waitForScene(page, 'HomeScene');
    const mine = await until('today\'s game is not on the service\'s day board', async () =>
      (await api('GET', `/v1/boards/moves?period=day&player=${player}`)).body.player?.entry, 15000);
    checkEqual(mine.rank, 1, 'the service ranks the page\'s game of the day');

    // The panel on today's board: the player's verified rank, name and score.
    await page.waitForTimeout(500);
    await press('leaderboard');
    await until('no moves board in the panel', () => text('leaderboard_own'), 10000);
    await press('leaderboard_period_day');
    const own = entryText(mine);
    await until(`the panel does not show "${own}" first`, async () => await text('leaderboard_top_1') === own, 10000)
      .catch(async (e) => { e.message += ` (it shows ${await panel()})`; throw e; });
    checkEqual(await text('leaderboard_own'), 'Your rank: 1', 'the panel\'s own rank');
    // Among the top rows already, the player is not listed again below them.
    checkEqual(await text('leaderboard_around_1'), undefined, 'no rows around a player in the top rows');
    checkEqual(await text('leaderboard_daily_rank'), `${mine.score} points, 1st of 1`, 'today\'s rank');

    // A second player's better game of the day, played on the plain model and sent from here.
    const ticket = await api('POST', '/v1/games', JSON.stringify({mode: 'moves', daily: true}));
    checkEqual(ticket.status, 201, 'a new player\'s ticket for today\'s game');
    let best = null;
    for (let policy = 1; policy <= 20 && !best; ++policy) {
      const record = execFileSync(PLAIN_RECORD, ['2', String(ticket.body.seed), String(policy)], {encoding: 'utf8'});
      if (JSON.parse(record).end.score > mine.score) best = record;
    }
    check(best, `no plain game of the day beats ${mine.score}`);
    const other = await api('POST', `/v1/games/${ticket.body.id}`, best, ticket.body.secret);
    checkEqual([other.status, other.body.rank], [200, 1], 'the second player\'s game is ranked first');
    // Switching the board asks for it anew.
    await press('leaderboard_period_all');
    await press('leaderboard_period_day');
    const day = (await api('GET', `/v1/boards/moves?period=day&player=${player}`)).body;
    checkEqual(day.top.map((e) => [e.name, e.score, e.rank]), [[ticket.body.name, other.body.score, 1], [mine.name, mine.score, 2]],
               'the service\'s day board');
    // Both rows, as the all-time board may show the other player first too.
    const [first, second] = day.top.map(entryText);
    await until(`the panel does not show "${first}" first and "${second}" second`,
                async () => await text('leaderboard_top_1') === first && await text('leaderboard_top_2') === second, 10000)
      .catch(async (e) => { e.message += ` (it shows ${await panel()})`; throw e; });
    checkEqual(await text('leaderboard_around_1'), undefined, 'no rows around a player in the top rows');
    checkEqual(await text('leaderboard_own'), 'Your rank: 2', 'the panel\'s own rank');
    checkEqual(await text('leaderboard_daily_rank'), `${mine.score} points, 2nd of 2`, 'today\'s rank');

    // "Share": the line goes to the sheet; a cancel is the player's choice; a refusal, or no
    // sheet at all, puts it on the clipboard.
    const now = new Date();
    const line = `Tallowbrine, ${now.getUTCDate()} ${MONTHS[now.getUTCMonth()]}: ${mine.score} ` +
                 `point${mine.score === 1 ? '' : 's'}, 2nd of 2`;
    // The tap lands on the page's own button over the game's, which shares inside its event.
    const shareAt = await designToPage(page, centre(byName(await dump(), 'leaderboard_share')));
    checkEqual(await page.evaluate(({x, y}) => document.elementFromPoint(x, y)?.id, shareAt), 'share-button',
               'what lies under the Share button');
    const cases = [
      // Each says something else than the one before, so its own answer is waited for.
      {answer: 'share', says: 'Shared', sheet: true, clipboard: 'before'},
      {answer: 'refuse', says: 'Copied', sheet: true, clipboard: line},
      {answer: 'cancel', says: 'Not shared', sheet: true, clipboard: 'before'},
      {answer: 'no sheet', says: 'Copied', sheet: false, clipboard: line},
    ];
    for (const c of cases) {
      await page.evaluate((answer) => {
        window.shareSheet.answer = answer;
        window.shareSheet.calls = [];
        if (answer === 'no sheet') delete navigator.share;
        return navigator.clipboard.writeText('before');
      }, c.answer);
      await press('leaderboard_share');
      await until(`"Share" (${c.answer}) does not say "${c.says}"`, async () => await text('leaderboard_share') === c.says, 5000);
      const calls = await page.evaluate(() => window.shareSheet.calls);
      checkEqual(calls, c.sheet ? [{data: {text: line}, active: true}] : [], `what the sheet got (${c.answer})`);
      checkEqual(await page.evaluate(() => navigator.clipboard.readText()), c.clipboard, `the clipboard (${c.answer})`);
      if (c.answer === 'share' || c.answer === 'cancel') await capture(page, `leaderboard-${c.answer}`);
    }
    // Closed, the panel takes its button along: nothing is left over the home screen's taps.
    await page.evaluate(() => Module._tallowbrine_back());
    await until('the panel did not close', async () => !byName(await dump(), 'leaderboard_panel'), 5000);
    check(!(await page.evaluate(() => document.getElementById('share-button'))), 'no Share button is left over the canvas');
  });
});
