// A deploy against a browser whose HTTP cache still holds the last build: the host lets the
// browser keep files for an hour, a second build replaces the first, and the new worker's cache
// must hold the second build's files, every one of them, not the first's kept copies.
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {startServer} from '../../scripts/serve-web.mjs';
import {DRIVER_PHONE, check, checkEqual, distDir, openGame, run, sourceDir} from './harness.mjs';

const cacheName = (dist) => readFileSync(join(dist, 'sw.js'), 'utf8').match(/const CACHE = '([^']+)'/)[1];
const sorted = (entries) => Object.fromEntries(entries.sort((a, b) => (a[0] < b[0] ? -1 : 1)));
const digests = (dist) => sorted([...readFileSync(join(dist, 'sw.js'), 'utf8').matchAll(/\['([^']+)', '([0-9a-f]{64})'\]/g)]
  .map((m) => [m[1], m[2]]));

run('deploy: the new worker takes the new build past the HTTP cache', async (s) => {
  const work = mkdtempSync(join(tmpdir(), 'tallowbrine-deploy-'));
  const page = join(work, 'page');
  const dist = join(work, 'dist');
  cpSync(join(sourceDir, 'app/web/page'), page, {recursive: true});
  cpSync(distDir, dist, {recursive: true});
  const server = await startServer(dist, {port: 0, maxAge: 3600});
  try {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const tab = await openGame(await s.context(DRIVER_PHONE), base);
    await tab.evaluate(() => navigator.serviceWorker.ready);
    await tab.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), cacheName(dist), {timeout: 15000});

    // The second build changes the page's script and style; the browser holds both, fresh.
    appendFileSync(join(page, 'page.css'), '\n/* the second build */\n');
    appendFileSync(join(page, 'page.js'), '\n// the second build\n');
    execFileSync('cmake', [`-DPAGE=${page}`, `-DDIST=${dist}`, '-P', join(sourceDir, 'cmake/WebDist.cmake')], {stdio: 'ignore'});
    const second = cacheName(dist);

    const state = await tab.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update();
      const worker = r.installing || r.waiting;
      if (!worker) return 'no new worker';
      if (worker.state === 'activated') return 'activated';
      return new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'activated' || worker.state === 'redundant') resolve(worker.state);
      }));
    });
    checkEqual(state, 'activated', 'the second build\'s worker takes over');
    await tab.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), second, {timeout: 15000});
    const held = await tab.evaluate(async (name) => {
      const cache = await caches.open(name);
      const out = [];
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        out.push(['.' + new URL(request.url).pathname, Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('')]);
      }
      return out;
    }, second);
    const want = digests(dist);
    // Beside the build's files, the host's config.json as the worker found it at its install.
    const {'./config.json': config, ...got} = sorted(held);
    check(config, 'the new cache holds the host\'s config.json');
    checkEqual(Object.keys(got), Object.keys(want), 'the new cache holds every file of the build');
    checkEqual(Object.keys(want).filter((f) => got[f] !== want[f]), [], 'files in the new cache that are not the second build\'s');
  } finally {
    server.close();
    rmSync(work, {recursive: true, force: true});
  }
});
