// ?mute and ?no-ads do what --mute and --no-ads do: no sound at all (no audio context even after
// a touch); no banner and no interstitial, and the store's video pays at once. The interstitial
// needs two minutes of play, so the driver runs that part, in the page and natively.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {DRIVER_PHONE, Finger, PHONE, byName, capture, centre, check, checkEqual, driverRun, openGame, run, sourceDir,
        waitForScene} from './harness.mjs';

const NATIVE = process.env.TALLOWBRINE_NATIVE || join(sourceDir, 'build/dev/app/tallowbrine');
const dumpOf = (page) => page.evaluate(() => window.tallowbrine.dump());

// Past the interstitials' pacing on home, then a popup closes: where an interstitial shows.
const PAST_THE_PACING = 'set tutorial_completed true\nwait 2\nwait 125\npress settings\nwait 1\npress close\nwait 4\ncalls calls.json\n';
const interstitialsShown = (calls) => JSON.parse(calls).platform.filter((c) => c.method === 'showInterstitialAd').length;

function runNative(args, script) {
  const dir = mkdtempSync(join(tmpdir(), 'tallowbrine-options-'));
  try {
    writeFileSync(join(dir, 'script.txt'), script);
    execFileSync(NATIVE, ['--headless', '--script', 'script.txt', '--size', '720x1280', '--data-dir', join(dir, 'data'),
                          '--assets', join(sourceDir, 'assets'), ...args],
                 {cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
    return readFileSync(join(dir, 'calls.json'), 'utf8');
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Home with the tutorial done, a touch on the store and its video button; what the player saw.
async function storeVideo(s, query) {
  const context = await s.context(PHONE);
  await driverRun(context, s.base, 'set tutorial_completed true\nset coins 100\n');
  const page = await openGame(context, s.base, query);
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(1000);
  const finger = await Finger.on(page);
  const banner = !!byName(await dumpOf(page), 'ad_banner');
  await finger.tap(centre(byName(await dumpOf(page), 'store')));
  await page.waitForTimeout(1200);
  await finger.tap(centre(byName(await dumpOf(page), 'watch_ad')));
  await page.waitForTimeout(600);
  const seen = {banner, video: !!byName(await dumpOf(page), 'ad_rewarded_video'),
                coins: (await page.evaluate(() => window.tallowbrine.store())).coins,
                audio: await page.evaluate(() => window.tallowbrine.audioState())};
  await capture(page, `phone-options${query.replace(/[?&=]/g, '-')}`);
  await context.close();
  return seen;
}

run('options: ?mute and ?no-ads', async (s) => {
  checkEqual(await storeVideo(s, ''), {banner: true, video: true, coins: 100, audio: 'running'},
             'by default: a banner, a video to watch before the reward, sound after a touch');
  checkEqual(await storeVideo(s, '?mute&no-ads'), {banner: false, video: false, coins: 400, audio: 'none'},
             '?mute&no-ads: no banner, the reward at once, no sound');

  // Each run on a fresh data folder, as the native one.
  const page = {ads: await driverRun(await s.context(DRIVER_PHONE), s.base, PAST_THE_PACING),
                noAds: await driverRun(await s.context(DRIVER_PHONE), s.base, PAST_THE_PACING, '&no-ads')};
  for (const [name, result] of Object.entries(page)) checkEqual(result.exitCode, 0, `the ${name} run ends well`);
  checkEqual(interstitialsShown(page.ads.files['calls.json']), 1, 'past the pacing an interstitial shows');
  checkEqual(interstitialsShown(page.noAds.files['calls.json']), 0, 'with ?no-ads none does');
  check(page.noAds.files['calls.json'] === runNative(['--no-ads'], PAST_THE_PACING),
        '?no-ads makes the same platform calls as --no-ads');
});
