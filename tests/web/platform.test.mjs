// The platform side in the page: web addresses open in a new tab with no way back to the game,
// http and https only, as on the desktop; analytics lines show on the console and in the list
// tests read, the same lines.
import {Finger, PHONE, byName, capture, centre, check, checkEqual, consoleOf, driverRun, openGame, run, waitForScene} from './harness.mjs';

// The address the support row opens comes from the assets' platform settings, read at each tap.
const ADDRESSES = [
  {url: 'https://example.test/help?q=1', opens: 'https://example.test/help?q=1'},
  {url: 'HTTP://Example.test/Help', opens: 'http://example.test/Help'},
  {url: 'javascript:alert(1)'},
  {url: 'file:///etc/passwd'},
  {url: 'data:text/html,<p>hi</p>'},
  {url: 'mailto:help@example.test'},
  {url: 'ftp://example.test/help'},
  {url: 'https://example.test/a b'},
];

run('platform: web addresses and analytics', async (s) => {
  s.expectErrors(/^\[desktop\] not opening .*: only http and https addresses are opened$/);
  const context = await s.context(PHONE);
  await context.route(/^https?:\/\/(example\.test|corvalune\.games)\//i,
                      (route) => route.fulfill({status: 200, contentType: 'text/html', body: '<title>elsewhere</title>'}));
  await driverRun(context, s.base, 'set tutorial_completed true\n');
  const messages = consoleOf(context);
  const page = await openGame(context, s.base);
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(1000);
  const finger = await Finger.on(page);
  const tapNamed = async (name) => finger.tap(centre(byName(await page.evaluate(() => window.tallowbrine.dump()), name)));
  await tapNamed('settings');
  await page.waitForTimeout(1200);
  await capture(page, 'phone-settings');
  await tapNamed('sound');
  await page.waitForTimeout(300);
  await tapNamed('sound');
  await page.waitForTimeout(300);

  const opened = async (tap) => {
    const tab = context.waitForEvent('page', {timeout: 2000}).catch(() => null);
    await tap();
    const p = await tab;
    if (!p) return null;
    await p.waitForLoadState();
    const seen = {url: p.url(), opener: await p.evaluate(() => window.opener)};
    await p.close();
    return seen;
  };
  checkEqual(await opened(() => tapNamed('share')), {url: 'https://corvalune.games/games/tallowbrine/share', opener: null},
             'sharing opens the share page in a tab of its own');
  for (const a of ADDRESSES) {
    await page.evaluate((url) => FS.writeFile('/assets/config/platform.json', JSON.stringify({supportUrl: url})), a.url);
    const before = messages.length;
    const seen = await opened(() => tapNamed('support'));
    if (a.opens) {
      checkEqual(seen, {url: a.opens, opener: null}, `${a.url} opens in a new tab`);
    } else {
      checkEqual(seen, null, `${a.url} is not opened`);
      check(messages.slice(before).some((m) => m.type === 'error' && m.text.includes('only http and https')), `${a.url}: the refusal is said`);
    }
  }

  const lines = await page.evaluate(() => window.tallowbrine.analytics());
  checkEqual(lines.map((l) => JSON.parse(l).event), ['sound_off', 'sound_on', 'share_app'], 'the analytics list');
  checkEqual(messages.filter((m) => m.text.startsWith('[analytics] ')).map((m) => [m.type, m.text]),
             lines.map((l) => ['info', `[analytics] ${l}`]), 'the console shows the same lines');
});
