// A game played in the page by touch leaves its record in the page's data folder, and the native
// program replays it to the same score: the page steps the game in the same 1/60 s frames.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {Finger, PHONE, check, checkEqual, leaveGame, openGame, run, sourceDir, startMovesGame} from './harness.mjs';

const NATIVE = process.env.TALLOWBRINE_NATIVE || join(sourceDir, 'build/dev/app/tallowbrine');

const records = (page) => page.evaluate(() => {
  const dir = '/data/records';
  const names = FS.analyzePath(dir).exists ? FS.readdir(dir).filter((n) => n.endsWith('.json') && !n.startsWith('.')) : [];
  return names.sort().map((n) => FS.readFile(`${dir}/${n}`, {encoding: 'utf8'}));
});

run('a game played in the page replays natively to its score', async (s) => {
  check(statSync(NATIVE, {throwIfNoEntry: false}), `no native program at ${NATIVE} (build the dev preset)`);
  const context = await s.context(PHONE);
  const page = await openGame(context, s.base, '?seed=23');
  const finger = await Finger.on(page);
  await startMovesGame(page, finger, 4);
  // Left through the leave popup: the record ends "left" with what was played.
  await leaveGame(page, finger);

  const kept = await records(page);
  checkEqual(kept.length, 1, 'one game, one record');
  const record = JSON.parse(kept[0]);
  checkEqual(record.mode, 'moves', 'the record\'s mode');
  checkEqual(record.events.filter((e) => e.e === 'place').length, 4, 'the four placements');
  const dir = mkdtempSync(join(tmpdir(), 'tallowbrine-record-'));
  try {
    writeFileSync(join(dir, 'record.json'), kept[0]);
    let out;
    try {
      out = execFileSync(NATIVE, ['--replay', join(dir, 'record.json')], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
    } catch (e) {
      check(false, `the native replay refuses the page's record: ${e.stderr}`);
    }
    const replayed = JSON.parse(out);
    checkEqual(replayed.consistent, true, 'the record adds up');
    checkEqual(replayed.score, record.end.score, 'the replay\'s score is the page\'s');
    checkEqual(replayed.reason, 'left', 'and so is its end');
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
});
