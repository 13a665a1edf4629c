// One tab plays at a time, and a waiting tab takes over when the playing one closes: through Web
// Locks, and through the BroadcastChannel roll-call that stands in where there are none.
import {PHONE, capture, checkEqual, openGame, run} from './harness.mjs';

const LOCKS = [
  {name: 'Web Locks'},
  {name: 'a roll-call', init: () => Object.defineProperty(Navigator.prototype, 'locks', {value: undefined, configurable: true})},
];

const stateOf = (page) => page.evaluate(() => window.tallowbrine.state);

run('tabs: the waiting tab takes over', async (s) => {
  for (const c of LOCKS) {
    const context = await s.context(PHONE);
    if (c.init) await context.addInitScript(c.init);
    const first = await openGame(context, s.base);
    checkEqual(await stateOf(first), 'running', `${c.name}: the first tab plays`);
    await first.evaluate(() => window.tallowbrine.synced());
    const second = await openGame(context, s.base);
    checkEqual(await stateOf(second), 'other-tab', `${c.name}: the second tab waits`);
    await second.waitForTimeout(1000);
    checkEqual(await stateOf(second), 'other-tab', `${c.name}: and goes on waiting while the first is open`);

    await first.close();
    await second.waitForFunction(() => window.tallowbrine.state === 'running', null, {timeout: 15000})
      .catch(() => {});
    checkEqual(await stateOf(second), 'running', `${c.name}: the second tab plays once the first has closed`);
    checkEqual(await second.evaluate(() => [window.tallowbrine.store().session_count, window.tallowbrine.renderer()]), [2, 'gles2'],
               `${c.name}: on the first tab's data, drawn with WebGL`);
    await second.waitForTimeout(1500);
    await capture(second, `tabs-taken-over-${c.init ? 'roll-call' : 'locks'}`);
    await context.close();
  }
});
