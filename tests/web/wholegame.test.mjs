// The whole game on a phone, as a player meets it: the first launch's tutorial by touch, a moves
// game played by touch to its game-over screen (150 moves, or a board where nothing goes), home,
// and the back key there: the page says goodbye instead of leaving a blank canvas, and plays
// again; after that first finished game the page asks the browser to keep its data. The player
// here looks at the board and picks a piece and a cell that fit, a clear first.
import {Failure, Finger, PHONE, RIDE, byName, byType, capture, centre, check, checkEqual, nodes, openGame, playTutorial, run,
        waitForScene} from './harness.mjs';

const SLOTS = 4;
const MAGIC = 100;
// Board cells row by row from the top left, and the slot that points along each line.
const LINES = [[[0, 1, 2], 2], [[3, 4, 5], 2], [[6, 7, 8], 2], [[0, 3, 6], 0], [[1, 4, 7], 0], [[2, 5, 8], 0],
               [[0, 4, 8], 3], [[6, 4, 2], 1]];

const dumpOf = (page) => page.evaluate(() => window.tallowbrine.dump());
const sticksIn = (node) => (node.children || []).flatMap((c) => (c.type === 'Stick' ? [c] : sticksIn(c)));
const slotsOf = (node) => {
  const colors = Array(SLOTS).fill(-1);
  for (const s of sticksIn(node)) colors[s.angle] = s.color;
  return colors;
};

// The board and the offered pieces as the player sees them.
function lookAt(dump) {
  const cells = byType(dump, 'SticksCell').sort((a, b) => b.bbox[1] - a.bbox[1] || a.bbox[0] - b.bbox[0]);
  const pieces = byType(dump, 'SticksGroup').filter((g) => g.visible && sticksIn(g).length > 0);
  return {cells, board: cells.map(slotsOf), pieces, movesLeft: Number(byName(dump, 'mode_value').text)};
}

const turned = (colors, steps) => colors.map((_, s) => colors[(s - steps + SLOTS * 4) % SLOTS]);
const matches = (colors) => colors.every((c) => c !== -1) && new Set(colors.filter((c) => c !== MAGIC)).size <= 1;

// The piece and cell to play: one that fits (turned as the game turns it), a clear first.
function choosePlacement({board, pieces}) {
  let best = null;
  pieces.forEach((piece, p) => {
    const shape = slotsOf(piece);
    board.forEach((cell, c) => {
      const steps = [0, 1, 2, 3].find((t) => turned(shape, t).every((color, s) => color === -1 || cell[s] === -1));
      if (steps === undefined) return;
      const after = board.map((x, i) => (i === c ? x.map((color, s) => (color === -1 ? turned(shape, steps)[s] : color)) : x));
      const lines = LINES.filter(([cs, slot]) => cs.includes(c) && matches(cs.map((i) => after[i][slot]))).length;
      if (!best || lines > best.lines) best = {piece: p, cell: c, lines};
    });
  });
  return best;
}

// Where no piece fits: the taps that turn a line's cells to one colour, if any line can be.
function chooseTurns({board}) {
  for (const [cs, slot] of LINES) {
    for (let color = 0; color < 7; ++color) {
      const taps = cs.map((i) => [0, 1, 2, 3].find((t) => [color, MAGIC].includes(turned(board[i], t)[slot])));
      if (taps.every((t) => t !== undefined)) return cs.flatMap((i, k) => Array(taps[k]).fill(i));
    }
  }
  return null;
}

async function until(page, test, ms) {
  const started = Date.now();
  for (;;) {
    const dump = await dumpOf(page);
    if (test(dump) || Date.now() - started > ms) return dump;
    await page.waitForTimeout(50);
  }
}

const openPopup = (dump) => ['GameOverPopup', 'LevelUpPopup'].find((type) => byType(dump, type).some((p) => p.visible));

// Plays until the game-over screen; answers the moves made and whether a clear was seen.
async function playToTheEnd(page, finger) {
  let moves = 0;
  let clears = 0;
  for (let step = 0; step < 400; ++step) {
    let dump = await dumpOf(page);
    if (byName(dump, 'ad_interstitial')) {
      await finger.tap(centre(byName(dump, 'ad_interstitial')));
      await until(page, (d) => !byName(d, 'ad_interstitial'), 3000);
      continue;
    }
    const popup = openPopup(dump);
    if (popup === 'GameOverPopup') return {moves, clears};
    if (popup) {
      await page.waitForTimeout(800);
      await finger.tap(centre(byName(await dumpOf(page), 'continue')));
      await until(page, (d) => !openPopup(d), 3000);
      continue;
    }
    const seen = lookAt(dump);
    const placement = choosePlacement(seen);
    if (placement) {
      const [x, y] = centre(seen.cells[placement.cell]);
      await finger.drag(centre(seen.pieces[placement.piece]), [x, y - RIDE], 0.12);
      dump = await until(page, (d) => lookAt(d).movesLeft < seen.movesLeft, 1500);
      check(lookAt(dump).movesLeft === seen.movesLeft - 1, `move ${moves + 1}: the piece goes where it fits`);
      ++moves;
      if (placement.lines > 0 && ++clears === 1) {
        await page.waitForTimeout(120);
        await capture(page, 'phone-game-clear');
      }
      // New pieces come once both are used, and a clear takes its sticks away over a moment.
      await until(page, (d) => openPopup(d) || lookAt(d).pieces.length > 0, 2500);
      if (placement.lines > 0) await page.waitForTimeout(600);
      continue;
    }
    const taps = chooseTurns(seen);
    if (taps) {
      for (const cell of taps) {
        // A tap of the plan may leave nothing to play: the game-over screen then comes over the
        // board, and a tap meant for a cell would press its leaderboard button, which keeps the
        // player on the board without the screen.
        if (openPopup(await dumpOf(page))) break;
        await finger.tap(centre(seen.cells[cell]));
        await page.waitForTimeout(350);
      }
      await page.waitForTimeout(900);
      continue;
    }
    // Nothing goes: the game-over screen is on its way.
    await until(page, (d) => openPopup(d) === 'GameOverPopup', 5000);
  }
  throw new Failure('the game did not end');
}

run('a whole moves game by touch, then the back key on home', async (s) => {
  const context = await s.context(PHONE);
  await context.addInitScript(() => {
    window.keepAsked = 0;
    if (navigator.storage) navigator.storage.persist = async () => ++window.keepAsked > 0;
  });
  // A seed for the same deal each run.
  const page = await openGame(context, s.base, '?seed=11');
  const finger = await Finger.on(page);
  await playTutorial(page, finger);
  checkEqual(await page.evaluate(() => window.keepAsked), 0, 'the tutorial is not a finished game');
  await page.waitForTimeout(800);
  await finger.tap(centre(byName(await dumpOf(page), 'moves')));
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);

  const played = await playToTheEnd(page, finger);
  await page.waitForTimeout(1500);
  await capture(page, 'phone-game-over');
  const over = await dumpOf(page);
  const movesLeft = lookAt(over).movesLeft;
  console.log(`  ${played.moves} pieces placed, ${played.clears} clears, ${150 - movesLeft} moves, ${movesLeft === 0 ? 'out of moves' : 'stuck'}`);
  const shown = Number(nodes(over).find((n) => /^Score - \d+$/.test(n.text || '')).text.slice(8));
  // Real touches keep real time (a held piece turns), so the game may differ from run to run and
  // may even score nothing, which is no best to keep.
  checkEqual((await page.evaluate(() => window.tallowbrine.store())).moves_high_score ?? 0, shown, 'the first game\'s score is the best kept');

  await page.waitForFunction(() => window.keepAsked > 0, null, {timeout: 5000}).catch(() => {});
  checkEqual(await page.evaluate(() => window.keepAsked), 1, 'after the first finished game the page asks to keep its data');
  await finger.tap(centre(byName(over, 'continue')));
  await waitForScene(page, 'HomeScene');
  await page.waitForTimeout(1000);
  // Escape here, the browser's back after playing again: both are the back key.
  for (const back of [() => page.keyboard.press('Escape'), () => page.goBack()]) {
    await back();
    await page.waitForFunction(() => window.tallowbrine.state === 'ended', null, {timeout: 5000});
    checkEqual(await page.evaluate(() => [document.getElementById('goodbye').hidden, document.getElementById('goodbye').innerText.split('\n')[0]]),
               [false, 'Thanks for playing'], 'the page says goodbye');
    await capture(page, 'phone-goodbye');
    await page.click('#again');
    await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
    await waitForScene(page, 'HomeScene', 15000);
    await page.waitForTimeout(1000);
    await finger.tap([400, 40]);  // a first touch: the page's back entry comes with it
  }
});
