// The driver in the page against the native program, in every engine: the same scripts with the
// same seed on the same frame (a 360x640 viewport at scale 2 is 720x1280; WebKit's window is
// wider, and the native program takes whatever frame the page got) write the same JSON, exit
// alike and say the same errors. The random generator's sequence shows in every dealt piece.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {DRIVER_PHONE, EVERY_ENGINE, check, checkEqual, comparePictures, describeDifference, driverRun, run, sourceDir} from './harness.mjs';

const NATIVE = process.env.TALLOWBRINE_NATIVE || join(sourceDir, 'build/dev/app/tallowbrine');
const SEED = 4242;

const MOVES_GAME = `set tutorial_completed true
wait 2
press moves
wait 1.5
drag 290 267.5 400 604.3 0.4
wait 1
tap 400 974.3
wait 0.5
dump moves.json
store store.json
calls calls.json
capture moves.png
`;

// Each case is one or more runs in one data folder; the last run's files are compared.
const CASES = [
  {name: 'a moves game', runs: [MOVES_GAME]},
  {name: 'an endless game saved and restored', runs: [
    'set tutorial_completed true\nwait 2\npress infinite\nwait 1.5\ndrag 290 267.5 400 604.3 0.4\nwait 1\nkey back\nwait 1\ndump left.json\n',
    'wait 2\npress infinite\nwait 1.5\ndump restored.json\nstore store.json\n',
  ]},
  {name: 'a hint', runs: ['set tutorial_completed true\nset coins 900\nwait 2\npress moves\nwait 1.5\npress rainbow_hint\nwait 1\ndump hint.json\nstore store.json\ncalls calls.json\n']},
  {name: 'the store and its video', runs: ['set tutorial_completed true\nwait 2\npress store\nwait 1\npress watch_ad\nwait 6\ndump store_popup.json\nstore store.json\ncalls calls.json\n']},
  {name: 'a line that does not parse', runs: ['wait 1\nfly 3 4\n']},
  {name: 'a press of nothing', runs: ['wait 1\npress no_such_button\n']},
  // Once ran for hours inside one call of the page.
  {name: 'a wait past its limit', runs: ['wait 1\nwait 1e9\n'], exitCode: 2},
];

// Paths where two JSON values differ, with both values.
function differences(a, b, path, out = []) {
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null || typeof a !== 'object') {
    if (JSON.stringify(a) !== JSON.stringify(b)) out.push(`${path}: page ${JSON.stringify(a)} native ${JSON.stringify(b)}`);
    return out;
  }
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
    differences(a[k], b[k], `${path}.${a.type && k === 'children' ? a.type + '>' : ''}${k}`, out);
  }
  return out;
}

function runNative(dataDir, script, frame) {
  const out = mkdtempSync(join(tmpdir(), 'tallowbrine-native-'));
  writeFileSync(join(out, 'script.txt'), script);
  let exitCode = 0;
  let stderr = '';
  try {
    execFileSync(NATIVE, ['--headless', '--script', 'script.txt', '--size', `${frame.width}x${frame.height}`, '--seed', String(SEED),
                          '--data-dir', dataDir, '--assets', join(sourceDir, 'assets')],
                 {cwd: out, stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
  } catch (e) {
    exitCode = e.status;
    stderr = String(e.stderr);
  }
  const files = {};
  for (const name of readdirSync(out)) {
    if (name === 'script.txt' || statSync(join(out, name)).isDirectory()) continue;
    files[name] = name.endsWith('.png') ? readFileSync(join(out, name)).toString('base64') : readFileSync(join(out, name), 'utf8');
  }
  rmSync(out, {recursive: true, force: true});
  return {exitCode, stderr, files};
}

run('driver: the page and the native program agree', async (s) => {
  check(statSync(NATIVE, {throwIfNoEntry: false}), `no native program at ${NATIVE} (build the dev preset)`);
  const failures = [];
  const viewer = await s.context();
  for (const c of CASES) {
   try {
    const dataDir = mkdtempSync(join(tmpdir(), 'tallowbrine-data-'));
    const context = await s.context(DRIVER_PHONE);
    let native;
    let page;
    for (const script of c.runs) {
      page = await driverRun(context, s.base, script, `&seed=${SEED}`);
      native = runNative(dataDir, script, page.frame);
    }
    await context.close();
    rmSync(dataDir, {recursive: true, force: true});

    checkEqual(page.exitCode, native.exitCode, `${c.name}: exit code`);
    if (c.exitCode !== undefined) checkEqual(page.exitCode, c.exitCode, `${c.name}: the exit code it must have`);
    checkEqual(page.stderr.split('\n').filter((l) => l.startsWith('script line')),
               native.stderr.split('\n').filter((l) => l.startsWith('script line')), `${c.name}: script errors`);
    checkEqual(Object.keys(page.files).sort(), Object.keys(native.files).sort(), `${c.name}: files written`);
    for (const [name, text] of Object.entries(native.files)) {
      if (name.endsWith('.png')) {
        // Both draw headless with SDL's software renderer, which blends soft edges a level or two
        // apart between the two builds (a few thousand pixels of a frame); anything more is a
        // different picture.
        check(page.files[name].startsWith('iVBORw0KGgo'), `${c.name}: ${name} is a PNG`);
        const d = await comparePictures(viewer, page.files[name], native.files[name]);
        check(d.largest <= 2 && d.over0 < 0.01, `${c.name}: ${name} differs from the native capture: ${describeDifference(d)}`);
        continue;
      }
      const diffs = differences(JSON.parse(page.files[name]), JSON.parse(text), name);
      check(diffs.length === 0, `${c.name}: ${diffs.length} differences, first ${diffs.slice(0, 12).join('; ')}`);
    }
   } catch (e) {
    failures.push(e.message);
   }
  }
  check(failures.length === 0, failures.join('\n'));
}, {engines: EVERY_ENGINE});
