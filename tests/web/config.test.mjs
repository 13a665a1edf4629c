// The host's config.json is never pinned by the offline copy: a page under the worker reads the
// network's current one, and the last one it saw only when there is no network.
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {startServer} from '../../scripts/serve-web.mjs';
import {DRIVER_PHONE, check, checkEqual, distDir, openGame, run} from './harness.mjs';

run('config: the worker fetches config.json from the network first', async (s) => {
  const work = mkdtempSync(join(tmpdir(), 'tallowbrine-config-'));
  const dist = join(work, 'dist');
  cpSync(distDir, dist, {recursive: true});
  const server = await startServer(dist, {port: 0});
  try {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const context = await s.context(DRIVER_PHONE);
    const first = {scores: 'https://first.example'};
    // A service that is nowhere: the page says it cannot reach it.
    s.expectErrors(/ERR_NAME_NOT_RESOLVED|ERR_INTERNET_DISCONNECTED|\[scores\] no ticket for the moves mode/);
    writeFileSync(join(dist, 'config.json'), JSON.stringify(first));
    const tab = await openGame(context, base);
    await tab.evaluate(() => navigator.serviceWorker.ready);
    // The first visit read its config.json before the worker was there; offline at once, the
    // worker still has the copy it fetched when it installed.
    await tab.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 30000});
    await context.setOffline(true);
    const installed = await tab.evaluate(() => fetch('config.json').then((r) => r.text(), (e) => `no answer: ${e}`));
    checkEqual(installed.startsWith('{') ? JSON.parse(installed) : installed, first, 'offline before any visit under the worker');
    await context.setOffline(false);
    writeFileSync(join(dist, 'config.json'), '{}');
    await tab.reload();
    await tab.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 30000});
    const config = () => tab.evaluate(() => fetch('config.json').then((r) => r.text(), (e) => `no answer: ${e}`));
    checkEqual(JSON.parse(await config()), {}, 'the build\'s config.json names no service');

    const hosted = {scores: 'https://scores.example'};
    writeFileSync(join(dist, 'config.json'), JSON.stringify(hosted));
    checkEqual(JSON.parse(await config()), hosted, 'the host\'s edit is read at once, not the cached copy');

    await context.setOffline(true);
    const offline = await config();
    check(offline.startsWith('{'), `offline the last copy is served: ${offline}`);
    checkEqual(JSON.parse(offline), hosted, 'offline the last copy seen is served');
    await context.setOffline(false);
  } finally {
    server.close();
    rmSync(work, {recursive: true, force: true});
  }
});
