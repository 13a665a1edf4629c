// Every screen a player reaches from home, on a phone and on a tall tablet: each comes up and
// goes away by touch without a page or console error, the picture fills the viewport at the
// screen's own pixel density and letterboxes after a resize, and a capture of each is left for a
// person to look at.
import {Failure, Finger, PHONE, TALL_TABLET, byName, capture, centre, checkEqual, driverRun, nodes, openGame, run,
        waitForScene} from './harness.mjs';

const dumpOf = (page) => page.evaluate(() => window.tallowbrine.dump());
// A node of this type or name is on screen.
const shows = (dump, what) => nodes(dump).some((n) => (n.type === what || n.name === what) && n.visible);

async function until(page, test, what) {
  for (const started = Date.now(); !test(await dumpOf(page));) {
    if (Date.now() - started > 5000) throw new Failure(`${what}: not within 5 s`);
    await page.waitForTimeout(100);
  }
}

// From home: what to touch, what then shows, how it goes away.
const HOME_SCREENS = [
  {name: 'store', touch: 'store', shows: 'StorePopup', leave: 'close'},
  {name: 'settings', touch: 'settings', shows: 'SettingsPopup', leave: 'close'},
  {name: 'rate-popup', touch: 'rate_app', shows: 'RateAppPopup', leave: 'close'},
  {name: 'more-apps-popup', touch: 'more_apps', shows: 'MoreAppsPopup', leave: 'close'},
  {name: 'leaderboard', touch: 'leaderboard', shows: 'leaderboard_panel', leave: 'leaderboard_box'},
];

async function tour(s, profile, prefix) {
  const context = await s.context(profile);
  await driverRun(context, s.base, 'set tutorial_completed true\nset coins 1200\n');
  const page = await openGame(context, s.base);
  const {width, height} = profile.viewport;
  checkEqual(await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const c = document.getElementById('canvas');
    return [box.width, box.height, c.width, c.height];
  }), [width, height, Math.round(width * profile.deviceScaleFactor), Math.round(height * profile.deviceScaleFactor)],
  `${prefix}: the canvas fills the viewport at the screen's density`);
  const finger = await Finger.on(page);
  const tap = async (name) => finger.tap(centre(byName(await dumpOf(page), name)));
  await waitForScene(page, 'HomeScene', 15000);
  await page.waitForTimeout(1200);
  await capture(page, `${prefix}-home`);
  for (const screen of HOME_SCREENS) {
    await tap(screen.touch);
    await until(page, (d) => shows(d, screen.shows), `${prefix}: ${screen.name} shows`);
    await page.waitForTimeout(1000);
    await capture(page, `${prefix}-${screen.name}`);
    await tap(screen.leave);
    await until(page, (d) => !shows(d, screen.shows), `${prefix}: ${screen.name} goes away`);
    await page.waitForTimeout(600);
  }
  await tap('moves');
  await waitForScene(page, 'GameScene');
  await page.waitForTimeout(1500);
  await capture(page, `${prefix}-moves-game`);
  await tap('back');
  await until(page, (d) => shows(d, 'LeavePopup'), `${prefix}: the back button asks before leaving`);
  await page.waitForTimeout(800);
  await capture(page, `${prefix}-leave-popup`);
  await tap('no');
  await page.waitForTimeout(800);
  checkEqual(shows(await dumpOf(page), 'LeavePopup'), false, `${prefix}: "no" keeps the game`);
  await tap('coins');
  await until(page, (d) => shows(d, 'StorePopup'), `${prefix}: the coins open the store`);
  await page.waitForTimeout(1000);
  await capture(page, `${prefix}-game-store`);
  await tap('close');
  await until(page, (d) => !shows(d, 'StorePopup'), `${prefix}: the store closes`);

  // A later resize (an address bar showing, a window made wider) scales the same frame to fit,
  // letterboxed, and touches land where the picture now is.
  await page.setViewportSize({width: width + 200, height: Math.round(height * 0.75)});
  await page.waitForTimeout(500);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v));
  });
  const scaledWidth = Math.round(width * 0.75);
  checkEqual(box, [Math.round((width + 200 - scaledWidth) / 2), 0, scaledWidth, Math.round(height * 0.75)],
             `${prefix}: the picture scales to the new height, centred`);
  await capture(page, `${prefix}-resized`);
  await tap('coins');
  await until(page, (d) => shows(d, 'StorePopup'), `${prefix}: a touch after the resize lands on the coins`);
  await context.close();
}

run('screens: every screen from home, on a phone and a tall tablet', async (s) => {
  await tour(s, PHONE, 'phone');
  await tour(s, TALL_TABLET, 'tablet');
});
