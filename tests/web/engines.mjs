// The browser engines a phone's browser is built on, each behind the same small seam:
//   engine.launch({report, display}) -> browser; browser.context(profile) -> context;
//   context.newPage() -> page; context.close(); browser.close().
// Chromium gives playwright-core's own objects. Firefox and WebKit give pages with the part of
// playwright's page the portable tests use (goto, reload, url, evaluate, waitForFunction,
// waitForTimeout, screenshot, close) and `pointer(phase, point)`, real input in CSS pixels (a
// touch in Firefox; WebKitGTK's driver turns a touch into the mouse, so a mouse there).
// Console and page errors go to `report(kind, text)`, kind 'console error' or 'page error'.
import {chromium} from 'playwright-core';
import puppeteer from 'puppeteer-core';
import {Builder, Key, Origin} from 'selenium-webdriver';
import {spawn} from 'node:child_process';
import {readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {join} from 'node:path';

const asRoot = process.getuid?.() === 0;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// What a test found wrong, said without a stack.
export class Failure extends Error {}

/// Fails with `message` unless `promise` settles within `ms`.
export function within(ms, promise, message) {
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Failure(message)), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/// Ends a child process: asked, then made to, and waited for.
async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await within(5000, exited, 'still running').catch(() => {
    child.kill('SIGKILL');
    return exited;
  });
}

// ---- Chromium: Debian's chromium through playwright-core -------------------------------------
const chromiumEngine = {
  name: 'chromium',
  needsDisplay: false,
  async launch({report}) {
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                           args: asRoot ? ['--no-sandbox'] : []});
    return {
      playwright: browser,
      async context(profile) {
        const context = await browser.newContext(profile);
        context.on('page', (page) => {
          page.on('pageerror', (e) => report('page error', e.message));
          page.on('console', (m) => { if (m.type() === 'error') report('console error', m.text()); });
        });
        return context;
      },
      close: () => browser.close(),
    };
  },
};

// What portable tests call on a page beyond the engine's own calls.
class PortablePage {
  // Polled; a call that fails while the page navigates is tried again, as playwright's is.
  async waitForFunction(fn, arg, {timeout = 30000, polling = 100} = {}) {
    const until = Date.now() + timeout;
    let failure = '';
    for (;;) {
      try {
        const value = await this.evaluate(fn, arg);
        if (value) return value;
      } catch (e) {
        failure = ` (last call: ${e.message})`;
      }
      if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${String(fn).slice(0, 120)}${failure}`);
      await sleep(polling);
    }
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }
}

// ---- Firefox: Debian's firefox-esr over WebDriver BiDi, through puppeteer-core ----------------
class FirefoxPage extends PortablePage {
  constructor(page) {
    super();
    this.page = page;
  }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  url() { return this.page.url(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  screenshot(options) { return this.page.screenshot(options); }
  close() { return this.page.close(); }

  // Keys to the focused element, as playwright's keyboard sends them.
  get keyboard() { return this.page.keyboard; }

  // A finger, as on Firefox for Android (its touches arrive as touch events).
  async pointer(phase, p) {
    const touch = this.page.touchscreen;
    if (phase === 'down') await touch.touchStart(p.x, p.y);
    else if (phase === 'move') await touch.touchMove(p.x, p.y);
    else await touch.touchEnd();
  }
}

const firefoxEngine = {
  name: 'firefox',
  // Headless, Firefox has no WebGL on a machine without a GPU; on a display it has (Mesa's
  // llvmpipe), so the page draws as it does on a phone.
  needsDisplay: true,
  // Its console says nothing of a file that failed to load.
  quietFailedLoads: true,
  async launch({report, display}) {
    const browser = await puppeteer.launch({browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
                                            headless: false, protocol: 'webDriverBiDi', env: {...process.env, DISPLAY: display}});
    return {
      async context(profile) {
        const context = await browser.createBrowserContext();
        return {
          async newPage() {
            const page = await context.newPage();
            page.on('pageerror', (e) => report('page error', e.message));
            page.on('console', (m) => { if (m.type() === 'error') report('console error', m.text()); });
            await page.setViewport({...profile.viewport, deviceScaleFactor: profile.deviceScaleFactor || 1});
            return new FirefoxPage(page);
          },
          close: () => context.close(),
        };
      },
      async close() {
        await within(15000, browser.close(), 'firefox did not close').catch(() => browser.process()?.kill('SIGKILL'));
      },
    };
  },
};

// ---- WebKit: WebKitGTK's MiniBrowser through WebKitWebDriver, with selenium-webdriver -----------
const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// MiniBrowser's window is never narrower than this many CSS pixels.
const WEBKIT_MIN_WIDTH = 450;
const PROBLEMS_KEY = 'tallowbrine-test-problems';

// WebKitWebDriver speaks no BiDi, so nothing reports the console: the served page gets this
// script before its own, which keeps every error in the tab's session storage (it outlives a
// reload) for the harness to read.
const WATCH_SCRIPT = `(() => {
  window.tallowbrineTestWatch = true;
  const keep = (kind, text) => {
    try {
      const kept = JSON.parse(sessionStorage.getItem('${PROBLEMS_KEY}') || '[]');
      kept.push({kind, text: String(text)});
      sessionStorage.setItem('${PROBLEMS_KEY}', JSON.stringify(kept));
    } catch (e) {}
  };
  const error = console.error.bind(console);
  console.error = (...args) => { keep('console error', args.map(String).join(' ')); error(...args); };
  // Capturing, to hear an element's failed load too (that event does not bubble).
  addEventListener('error', (e) => {
    if (e.error || e.message) keep('page error', e.error ? e.error.message || e.error : e.message);
    else keep('console error', 'failed to load ' + (e.target.src || e.target.href));
  }, true);
  addEventListener('unhandledrejection', (e) => keep('page error', e.reason && e.reason.message || e.reason));
})();
`;

/// Puts the watch into a served copy of the build (its index.html loads it first).
export function addWatch(dir) {
  writeFileSync(join(dir, 'test-watch.js'), WATCH_SCRIPT);
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  if (!/<head[^>]*>/i.test(html)) throw new Failure('index.html has no <head> for the console watch');
  writeFileSync(join(dir, 'index.html'), html.replace(/<head[^>]*>/i, (head) => `${head}\n<script src="test-watch.js"></script>`));
  // A precompressed copy of the old page would be served instead of the watched one.
  for (const name of readdirSync(dir)) if (name.startsWith('index.html.')) rmSync(join(dir, name));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function startWebKitDriver(display) {
  const port = await freePort();
  const child = spawn(process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver', [`--port=${port}`],
                      {env: {...process.env, DISPLAY: display}, stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = `http://127.0.0.1:${port}`;
  for (const until = Date.now() + 10000; Date.now() < until;) {
    if (child.exitCode !== null) break;
    if (await fetch(`${url}/status`).then((r) => r.ok, () => false)) return {child, url};
    await sleep(100);
  }
  await stopChild(child);
  throw new Failure(`WebKitWebDriver did not start: ${stderr.trim()}`);
}

class WebKitPage extends PortablePage {
  constructor(driver, collect) {
    super();
    this.driver = driver;
    this.collect = collect;
  }

  async goto(url) {
    await this.collect();
    await this.driver.get(url);
  }

  async reload() {
    await this.collect();
    await this.driver.navigate().refresh();
  }

  url() { return this.driver.getCurrentUrl(); }

  // Through JSON both ways, so a value comes back as playwright would give it.
  async evaluate(fn, arg) {
    const out = await this.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(JSON.parse(arguments[0])))
        .then((v) => done(JSON.stringify({value: v === undefined ? null : v})), (e) => done(JSON.stringify({error: String(e && e.stack || e)})));`,
      JSON.stringify(arg === undefined ? null : arg));
    const result = JSON.parse(out);
    if ('error' in result) throw new Error(`in the page: ${result.error}`);
    return result.value;
  }

  async screenshot({path}) {
    writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), 'base64'));
  }

  // A context has one window: closing its page leaves it blank, which ends the page as a tab's
  // close does (its lock and its storage are let go).
  async close() {
    await this.collect();
    await this.driver.get('about:blank');
    this.closed = true;
  }

  // Keys to the focused element, as playwright's keyboard sends them (the few keys tests press).
  get keyboard() {
    const named = {Backspace: Key.BACK_SPACE, Enter: Key.ENTER, Escape: Key.ESCAPE};
    const send = (keys) => this.driver.actions({async: true}).sendKeys(keys).perform();
    return {
      press: (key) => send(named[key] ?? key),
      type: (text) => send(text),
    };
  }

  async pointer(phase, p) {
    const actions = this.driver.actions({async: true}).move({x: Math.round(p.x), y: Math.round(p.y), origin: Origin.VIEWPORT, duration: 0});
    if (phase === 'down') actions.press();
    if (phase === 'up') actions.release();
    await actions.perform();
  }
}

const webkitEngine = {
  name: 'webkit',
  needsDisplay: true,
  // The console watch needs its script in the served page.
  watchesInPage: true,
  quietFailedLoads: true,
  async launch({report, display}) {
    // A WebKitWebDriver holds one session, so each context has a driver of its own.
    const drivers = new Set();
    const quit = async (webDriver) => {
      await webDriver.collect?.();
      drivers.delete(webDriver);
      await within(15000, webDriver.session?.quit() || Promise.resolve(), 'MiniBrowser did not quit').catch(() => {});
      await stopChild(webDriver.child);
    };
    return {
      async context(profile) {
        const webDriver = await startWebKitDriver(display);
        drivers.add(webDriver);
        const driver = webDriver.session = await new Builder().usingServer(webDriver.url).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {binary: MINIBROWSER, args: ['--automation']},
        }).build();
        await driver.manage().setTimeouts({script: 60000, pageLoad: 60000});
        // The page's shape at MiniBrowser's least width, plus the window's own chrome.
        const {width, height} = profile.viewport;
        const scale = Math.max(1, WEBKIT_MIN_WIDTH / width);
        const inner = {width: Math.round(width * scale), height: Math.round(height * scale)};
        await driver.manage().window().setRect({width: inner.width, height: inner.height});
        const [innerWidth, innerHeight] = await driver.executeScript('return [innerWidth, innerHeight]');
        await driver.manage().window().setRect({width: 2 * inner.width - innerWidth, height: 2 * inner.height - innerHeight});
        // A served page without the watch would pass whatever its console said: that fails too.
        const collect = webDriver.collect = async () => {
          const seen = await driver.executeScript(`if (location.protocol !== 'http:') return null;
            const kept = sessionStorage.getItem('${PROBLEMS_KEY}');
            sessionStorage.removeItem('${PROBLEMS_KEY}');
            return JSON.stringify({watched: window.tallowbrineTestWatch === true, kept: JSON.parse(kept || '[]')});`).catch(() => null);
          if (!seen) return;
          const {watched, kept} = JSON.parse(seen);
          if (!watched) report('page error', 'the console watch is not in the page, so its errors go unseen');
          for (const {kind, text} of kept) report(kind, text);
        };
        let page = null;
        return {
          async newPage() {
            if (page && !page.closed) throw new Error('a WebKit context holds one page at a time');
            page = new WebKitPage(driver, collect);
            return page;
          },
          close: () => quit(webDriver),
        };
      },
      async close() {
        for (const webDriver of [...drivers]) await quit(webDriver);
      },
      kill() {
        for (const webDriver of drivers) if (webDriver.child.exitCode === null) webDriver.child.kill('SIGKILL');
      },
    };
  },
};

export const ENGINES = {chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine};
export const EVERY_ENGINE = Object.keys(ENGINES);

/// An X server of its own, on the first free display; `stop` ends it (and what still draws on it).
export async function startDisplay() {
  const xvfb = spawn(process.env.XVFB || 'Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1400x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let stderr = '';
  xvfb.stderr.on('data', (d) => { stderr += d; });
  const number = await within(15000, new Promise((resolve, reject) => {
    xvfb.stdio[3].once('data', (d) => resolve(String(d).trim()));
    xvfb.once('exit', () => reject(new Failure(`Xvfb stopped: ${stderr.trim()}`)));
  }), 'Xvfb did not start').catch(async (e) => {
    await stopChild(xvfb);
    throw e;
  });
  return {
    display: `:${number}`,
    stop: () => stopChild(xvfb),
    kill() {
      if (xvfb.exitCode === null) xvfb.kill('SIGKILL');
    },
  };
}
