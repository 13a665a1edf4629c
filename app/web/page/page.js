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
    // Called before the page is ready, a run waits for it.
    run: (script) => (driverMode ? runScript(script) : Promise.reject(new Error('the driver runs only in a page opened with ?driver'))),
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
    // A mounted folder, or one IndexedDB kept from an older build, comes back open to all.
    FS.chmod(DATA, 0o700);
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

  // The text in lines that fit the frame's width, as large as a narrow phone allows.
  function sayOnCanvas(text) {
    canvas.width = frame.width;
    canvas.height = frame.height;
    const g = canvas.getContext('2d');
    g.fillStyle = '#f0e4ca';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#5a4326';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    const size = Math.round(canvas.width / 16);
    g.font = `bold ${size}px sans-serif`;
    const room = canvas.width * 0.86;
    const lines = [];
    for (const word of String(text).split(/\s+/)) {
      const last = lines.length ? `${lines[lines.length - 1]} ${word}` : word;
      if (lines.length && g.measureText(last).width <= room) lines[lines.length - 1] = last;
      else lines.push(word);
    }
    // A single word wider than the frame is drawn smaller rather than cut.
    const widest = Math.max(...lines.map((l) => g.measureText(l).width));
    if (widest > room) g.font = `bold ${Math.floor(size * room / widest)}px sans-serif`;
    const step = size * 1.35;
    lines.forEach((line, i) => g.fillText(line, canvas.width / 2, canvas.height / 2 + (i - (lines.length - 1) / 2) * step));
  }

  // ---- sound from the first tap ---------------------------------------------------------------
  // Audio may start only inside an event that counts as a user activation, which a touch's
  // touchstart is not: each of these resumes the context while it is not running (the system may
  // also suspend it again later), not once.
  const ACTIVATIONS = ['touchend', 'pointerup', 'click', 'keydown', 'mousedown'];
  function resumeAudioOnActivation() {
    const resume = () => {
      const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      if (context && context.state !== 'running' && context.state !== 'closed') context.resume().catch(() => {});
    };
    for (const type of ACTIVATIONS) window.addEventListener(type, resume, {capture: true, passive: true});
  }
  resumeAudioOnActivation();

  // ---- keeping the data -----------------------------------------------------------------------
  // Once the player has finished a game there is progress worth keeping: ask the browser not to
  // evict the data folder under storage pressure. The game says nothing to the page when a game
  // ends, so the page looks for the game-over popup every two seconds until it has asked.
  function askToKeepDataAfterAGame() {
    if (!persistent || !(navigator.storage && navigator.storage.persist)) return;
    const look = () => {
      if (!running) return;
      if (!Module.UTF8ToString(Module._tallowbrine_inspect(0)).includes('"type":"GameOverPopup"')) {
        setTimeout(look, 2000);
        return;
      }
      navigator.storage.persist().then((kept) => {
        if (!kept) console.info('[storage] the browser may clear this game\'s data when it runs short of space');
      }, () => {});
    };
    // Nothing to ask where the browser keeps the data already.
    (navigator.storage.persisted ? navigator.storage.persisted() : Promise.resolve(false))
      .then((kept) => { if (!kept) setTimeout(look, 2000); }, () => {});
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

  // The day's line to the share sheet where the browser has one that takes text, else to the
  // clipboard. The game calls this from the frame after the tap on its button, which is still
  // within the tap's user activation (it lasts a few seconds), as both need. A player who closes
  // the sheet has chosen not to share: that is no cue to copy instead.
  async function share(text) {
    if (navigator.share && (!navigator.canShare || navigator.canShare({text}))) {
      try {
        await navigator.share({text});
        return 'shared';
      } catch (e) {
        if (e && e.name === 'AbortError') return 'cancelled';
        console.info(`[share] the share sheet refused the line (${describeError(e)}); copying it instead`);
      }
    }
    try {
      await navigator.clipboard.writeText(text);
      return 'copied';
    } catch (e) {
      console.warn(`[share] cannot copy the line (${describeError(e)})`);
      return 'failed';
    }
  }

  // ---- the scripted driver --------------------------------------------------------------
  let stderrLines = null;
  let startErrors = null;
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
    if (api.state !== 'driver') throw new Error(`the driver did not start: the page is ${api.state}`);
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
      // A run holds the page until it ends, so its answers come after it: its finished games wait
      // in the store and go at the page's next start.
      if (scores) args.push('--scores', scores);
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

  // ---- the loading screen -------------------------------------------------------------------
  // index.html draws it before any script runs; it shows the downloads, then the start-up, and
  // gives way to the canvas once the splash's first frame is drawn there (the same cream).
  const loadingScreen = document.getElementById('loading');
  const progressBar = document.getElementById('progress');
  const progressFill = document.getElementById('progress-fill');

  function showProgress(fraction) {
    const f = Math.max(0, Math.min(1, fraction));
    progressFill.style.transform = `scaleX(${f})`;
    progressBar.setAttribute('aria-valuenow', String(Math.round(100 * f)));
  }

  function hideLoadingScreen() {
    loadingScreen.hidden = true;
  }

  // The start-up's steps on the page's timeline, for the benchmarks (bench/web/budgets.mjs).
  const mark = (step) => performance.mark && performance.mark(`tallowbrine:${step}`);

  // Says in words why the game cannot start, on the loading screen, with a way to try again.
  function showLoadFailure(message) {
    api.state = 'failed';
    running = false;
    loadingScreen.hidden = false;
    progressBar.hidden = true;
    const text = document.getElementById('load-failure');
    text.textContent = message;
    text.hidden = false;
    const again = document.getElementById('try-again');
    again.hidden = false;
    again.onclick = () => location.reload();
    again.focus();
    console.warn('[page] ' + message);
    if (resolveReady) resolveReady();
  }

  // The frame callback records whether each frame drew; the first that did is the splash.
  function hideLoadingScreenAtFirstFrame() {
    const look = () => {
      if (api.state === 'failed') return;
      const n = Module._tallowbrine_frames_recorded();
      for (let i = Math.max(0, n - 8); i < n; ++i) {
        if (Module._tallowbrine_frame_record(i, 2) === 1) {
          mark('first frame');
          hideLoadingScreen();
          return;
        }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }

  // ---- the downloads ------------------------------------------------------------------------
  // The page fetches the program and the asset pack itself, so the bar can follow both. The
  // build writes their decoded sizes: a compressed response's length says nothing about the
  // bytes its body yields.
  const downloadSizes = (() => {
    try {
      return JSON.parse(document.querySelector('meta[name="tallowbrine-download-sizes"]').content);
    } catch (e) {
      return {};
    }
  })();
  const received = {};
  const DOWNLOADED = 0.9;  // of the bar; the start-up takes the rest

  function showDownloadProgress() {
    let total = 0;
    let got = 0;
    for (const [name, size] of Object.entries(downloadSizes)) {
      total += size;
      got += Math.min(size, received[name] || 0);
    }
    if (total > 0) showProgress(DOWNLOADED * got / total);
  }

  class LoadFailure extends Error {}

  async function fetchWhole(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadFailure(navigator.onLine === false
        ? 'This device is offline. The game needs the network for its first visit; after that it plays offline.'
        : 'The game could not be downloaded. Check the network connection and try again.');
    }
    if (!response.ok) throw new LoadFailure(`The game could not be loaded: ${name} came back with ${response.status}.`);
    received[name] = downloadSizes[name] || 0;
    return {response, done: Promise.resolve()};
  }

  // The response, its body counted as it streams; `done` settles when the whole body is in.
  async function fetchCounted(name) {
    const {response} = await fetchWhole(name);
    received[name] = 0;
    if (!response.body || !response.body.getReader) return {response, done: Promise.resolve()};
    const reader = response.body.getReader();
    let finished;
    const done = new Promise((resolve, reject) => { finished = {resolve, reject}; });
    const body = new ReadableStream({
      async pull(controller) {
        try {
          const {done: end, value} = await reader.read();
          if (end) {
            controller.close();
            finished.resolve();
            return;
          }
          received[name] += value.byteLength;
          showDownloadProgress();
          controller.enqueue(value);
        } catch (e) {
          const failure = new LoadFailure(`The download of ${name} broke off. Check the network connection and try again.`);
          finished.reject(failure);
          controller.error(failure);
        }
      },
      cancel: (why) => reader.cancel(why),
    });
    return {response: new Response(body, {status: response.status, headers: response.headers}), done};
  }

  // Compiled while it downloads where the server names its type (compiling needs no imports).
  // From the worker's cache the response goes to the compiler as it is, unwrapped: the browser
  // then keeps the compiled code with it and a later visit skips the compile.
  async function downloadProgram() {
    const cached = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
    const {response, done} = cached ? await fetchWhole('tallowbrine.wasm') : await fetchCounted('tallowbrine.wasm');
    const type = response.headers.get('Content-Type') || '';
    const module = WebAssembly.compileStreaming && type.startsWith('application/wasm')
      ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    await done;
    const compiled = await module;
    mark('program compiled');
    return compiled;
  }

  async function downloadAssets() {
    const {response, done} = await fetchCounted('tallowbrine.data');
    const bytes = await response.arrayBuffer();
    await done;
    mark('assets in');
    return bytes;
  }

  const failureText = (e) => (e instanceof LoadFailure ? e.message : `The game could not start: ${e && e.message ? e.message : e}`);

  // ---- start-up -------------------------------------------------------------------------
  window.Module = {
    canvas,
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => {
      if (stderrLines) stderrLines.push(line);
      else console.warn(line);
      if (startErrors) startErrors.push(line);
    },
    tallowbrinePage: {
      requestSync, openUrl, gameEnded, share, analyticsLine: (line) => console.info('[analytics] ' + line),
      textField: window.tallowbrineTextField(() => canvas, (edit, text) => {
        if (running) Module.ccall('tallowbrine_text_edit', null, ['number', 'string'], [edit, text]);
      }),
      // Its answers as ShareOutcome numbers them; 0 is the page button's own share.
      shareButton: window.tallowbrineShareButton(() => canvas, share, (how) => {
        const outcomes = {shared: 0, copied: 1, cancelled: 2, failed: 3};
        if (running) Module._tallowbrine_share_done(0, how in outcomes ? outcomes[how] : 3);
      }),
    },
    // ?renderer=sdl (or gles) is the desktop's TALLOWBRINE_RENDERER, to compare the two.
    preRun: [() => {
      if (params.has('renderer')) Module.ENV.TALLOWBRINE_RENDERER = params.get('renderer');
    }],
    onRuntimeInitialized: () => {
      mark('runtime ready');
      showProgress(DOWNLOADED + (1 - DOWNLOADED) / 2);
      start().catch((e) => {
        console.error('[page] cannot start: ' + e);
        showLoadFailure(failureText(e));
      });
    },
    onAbort: (what) => showLoadFailure(api.state === 'running' ? `The game stopped: ${what}` : failureText(what)),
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

  // The scores service the host names in config.json beside the page ({"scores": "https://..."}),
  // read anew each visit so a host changes it without a rebuild; none, or one that is not an
  // http(s) address: every game stays local.
  async function scoresService() {
    try {
      const response = await fetch('config.json', {cache: 'no-cache'});
      if (!response.ok) return null;
      const url = (await response.json()).scores;
      if (typeof url !== 'string' || !/^https?:\/\/[^/]/.test(url)) {
        if (url !== undefined) console.warn('[page] config.json: "scores" is not an http(s) address; playing locally');
        return null;
      }
      return url;
    } catch (e) {
      return null;
    }
  }

  // The scores service of this visit; null: local.
  let scores = null;

  async function start() {
    scores = await scoresService();
    if (driverMode) {
      await mountData();
      api.run = runScript;
      api.state = 'driver';
      hideLoadingScreen();
      resolveReady();
      return;
    }
    let waited = false;
    await takeTheData(() => {
      waited = true;
      api.state = 'other-tab';
      hideLoadingScreen();
      sayOnCanvas('Tallowbrine is open in another tab');
      resolveReady();
    });
    if (waited) freshCanvas();
    await mountData();
    FS.chdir('/');
    const args = ['--size', `${frame.width}x${frame.height}`, '--data-dir', DATA, '--assets', '/assets', ...pageArguments()];
    if (scores) args.push('--scores', scores);
    running = true;
    startErrors = [];
    const code = Module.callMain(args);
    mark('main returned');
    const said = startErrors;
    startErrors = null;
    if (code !== 0) {
      // The program stopped at start-up (a bad option, a broken asset): no frame will come.
      showLoadFailure(`Tallowbrine could not start${said.length ? `: ${said[said.length - 1].replace(/^tallowbrine: /, '')}` : '.'}`);
      return;
    }
    if (running) {
      // Games that could not be sent go as soon as the network is back.
      if (scores) window.addEventListener('online', () => { if (running) Module._tallowbrine_scores_online(); });
      api.state = 'running';
      hideLoadingScreenAtFirstFrame();
      askToKeepDataAfterAGame();
    }
    resolveReady();
  }

  // After the page's own downloads, so the worker's install finds them in the HTTP cache.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('[page] no offline copy: ' + e));
  }

  // The splash stays when an asset it needs is missing or damaged, and the program names the file
  // in its window's title, which is the page's: the loading screen says so in words.
  function watchForBrokenAssets() {
    const title = document.querySelector('title');
    if (!title || driverMode) return;
    new MutationObserver(() => {
      const broken = /^Tallowbrine: cannot load (.+)$/.exec(document.title);
      if (broken) showLoadFailure(`The game could not start: ${broken[1]} is missing or damaged. Try again to fetch it anew.`);
    }).observe(title, {childList: true, characterData: true, subtree: true});
  }

  function load() {
    watchForBrokenAssets();
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showLoadFailure('This browser cannot run the game: it has no WebAssembly. A current Chrome, Firefox or Safari plays it.');
      return;
    }
    const program = downloadProgram();
    const assets = downloadAssets();
    Module.instantiateWasm = (imports, receiveInstance) => {
      program.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receiveInstance(instance))
        .catch((e) => showLoadFailure(failureText(e)));
      return {};
    };
    Promise.all([program, assets]).then(registerWorker, () => {});
    // The program's script takes the asset pack at once when it runs, so it runs once that is in.
    assets.then((bytes) => {
      Module.getPreloadedPackage = () => bytes;
      const script = document.createElement('script');
      script.src = 'tallowbrine.js';
      script.onerror = () => showLoadFailure('The game could not be loaded: tallowbrine.js did not arrive. Check the network connection and try again.');
      document.body.appendChild(script);
    }).catch((e) => showLoadFailure(failureText(e)));
    program.catch((e) => showLoadFailure(failureText(e)));
  }
  if (badQuery) refuseTheAddress();
  else load();
})();
