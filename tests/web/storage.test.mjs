// What IndexedDB gives back and what it may refuse: only the data folder's own entries come back
// (one planted outside it is dropped with a warning), a malformed entry is removed instead of
// stopping every later save, and a save the browser refuses is an error on screen and exit 3 for
// the driver.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {DRIVER_PHONE, Failure, PHONE, capture, check, checkEqual, consoleOf, openGame, run, sourceDir} from './harness.mjs';

// Planted beside a real store, in IDBFS's layout; none may reach the page's files.
const OUTSIDE = [
  {key: '/assets/config/platform.json', asset: 'config/platform.json'},
  {key: '/data/../assets/fonts/NunitoSans-Bold.ttf', asset: 'fonts/NunitoSans-Bold.ttf'},
  {key: '/data/./store.sqlite'},
  {key: '/data-old/store.sqlite'},
];

// Entries IDBFS itself stored no such way; each once stopped every later save.
const MALFORMED = [
  {name: 'a timestamp that is a number', timestamp: 'number'},
  {name: 'a timestamp that is text', timestamp: 'text'},
  {name: 'no mode', mode: 'none'},
];

const openDriver = async (context, base) => {
  const page = await context.newPage();
  await page.goto(`${base}?driver`);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  return page;
};

// A run that never comes back is a save that hung: bounded, so the test says so.
async function runScript(page, script) {
  const outcome = page.evaluate((s) => window.tallowbrine.run(s), script);
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 20000));
  const result = await Promise.race([outcome, timeout]);
  if (!result) throw new Failure(`the run of ${JSON.stringify(script)} never finished (its save hung)`);
  return result;
}

const storedCoins = async (page) => JSON.parse((await runScript(page, 'store s.json\n')).files['s.json']).coins;

// Puts `entry` (made in the page: dates and bytes are the browser's own) under `key`.
function plant(page, key, shape) {
  return page.evaluate(([key, shape]) => new Promise((resolve, reject) => {
    const entry = {timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode('planted')};
    if (shape.timestamp === 'number') entry.timestamp = Date.now();
    if (shape.timestamp === 'text') entry.timestamp = '2027-01-01';
    if (shape.mode === 'none') delete entry.mode;
    const tx = FS.filesystems.IDBFS.dbs['/data'].transaction(['FILE_DATA'], 'readwrite');
    tx.objectStore('FILE_DATA').put(entry, key);
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error);
  }), [key, shape]);
}

const storedKeys = (page) => page.evaluate(() => new Promise((resolve) => {
  const request = FS.filesystems.IDBFS.dbs['/data'].transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
  request.onsuccess = () => resolve(request.result.map(String));
}));

const bytesAt = (page, path) => page.evaluate((p) => (FS.analyzePath(p).exists ? Array.from(FS.readFile(p)) : null), path);

// One entry planted beside a store of 777 coins: a later visit drops it and says so once, stores
// 555 coins, and the visit after finds them; the entry is gone from IndexedDB.
async function plantedThenPlayed(s, key, shape) {
  const context = await s.context(DRIVER_PHONE);
  const messages = consoleOf(context);
  const page = await openDriver(context, s.base);
  checkEqual((await runScript(page, 'set coins 777\n')).exitCode, 0, `${key}: the store is written`);
  await plant(page, key, shape);
  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  const played = await runScript(page, 'set coins 555\n');
  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  return {context, page, messages, played, coins: await storedCoins(page), keys: await storedKeys(page)};
}

function checkDropped(c, label, key) {
  checkEqual(c.played.exitCode, 0, `${label}: the run beside it stores`);
  checkEqual(c.coins, 555, `${label}: what the run stored is there after a reload`);
  check(!c.keys.includes(key), `${label}: IndexedDB no longer holds it (${c.keys.join(', ')})`);
  const said = c.messages.filter((m) => m.text.startsWith('[storage] dropped'));
  checkEqual(said.map((m) => m.type), ['warning'], `${label}: one warning`);
  check(said[0].text.includes(`'${key}'`), `${label}: the warning names it: ${said[0].text}`);
}

async function refusedSaves(s) {
  s.expectErrors(/^\[storage\] cannot save to IndexedDB \(QuotaExceededError/);
  // The browser's answer to a full quota: the write's transaction aborts with QuotaExceededError.
  const full = () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      const tx = this.transaction;
      if (window.storageFull && !tx.refused) {
        tx.refused = true;
        Object.defineProperty(tx, 'error', {value: new DOMException('the quota is used up', 'QuotaExceededError')});
        tx.abort();
      }
      return request;
    };
    window.storageFull = new URLSearchParams(location.search).has('full');
  };

  // The driver: a `set` that never reached IndexedDB is exit 3, and a reload indeed lacks it.
  const context = await s.context(DRIVER_PHONE);
  await context.addInitScript(full);
  let page = await openDriver(context, s.base);
  checkEqual((await runScript(page, 'set coins 777\n')).exitCode, 0, 'quota: the store is written while there is room');
  await page.evaluate(() => { window.storageFull = true; });
  const refused = await runScript(page, 'set coins 555\n');
  checkEqual(refused.exitCode, 3, 'quota: a run whose save was refused exits 3');
  check(/^\[storage\] cannot save to IndexedDB \(QuotaExceededError/m.test(refused.stderr), `quota: the run says why: ${refused.stderr}`);
  await page.reload();
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
  checkEqual(await storedCoins(page), 777, 'quota: the refused value is gone after a reload, as the run said');
  await context.close();

  // The game: a line on screen while nothing is saved, gone once a save works again.
  const game = await s.context(PHONE);
  await game.addInitScript(full);
  page = await openGame(game, s.base, '?full');
  checkEqual(await page.evaluate(() => window.tallowbrine.state), 'running', 'quota: the game still runs');
  await page.waitForFunction(() => {
    const strip = document.getElementById('storage-problem');
    return strip && !strip.hidden && /storage for this game is full/.test(strip.textContent);
  }, null, {timeout: 15000});
  await page.waitForTimeout(1500);
  await capture(page, 'storage-full');
  await page.evaluate(() => {
    window.storageFull = false;
    Module.tallowbrinePage.requestSync();
    return window.tallowbrine.synced();
  });
  check(await page.evaluate(() => document.getElementById('storage-problem').hidden), 'quota: the line goes once a save works');
  await game.close();
}

run('storage: planted entries, malformed entries, refused saves', async (s) => {
  const assets = join(sourceDir, 'assets');
  for (const c of OUTSIDE) {
    const result = await plantedThenPlayed(s, c.key, {});
    checkDropped(result, c.key, c.key);
    if (c.asset) {
      checkEqual(await bytesAt(result.page, `/assets/${c.asset}`), Array.from(readFileSync(join(assets, c.asset))),
                 `${c.key}: the asset is the build's own`);
    }
    checkEqual(await bytesAt(result.page, '/data-old/store.sqlite'), null, `${c.key}: nothing is made outside the data folder`);
    await result.context.close();
  }
  for (const c of MALFORMED) {
    const result = await plantedThenPlayed(s, '/data/notes.txt', c);
    checkDropped(result, c.name, '/data/notes.txt');
    await result.context.close();
  }
  await refusedSaves(s);
});
