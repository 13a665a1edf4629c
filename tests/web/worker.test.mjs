// A new build replaces the old offline copy: the worker's cache is named after the build's
// contents, so a changed file makes a new name, and once the new worker takes over the old cache
// is gone and the page gets the new files. An unchanged rebuild keeps the name.
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {startServer} from '../../scripts/serve-web.mjs';
import {DRIVER_PHONE, check, checkEqual, distDir, openGame, run, sourceDir} from './harness.mjs';

const cacheName = (dist) => readFileSync(join(dist, 'sw.js'), 'utf8').match(/const CACHE = '([^']+)'/)[1];
// The page's caches once they are `names`, or as they are after `ms`.
async function cachesOnce(tab, names, ms) {
  const started = Date.now();
  for (;;) {
    const keys = await tab.evaluate(() => caches.keys());
    if (JSON.stringify(keys) === JSON.stringify(names) || Date.now() - started > ms) return keys;
    await tab.waitForTimeout(200);
  }
}
const rebuildPage = (page, dist) =>
  execFileSync('cmake', [`-DPAGE=${page}`, `-DDIST=${dist}`, '-P', join(sourceDir, 'cmake/WebDist.cmake')], {stdio: 'ignore'});

run('worker: a new build replaces the old cache', async (s) => {
  const work = mkdtempSync(join(tmpdir(), 'tallowbrine-builds-'));
  const page = join(work, 'page');
  const dist = join(work, 'dist');
  cpSync(join(sourceDir, 'app/web/page'), page, {recursive: true});
  cpSync(distDir, dist, {recursive: true});
  const server = await startServer(dist, {port: 0});
  try {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const first = cacheName(dist);
    // The small phone: at the big one's 1082x2402 frame this Chromium (software GL) never got to
    // fetching the worker again within a minute of being asked.
    const tab = await openGame(await s.context(DRIVER_PHONE), base);
    await tab.evaluate(() => navigator.serviceWorker.ready);
    checkEqual(await cachesOnce(tab, [first], 10000), [first], 'the first visit caches the build');

    rebuildPage(page, dist);
    checkEqual(cacheName(dist), first, 'an unchanged rebuild keeps the cache name');
    appendFileSync(join(page, 'page.css'), '\n/* the next build */\n');
    rebuildPage(page, dist);
    const second = cacheName(dist);
    check(second !== first, 'a changed file gives a new cache name');

    // As a browser does on a later visit: the worker's file is fetched again and compared. The
    // check itself can take half a minute here, so this waits on the worker's own events.
    const updated = await tab.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      try {
        await r.update();
      } catch (e) {
        return `update failed: ${e}`;
      }
      const worker = r.installing || r.waiting;
      if (!worker) return r.active ? `no new worker (active ${r.active.scriptURL})` : 'no worker at all';
      if (worker.state === 'activated') return 'activated';
      return new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'activated' || worker.state === 'redundant') resolve(worker.state);
      }));
    });
    checkEqual(updated, 'activated', 'the new build\'s worker takes over');
    checkEqual(await cachesOnce(tab, [second], 15000), [second], 'the new worker replaces the old cache');
    await tab.reload();
    await tab.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running', null, {timeout: 30000});
    check((await tab.evaluate(() => caches.match('page.css', {ignoreSearch: true}).then((r) => r.text()))).includes('the next build'),
          'the new cache holds the new files');
  } finally {
    server.close();
    rmSync(work, {recursive: true, force: true});
  }
});
