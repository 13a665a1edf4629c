// What a browser may hold back, and what the game does then: with no IndexedDB (missing, refused
// or failing) it runs on an in-memory store and says so once; with no Web Audio it plays silently
// and says so once; a damaged store in IndexedDB is set aside, kept whole, and the game starts fresh.
import {Finger, PHONE, check, checkEqual, consoleOf, dataFiles, openGame, playTutorial, run, waitForScene} from './harness.mjs';

const NO_STORAGE = [
  {name: 'no IndexedDB', init: () => Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true})},
  {name: 'IndexedDB refuses to open', init: () => {
    IDBFactory.prototype.open = () => { throw new DOMException('not in this mode', 'SecurityError'); };
  }},
  {name: 'IndexedDB fails to open', init: () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => {
        request.error = new DOMException('quota exceeded', 'QuotaExceededError');
        if (request.onerror) request.onerror.call(request, {target: request, preventDefault() {}});
      });
      return request;
    };
  }},
];

const DAMAGE = [
  {name: 'not a database', how: 'header'},
  {name: 'a database with scrambled pages', how: 'pages'},
];

const said = (messages, pattern) => messages.filter((m) => pattern.test(m.text)).map((m) => m.type);

run('fallbacks: no IndexedDB, no audio, a damaged store', async (s) => {
  s.expectErrors(/^\[store\] '\/data\/store\.sqlite' is unreadable .*starting a fresh store$/);
  for (const c of NO_STORAGE) {
    const context = await s.context(PHONE);
    await context.addInitScript(c.init);
    const messages = consoleOf(context);
    const page = await openGame(context, s.base);
    checkEqual(await page.evaluate(() => [window.tallowbrine.state, window.tallowbrine.storage]), ['running', 'memory'],
               `${c.name}: the game runs on memory`);
    await playTutorial(page, await Finger.on(page));
    checkEqual((await page.evaluate(() => window.tallowbrine.store())).tutorial_completed, true,
               `${c.name}: the in-memory store keeps what this visit stores`);
    await page.evaluate(() => window.tallowbrine.synced());
    checkEqual(said(messages, /in-memory store/), ['warning'], `${c.name}: said once on the console, as a warning`);
    await context.close();
  }

  {
    const context = await s.context(PHONE);
    await context.addInitScript(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    const messages = consoleOf(context);
    const page = await openGame(context, s.base);
    await playTutorial(page, await Finger.on(page));
    checkEqual(await page.evaluate(() => window.tallowbrine.audioState()), 'none', 'no audio: nothing to play on');
    checkEqual(said(messages, /silently/), ['warning'], 'no audio: said once on the console, as a warning');
    await context.close();
  }

  for (const c of DAMAGE) {
    const context = await s.context(PHONE);
    // A store with something in it, then damaged where IndexedDB keeps it.
    const setUp = await context.newPage();
    await setUp.goto(`${s.base}?driver`);
    await setUp.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'driver', null, {timeout: 30000});
    checkEqual((await setUp.evaluate((script) => window.tallowbrine.run(script), 'set tutorial_completed true\nset coins 777\n')).exitCode,
               0, `${c.name}: the store is written`);
    const damaged = await setUp.evaluate(async (how) => {
      const bytes = FS.readFile('/data/store.sqlite');
      if (how === 'header') bytes.set(new TextEncoder().encode('these are not the bytes of a database'), 0);
      else for (let i = 100; i < bytes.length; ++i) bytes[i] = (i * 131) & 0xff;
      FS.writeFile('/data/store.sqlite', bytes);
      await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
      return Array.from(bytes);
    }, c.how);
    await setUp.close();

    const page = await openGame(context, s.base);
    checkEqual(await page.evaluate(() => window.tallowbrine.state), 'running', `${c.name}: the game starts`);
    await waitForScene(page, 'TutorialScene', 15000);
    const store = await page.evaluate(() => window.tallowbrine.store());
    check(store.coins !== 777 && !store.tutorial_completed, `${c.name}: a fresh store, not ${JSON.stringify(store)}`);
    const aside = (await dataFiles(page)).filter((n) => n.startsWith('store.sqlite.corrupt-'));
    checkEqual(aside.length, 1, `${c.name}: the damaged store is set aside`);
    const kept = await page.evaluate((name) => Array.from(FS.readFile(`/data/${name}`)), aside[0]);
    check(JSON.stringify(kept) === JSON.stringify(damaged), `${c.name}: what is set aside is the damaged file, whole`);

    // The fresh store is the one IndexedDB keeps now; nothing is set aside twice.
    await page.evaluate(() => window.tallowbrine.synced());
    await page.reload();
    await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
    checkEqual((await page.evaluate(() => window.tallowbrine.store())).session_count, 2, `${c.name}: the fresh store lasts`);
    checkEqual((await dataFiles(page)).filter((n) => n.startsWith('store.sqlite.corrupt-')), aside,
               `${c.name}: the damaged store is set aside once`);
    await context.close();
  }
});
