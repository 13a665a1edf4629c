// The address and a driver script are outside input. A query value is checked before it becomes
// a program argument: a bad one starts nothing and the page says which; and a driver script
// writes only inside its run folder, never over the store or an asset.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {DRIVER_PHONE, capture, check, checkEqual, openGame, run, sourceDir} from './harness.mjs';

const NEWLINES = '%0A--data-dir%0A/x';
const BAD_ADDRESSES = [
  {query: `?seed=1${NEWLINES}`, says: 'bad seed'},
  {query: `?driver&seed=1${NEWLINES}`, says: 'bad seed'},
  {query: '?seed=-1', says: 'bad seed'},
  {query: '?seed=4294967296', says: 'bad seed'},
  {query: '?seed=0x10', says: 'bad seed'},
  {query: '?seed=', says: 'bad seed'},
  {query: '?seed=3&seed=three', says: 'bad seed'},
  {query: `?driver&renderer=sdl${NEWLINES}`, says: 'bad renderer'},
  {query: `?driver&mute=${NEWLINES}`, says: 'bad mute'},
];
const GOOD_ADDRESSES = [
  {query: '?seed=4294967295&mute&no-ads&renderer=gles', state: 'running'},
  {query: '?driver&seed=0&no-ads', state: 'driver'},
];

// Each writes over the store or an asset when it is not kept in the run's folder.
const ESCAPES = [
  'dump ../../data/store.sqlite',
  'store /data/store.sqlite',
  'calls ../../assets/config/platform.json',
  'capture run-9/../../../data/store.sqlite',
];

const openDriver = async (context, base) => {
  const page = await context.newPage();
  await page.goto(`${base}?driver`);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  return page;
};

run('address: query values and driver files', async (s) => {
  for (const c of BAD_ADDRESSES) {
    const context = await s.context(DRIVER_PHONE);
    const page = await openGame(context, s.base, c.query);
    await page.waitForTimeout(500);
    const seen = await page.evaluate(() => {
      const box = document.getElementById('load-failure');
      const program = typeof FS !== 'undefined';
      return {state: window.tallowbrine.state, shown: box && !box.hidden ? box.textContent : null,
              game: program ? window.tallowbrine.dump() : null,
              made: program ? ['/x', '/data'].filter((p) => FS.analyzePath(p).exists) : []};
    });
    checkEqual(seen.state, 'failed', `${c.query}: the page does not start`);
    check(seen.shown && seen.shown.startsWith(c.says), `${c.query}: the page says "${c.says}", not ${JSON.stringify(seen.shown)}`);
    checkEqual([seen.game, seen.made], [null, []], `${c.query}: no game, no folder`);
    if (c.query.startsWith('?driver')) {
      const refused = await page.evaluate(() => window.tallowbrine.run('store s.json\n').then(() => 'ran', (e) => e.message));
      check(refused.startsWith(c.says), `${c.query}: the driver runs nothing: ${refused}`);
    }
    if (c === BAD_ADDRESSES[0]) await capture(page, 'address-bad-seed');
    await context.close();
  }
  for (const c of GOOD_ADDRESSES) {
    const context = await s.context(DRIVER_PHONE);
    const page = await openGame(context, s.base, c.query);
    checkEqual(await page.evaluate(() => window.tallowbrine.state), c.state, `${c.query}: starts`);
    await context.close();
  }

  const context = await s.context(DRIVER_PHONE);
  const page = await openDriver(context, s.base);
  const runScript = (script) => page.evaluate((text) => window.tallowbrine.run(text), script);
  checkEqual((await runScript('set coins 777\n')).exitCode, 0, 'the store is written');
  const storeBytes = () => page.evaluate(() => Array.from(FS.readFile('/data/store.sqlite')));
  const platformBytes = () => page.evaluate(() => Array.from(FS.readFile('/assets/config/platform.json')));
  const before = {store: await storeBytes(), platform: Array.from(readFileSync(join(sourceDir, 'assets/config/platform.json')))};
  for (const line of ESCAPES) {
    const result = await runScript(`set coins 1\n${line}\n`);
    checkEqual(result.exitCode, 2, `${line}: refused as a bad line`);
    check(result.stderr.includes("script line 2: the page's driver writes only inside its run folder"), `${line}: says why: ${result.stderr}`);
    checkEqual({store: await storeBytes(), platform: await platformBytes()}, before, `${line}: the store and the assets are untouched`);
  }
  const after = await runScript('store s.json\n');
  checkEqual([after.exitCode, JSON.parse(after.files['s.json']).coins], [0, 777], 'nothing of the refused scripts ran');
  await context.close();
});
