// The scores service for the page's tests: the real program on a free loopback port with its own
// SQLite file, allowing the test page's origin.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {startServer} from '../../scripts/serve-web.mjs';
import {Failure, check, sourceDir} from './harness.mjs';

export const SERVICE = process.env.TALLOWBRINE_SCORES_SERVICE || join(sourceDir, 'build/dev/server/tallowbrine-scores');

/// Resolves to {child, url, log()} once it listens (on `listen`, a free port by default); it is
/// killed when the test's process exits.
export function startService(dir, origin, {listen = '127.0.0.1:0', extraArgs = []} = {}) {
  const child = spawn(SERVICE, ['--db', join(dir, 'scores.sqlite'), '--listen', listen, '--cors-origin', origin,
                                ...extraArgs], {stdio: ['ignore', 'pipe', 'pipe']});
  process.once('exit', () => child.kill());
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const at = /listening on (127\.0\.0\.1:\d+)/.exec(out);
      if (at) resolve({child, url: `http://${at[1]}`, log: () => log});
    });
    child.once('exit', (code) => reject(new Failure(`the scores service stopped (${code}): ${log}`)));
    setTimeout(() => reject(new Failure('the scores service did not start within 10 s')), 10000);
  });
}

/// Polls `probe` every 250 ms until it answers something true; fails with `what` after `ms`.
export async function until(what, probe, ms) {
  const started = Date.now();
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() - started > ms) throw new Failure(`${what} within ${ms / 1000} s`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

/// The page served from a copy of the build whose config.json names a service of the test's own,
/// both on loopback. `body` gets {base, work, service, startServiceAgain()}: the last starts the
/// service again where it was, on the same store, after the test stopped it. Everything stops and
/// is removed once `body` is done.
export async function withPageAndService(s, name, body) {
  check(statSync(SERVICE, {throwIfNoEntry: false}), `no scores service at ${SERVICE} (build the dev preset)`);
  const work = mkdtempSync(join(tmpdir(), `tallowbrine-page-${name}-`));
  const dist = join(work, 'dist');
  s.copyDist(dist);
  const server = await startServer(dist, {port: 0});
  const base = `http://127.0.0.1:${server.address().port}/`;
  const origin = new URL(base).origin;
  const setup = {base, work, service: null};
  try {
    setup.service = await startService(work, origin);
    const listen = new URL(setup.service.url).host;
    setup.startServiceAgain = async () => (setup.service = await startService(work, origin, {listen}));
    writeFileSync(join(dist, 'config.json'), JSON.stringify({scores: setup.service.url}));
    await body(setup);
  } finally {
    setup.service?.child.kill();
    server.close();
    rmSync(work, {recursive: true, force: true});
  }
}
