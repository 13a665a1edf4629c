// The page around the program: the canvas and its fit, the data folder in IndexedDB, the one-tab
// lock, page events as the application's hooks, and the scripted driver for tests.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const driverMode = params.has('driver');
  let canvas = document.getElementById('canvas');
  const goodbye = document.getElementById('goodbye');
  const DATA = '/data';
  const LOCK = 'tallowbrine-data';

  // ---- the frame: fixed at start, as a phone's screen is -----------------------------------
  // Portrait always: a window wider than a tablet's 3:4 gets a 9:16 frame of its height.
  function startFrame() {
    const dpr = window.devicePixelRatio || 1;
    let w = window.innerWidth;
    const h = window.innerHeight;
    if (w > h * 0.75) w = Math.round(h * 9 / 16);
    const clamp = (v) => Math.max(1, Math.min(16384, Math.round(v * dpr)));
    return {cssWidth: w, cssHeight: h, width: clamp(w), height: clamp(h)};
  }
  const frame = startFrame();

  // Later resizes scale the picture to fit, letterboxed; SDL maps touches through the canvas box.
  function fitCanvas() {
    const scale = Math.min(window.innerWidth / frame.cssWidth, window.innerHeight / frame.cssHeight);
    canvas.style.width = `${frame.cssWidth * scale}px`;
    canvas.style.height = `${frame.cssHeight * scale}px`;
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);

  // ---- the address's options --------------------------------------------------------------
  // Every value is checked before it becomes a program argument: a bad one stops the start.
  const QUERY_OPTIONS = {
    seed: {valid: (v) => /^[0-9]{1,10}$/.test(v) && Number(v) <= 0xffffffff, rule: 'a whole number from 0 to 4294967295'},
    renderer: {valid: (v) => v === 'gles' || v === 'sdl', rule: 'gles or sdl'},
    mute: {valid: (v) => v === '', rule: 'no value'},
    'no-ads': {valid: (v) => v === '', rule: 'no value'},
    driver: {valid: (v) => v === '', rule: 'no value'},
  };

  // "bad seed: ..." for the first option whose value is not one it takes, else null. The value
  // itself is never shown: the address is anyone's to write.
  function queryFault() {
    for (const [name, option] of Object.entries(QUERY_OPTIONS)) {
      if (!params.getAll(name).every(option.valid)) return `bad ${name}: the address's ${name} takes ${option.rule}`;
    }
    return null;
  }
  const badQuery = queryFault();

  function pageArguments() {
    const args = [];
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    if (params.has('mute')) args.push('--mute');
    if (params.has('no-ads')) args.push('--no-ads');
    return args;
  }

  // ---- what tests and the program can reach ------------------------------------------------
  const api = window.tallowbrine = {
    frame,
    state: 'loading',
    storage: 'pending',
    synced: () => syncChain,
    // Every analytics line of this data folder; each also shows on the console as it is made.
    analytics: () => readLines(`${DATA}/analytics.jsonl`),
    audioState: () => {
      const sdl = window.Module && Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    },
    // The running game's nodes and stored keys, as the driver's dump and store write them.
    dump: () => JSON.parse(Module.UTF8ToString(Module._tallowbrine_inspect(0))),
    store: () => JSON.parse(Module.UTF8ToString(Module._tallowbrine_inspect(1))),
    // The frame callback's cost, timed inside it, whether the frame drew and its draw calls:
    // [{at, ms, presented, draws}] for recorded frames from `since`.
    frameCosts: (since = 0) => {
      const out = [];
      for (let i = since; i < Module._tallowbrine_frames_recorded(); ++i) {
        const ms = Module._tallowbrine_frame_record(i, 1);
        if (ms >= 0) {
          out.push({at: Module._tallowbrine_frame_record(i, 0), ms, presented: Module._tallowbrine_frame_record(i, 2) === 1,
                    draws: Module._tallowbrine_frame_record(i, 3)});
        }
      }
      return out;
    },
    // "gles2" (our renderer on WebGL), "sdl" (SDL's renderer) or "none".
    renderer: () => Module.UTF8ToString(Module._tallowbrine_renderer()),
    framesRecorded: () => Module._tallowbrine_frames_recorded(),
    run: () => Promise.reject(new Error('the driver runs only in a page opened with ?driver')),
  };
  let resolveReady;
  api.ready = new Promise((resolve) => { resolveReady = resolve; });

  function readLines(path) {
    try {
      return FS.readFile(path, {encoding: 'utf8'}).split('\n').filter((l) => l.length > 0);
    } catch (e) {
      return [];
    }
  }

  // ---- storage: the data folder in IndexedDB (storage.js) ----------------------------------
  let persistent = false;
  let database = null;
  let syncChain = Promise.resolve();
  let syncQueued = false;
  let syncFailures = 0;
  let lastSyncError = null;
  let storageProblemShown = false;
  let droppedSaid = false;

  const describeError = (e) => (e && e.name ? `${e.name}: ${e.message}` : String(e));

  // Entries of IndexedDB the folder does not take are gone by now; said once a visit.
  function noteDropped(dropped) {
    if (!dropped || !dropped.length || droppedSaid) return;
    droppedSaid = true;
    const listed = dropped.slice(0, 5).map((d) => `'${d.key}' (${d.why})`).join(', ');
    const more = dropped.length > 5 ? ` and ${dropped.length - 5} more` : '';
    console.warn(`[storage] dropped ${dropped.length} IndexedDB ${dropped.length === 1 ? 'entry' : 'entries'} ` +
                 `the data folder does not take: ${listed}${more}`);
  }

  // A save the browser refused is an error on the console and a line on screen, until one works.
  function storageFails(e) {
    ++syncFailures;
    lastSyncError = e;
    if (storageProblemShown) return;
    storageProblemShown = true;
    console.error(`[storage] cannot save to IndexedDB (${describeError(e)}): progress since the last save is kept in this page only`);
    showStorageProblem(e && e.name === 'QuotaExceededError'
      ? 'Progress is not being saved: the browser\'s storage for this game is full'
      : 'Progress is not being saved: the browser refused to store it');
  }

  function storageWorks() {
    if (!storageProblemShown) return;
    storageProblemShown = false;
    hideStorageProblem();
    console.info('[storage] saving to IndexedDB again');
  }

  async function settleSync(saving) {
    try {
      noteDropped(await saving());
      storageWorks();
    } catch (e) {
      storageFails(e);
    }
  }

  // A save copies what changed in one transaction; the store commits before it asks for one, so
  // a page closed mid-save loses at most what came after the last finished save, never half a store.
  function requestSync() {
    if (!persistent || syncQueued) return syncChain;
    syncQueued = true;
    syncChain = syncChain.then(() => {
      syncQueued = false;
      return settleSync(() => TallowbrineStorage.save(database, DATA));
    });
    return syncChain;
  }

  // A closing page runs no more tasks, so a save that reads first would never write: this one
  // makes every request at once.
  function syncNow() {
    if (!persistent) return;
    const saving = settleSync(() => TallowbrineStorage.saveAtOnce(database, DATA));
    syncChain = syncChain.then(() => saving);
  }

  function openDatabase() {
    return new Promise((resolve, reject) => FS.filesystems.IDBFS.getDB(DATA, (err, db) => {
      if (err || !db) reject(err || new Error('IndexedDB did not open'));
      else resolve(db);
    }));
  }

  async function mountData() {
    FS.mkdir(DATA, 0o700);  // the player's own, as on the desktop
    let why = null;
    if (typeof indexedDB === 'undefined') {
      why = 'IndexedDB is not available';
    } else {
      try {
        FS.mount(FS.filesystems.IDBFS, {}, DATA);
        database = await openDatabase();
        noteDropped(await TallowbrineStorage.restore(database, DATA));
      } catch (e) {
        why = String(e);
        database = null;
        try {
          FS.unmount(DATA);
        } catch (notMounted) {
          // The mount itself failed: the folder is plain memory already.
        }
      }
    }
    persistent = !why;
    api.storage = persistent ? 'indexeddb' : 'memory';
    if (why) console.warn(`[storage] ${why}: the game runs on an in-memory store for this visit`);
  }

  // ---- one tab owns the data ----------------------------------------------------------------
  // Web Locks where there are any; a BroadcastChannel roll-call elsewhere. Resolves once the data
  // is this tab's, calling onWait first when another tab has it: then this one takes over when
  // that one closes.
  function takeTheData(onWait) {
    if (navigator.locks && navigator.locks.request) return lockByWebLocks(onWait);
    if (typeof BroadcastChannel === 'undefined') return Promise.resolve();
    return lockByRollCall(onWait);
  }

  const heldWhileThePageLives = () => new Promise(() => {});

  function lockByWebLocks(onWait) {
    return new Promise((resolve) => {
      const granted = () => {
        resolve();
        return heldWhileThePageLives();
      };
      navigator.locks.request(LOCK, {ifAvailable: true}, (lock) => {
        if (lock) return granted();
        onWait();
        // Queued: granted when the tabs before this one have let go.
        navigator.locks.request(LOCK, granted).catch(() => resolve());
        return undefined;
      }).catch(() => resolve());
    });
  }

  // A tab asks "who" and owns the data when no tab answers "here" within 300 ms. A waiting tab
  // asks again when the owner says "bye", and every couple of seconds (a tab that crashed says
  // nothing); the jitter keeps two waiting tabs from asking at the same moment.
  function lockByRollCall(onWait) {
    const channel = new BroadcastChannel(LOCK);
    let owner = false;
    let answered = false;
    let asking = false;
    let waiting = false;
    let next = null;
    return new Promise((resolve) => {
      const askLater = (ms) => {
        clearTimeout(next);
        next = setTimeout(ask, ms);
      };
      function ask() {
        if (asking || owner) return;
        asking = true;
        answered = false;
        channel.postMessage('who');
        setTimeout(() => {
          asking = false;
          if (!answered) {
            owner = true;
            clearTimeout(next);
            channel.postMessage('here');
            window.addEventListener('pagehide', () => channel.postMessage('bye'));
            resolve();
            return;
          }
          if (!waiting) {
            waiting = true;
            onWait();
          }
          askLater(1500 + Math.random() * 1000);
        }, 300);
      }
      channel.onmessage = (event) => {
        if (event.data === 'who' && owner) channel.postMessage('here');
        if (event.data === 'here') answered = true;
        if (event.data === 'bye' && !owner) askLater(Math.random() * 200);
      };
      ask();
    });
  }

  // A canvas that drew a notice keeps its 2D context for good, and the game needs WebGL: it
  // starts on a fresh one.
  function freshCanvas() {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
    Module.canvas = fresh;
    fitCanvas();
  }

  function sayOnCanvas(text) {
    canvas.width = frame.width;
    canvas.height = frame.height;
    const g = canvas.getContext('2d');
    g.fillStyle = '#f0e4ca';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#5a4326';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.font = `bold ${Math.round(canvas.width / 18)}px sans-serif`;
    g.fillText(text, canvas.width / 2, canvas.height / 2);
  }

  // Words on the page's own screen, above the canvas, when the game cannot start.
  function showLoadFailure(message) {
    let box = document.getElementById('load-failure');
    if (!box) {
      box = document.createElement('div');
      box.id = 'load-failure';
      box.setAttribute('role', 'alert');
      document.body.appendChild(box);
    }
    box.textContent = message;
    box.hidden = false;
  }

  // A strip over the game while its progress cannot be saved; the game plays on.
  function showStorageProblem(message) {
    let strip = document.getElementById('storage-problem');
    if (!strip) {
      strip = document.createElement('div');
      strip.id = 'storage-problem';
      strip.setAttribute('role', 'alert');
      document.body.appendChild(strip);
    }
    strip.textContent = message;
    strip.hidden = false;
  }

  function hideStorageProblem() {
    const strip = document.getElementById('storage-problem');
    if (strip) strip.hidden = true;
  }

  // ---- page events as the phone's --------------------------------------------------------
  let running = false;

  function toBackground() {
    if (!running) return;
    Module._tallowbrine_background();
    syncNow();
    requestSync();
  }

  function toForeground() {
    if (running) Module._tallowbrine_foreground();
  }

  document.addEventListener('visibilitychange', () => (document.hidden ? toBackground() : toForeground()));
  window.addEventListener('pagehide', toBackground);
  window.addEventListener('pageshow', (event) => { if (event.persisted) toForeground(); });

  // The browser's back is the game's back key. Its history entry is made on the first gesture:
  // browsers skip entries that a page pushed before anyone touched it.
  let backArmed = false;
  function armBack() {
    if (backArmed || !running) return;
    backArmed = true;
    history.pushState({tallowbrine: 'game'}, '');
  }
  for (const type of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(type, armBack, {capture: true});
  window.addEventListener('popstate', () => {
    if (!running) return;
    Module._tallowbrine_back();
    history.pushState({tallowbrine: 'game'}, '');
  });

  function gameEnded() {
    running = false;
    api.state = 'ended';
    requestSync();
    goodbye.hidden = false;
    // The next back leaves for the page before ours.
    if (backArmed && history.state && history.state.tallowbrine === 'game') history.back();
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  function openUrl(url) {
    let parsed;
    try {
      parsed = new URL(url);
    } catch (e) {
      return;
    }
    if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return;
    window.open(parsed.href, '_blank', 'noopener,noreferrer');
  }

  // ---- the scripted driver --------------------------------------------------------------
  let stderrLines = null;
  let runs = 0;

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function collectFiles(root, prefix, out) {
    for (const name of FS.readdir(root)) {
      if (name === '.' || name === '..') continue;
      const path = `${root}/${name}`;
      const key = prefix ? `${prefix}/${name}` : name;
      if (FS.isDir(FS.stat(path).mode)) {
        collectFiles(path, key, out);
      } else {
        const bytes = FS.readFile(path);
        out[key] = name.toLowerCase().endsWith('.png') ? bytesToBase64(bytes) : new TextDecoder().decode(bytes);
      }
    }
    return out;
  }

  function withDataLock(work) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request(LOCK, work);
    return work();
  }

  // Runs a script from launch as `--headless --script` does, with this page's frame and data.
  async function runScript(script) {
    await api.ready;
    return withDataLock(async () => {
      const failuresBefore = syncFailures;
      // What another page of this browser stored since.
      if (persistent) await settleSync(() => TallowbrineStorage.restore(database, DATA));
      const n = ++runs;
      const dir = `/driver/run-${n}`;
      FS.mkdirTree(dir);
      const scriptPath = `/driver/script-${n}.txt`;
      FS.writeFile(scriptPath, String(script));
      const args = ['--headless', '--script', scriptPath, '--size', `${frame.width}x${frame.height}`,
                    '--data-dir', DATA, '--assets', '/assets', ...pageArguments()];
      FS.chdir(dir);
      stderrLines = [];
      let exitCode;
      try {
        exitCode = Module.ccall('tallowbrine_run_program', 'number', ['string'], [JSON.stringify(args)]);
      } finally {
        FS.chdir('/');
      }
      let stderr = stderrLines.map((l) => l + '\n').join('');
      stderrLines = null;
      const files = collectFiles(dir, '', {});
      requestSync();
      await syncChain;
      // A run whose stores did not reach IndexedDB did not store them: a reload would not see them.
      if (syncFailures > failuresBefore) {
        if (exitCode === 0) exitCode = 3;
        stderr += `[storage] cannot save to IndexedDB (${describeError(lastSyncError)}): what this run stored is lost on a reload\n`;
      }
      return {exitCode, stderr, files};
    });
  }

  // ---- start-up -------------------------------------------------------------------------
  window.Module = {
    canvas,
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => {
      if (stderrLines) stderrLines.push(line);
      else console.warn(line);
    },
    tallowbrinePage: {requestSync, openUrl, gameEnded, analyticsLine: (line) => console.info('[analytics] ' + line)},
    // ?renderer=sdl (or gles) is the desktop's TALLOWBRINE_RENDERER, to compare the two.
    preRun: [() => {
      if (params.has('renderer')) Module.ENV.TALLOWBRINE_RENDERER = params.get('renderer');
    }],
    onRuntimeInitialized: () => start().catch((e) => {
      api.state = 'failed';
      console.error('[page] cannot start: ' + e);
    }),
  };

  // An address with a bad option starts nothing, not the game nor the driver: the program is not
  // even loaded.
  function refuseTheAddress() {
    api.state = 'failed';
    api.run = () => Promise.reject(new Error(badQuery));
    console.warn(`[page] ${badQuery}; nothing starts`);
    showLoadFailure(badQuery);
    resolveReady();
  }

  async function start() {
    if (driverMode) {
      await mountData();
      api.run = runScript;
      api.state = 'driver';
      resolveReady();
      return;
    }
    let waited = false;
    await takeTheData(() => {
      waited = true;
      api.state = 'other-tab';
      sayOnCanvas('Tallowbrine is open in another tab');
      resolveReady();
    });
    if (waited) freshCanvas();
    await mountData();
    FS.chdir('/');
    const args = ['--size', `${frame.width}x${frame.height}`, '--data-dir', DATA, '--assets', '/assets', ...pageArguments()];
    running = true;
    const code = Module.callMain(args);
    if (running) {
      api.state = 'running';
    } else if (code !== 0) {
      api.state = 'failed';
      sayOnCanvas('Tallowbrine could not start');
    }
    resolveReady();
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('[page] no offline copy: ' + e));
    });
  }

  if (badQuery) {
    refuseTheAddress();
  } else {
    const script = document.createElement('script');
    script.src = 'tallowbrine.js';
    document.body.appendChild(script);
  }
})();
