// page.js - the intro's page: loads the module and the assets, starts the show on a
// click or a tap (browsers start sound only after a gesture), scales the canvas to a
// whole multiple of 720 x 480 (on a phone held upright, to its width), toggles full
// screen, and says when the show has ended. Once the show has started, a service worker
// (sw.js) keeps its files, so that a later visit starts with no network.
//
// Query: ?seed=N runs the same seed as intro-capture --seed N. ?clock=manual is for
// tests: the page's animation frames and clock then move only by intro.tick(ms).
// window.intro is the hook that tests use; see the end of this file.
'use strict';

(function () {
  const WIDTH = 720, HEIGHT = 480;
  const ASSETS = ['gfx/colormask.fs', 'gfx/actors.png', 'gfx/kob.png', 'gfx/mask.png',
                  'gfx/16x_bubble.png', 'sfx/100.ogg'];

  const query = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const panel = document.getElementById('panel');
  const message = document.getElementById('message');
  const startButton = document.getElementById('start');
  const hint = document.getElementById('hint');
  const fullscreenButton = document.getElementById('fullscreen');
  let canvas = document.getElementById('canvas');

  const intro = {
    state: 'loading', // loading, ready, running, ended, failed
    frames: 0,
    readyMs: null,      // page load to the module and assets being ready
    firstFrameMs: null, // page load (or the click, see startedAt) to the first frame shown
    startedAt: null,
    module: null,
    lastError: null,
  };
  window.intro = intro;

  // ---- Seed ---------------------------------------------------------------------------
  let seed = -1;
  if (query.has('seed')) {
    const text = query.get('seed');
    if (/^\d{1,10}$/.test(text) && Number(text) <= 4294967295) seed = Number(text);
    else console.warn('page: ignoring ?seed=' + text + ': not a whole number from 0 to 4294967295');
  }

  // ---- The clock and animation frames -------------------------------------------------
  // The module asks for animation frames through window.requestAnimationFrame; a test
  // with ?clock=manual gets a queue that only intro.tick() empties.
  let clock = () => performance.now();
  if (query.get('clock') === 'manual') {
    let now = 0;
    let queue = [];
    clock = () => now;
    window.requestAnimationFrame = (callback) => { queue.push(callback); return queue.length; };
    intro.tick = (ms) => {
      now += ms;
      const due = queue;
      queue = [];
      for (const callback of due) callback(now);
      return intro.frames;
    };
  }

  // ---- Log ---------------------------------------------------------------------------
  function print(line) {
    if (line.startsWith('WARNING:')) console.warn(line);
    else if (line.startsWith('ERROR:') || line.startsWith('FATAL:')) {
      intro.lastError = line;
      console.error(line);
    } else console.log(line);
  }

  // A browser call that failed; the page goes on.
  function warn(what, error) {
    print('WARNING: PAGE: ' + what + ': ' +
          (error && error.name && error.message ? error.name + ': ' + error.message : String(error)));
  }

  // ---- Size --------------------------------------------------------------------------
  // The canvas is placed in device pixels, so that each of its pixels is a whole square
  // of them: the largest whole multiple of 720 x 480 that fits, centred on a device
  // pixel. That multiple is kept while it is at least 720 x 480 CSS pixels or fills
  // 3/4 of the screen's width or height. Below that, as on a phone held upright (1x is
  // 240 of its 390 CSS pixels wide), and in a window under 720 device pixels, the
  // picture fills the width or height instead: its pixels are then 1 or 2 device
  // pixels wide, which hardly shows on so dense a screen, where a picture a third
  // smaller would.
  const KEEP_WHOLE_FROM = 0.75;
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    // Device pixels of the stage; the epsilon keeps a product like 1919.9999999 whole.
    const room = [Math.floor(stage.clientWidth * ratio + 1e-6),
                  Math.floor(stage.clientHeight * ratio + 1e-6)];
    const fill = Math.min(room[0] / WIDTH, room[1] / HEIGHT);
    const whole = Math.floor(fill);
    const atLeastCssSize = whole >= ratio;
    let size;
    if (whole >= 1 && (atLeastCssSize || whole >= KEEP_WHOLE_FROM * fill)) {
      size = [WIDTH * whole, HEIGHT * whole];
    } else {
      const unit = Math.floor(Math.min(room[0] / 3, room[1] / 2)); // 720 x 480 is 3:2
      size = [3 * unit, 2 * unit];
    }
    const px = (devicePixels) => (devicePixels / ratio) + 'px';
    stage.style.setProperty('--canvas-width', px(size[0]));
    stage.style.setProperty('--canvas-height', px(size[1]));
    stage.style.setProperty('--canvas-left', px(Math.floor((room[0] - size[0]) / 2)));
    stage.style.setProperty('--canvas-top', px(Math.floor((room[1] - size[1]) / 2)));
  }
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  if (screen.orientation) screen.orientation.addEventListener('change', fitCanvas);
  // A window moved to a screen of another density (or zoomed) gets a new ratio.
  function watchRatio() {
    const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', () => {
      fitCanvas();
      watchRatio();
    }, {once: true});
  }
  watchRatio();

  // ---- Full screen -------------------------------------------------------------------
  // No button where the page cannot be made full screen (an iPhone's Safari). While the
  // show runs, the button hides once the pointer has rested for a few seconds, so that
  // it never stays over the picture.
  const canFullscreen = !!(document.fullscreenEnabled && document.documentElement.requestFullscreen);
  const BUTTON_REST_MS = 3000;
  let buttonTimer = null;
  function showFullscreenButton() {
    clearTimeout(buttonTimer);
    fullscreenButton.hidden = !canFullscreen || intro.state === 'failed';
    if (intro.state === 'running')
      buttonTimer = setTimeout(() => { fullscreenButton.hidden = true; }, BUTTON_REST_MS);
  }
  for (const event of ['pointermove', 'pointerdown'])
    window.addEventListener(event, showFullscreenButton, {passive: true});

  function toggleFullscreen() {
    if (!canFullscreen) return;
    const leaving = !!document.fullscreenElement;
    const what = leaving ? 'Could not leave full screen' : 'Could not enter full screen';
    try {
      const done = leaving ? document.exitFullscreen() : document.documentElement.requestFullscreen();
      if (done && done.catch) done.catch((error) => warn(what, error));
    } catch (error) {
      warn(what, error);
    }
  }
  function labelFullscreenButton() {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  }
  document.addEventListener('fullscreenchange', labelFullscreenButton);
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    fullscreenButton.blur();
  });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'F12') event.preventDefault(); // the intro's screenshot key
    if ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.altKey &&
        !event.metaKey) {
      event.preventDefault();
      toggleFullscreen();
    }
  }, true);
  showFullscreenButton();

  // ---- Panel -------------------------------------------------------------------------
  // What the panel offers fits the screen's controls. A touch screen (the primary
  // pointer coarse: a phone, a tablet) has no keys, so its panel speaks of taps and
  // names the Full screen button; a keyboard's names the keys (a laptop with a touch
  // screen keeps them). Either names full screen only where the browser offers it. The
  // panel follows a change of pointer, such as a tablet's keyboard taken off.
  const touchScreen = matchMedia('(pointer: coarse)');
  let showsStarted = 0;
  function describeControls() {
    const touch = touchScreen.matches;
    if (touch) {
      hint.textContent = 'With sound.' + (canFullscreen ? ' Full screen (the button at the top ' +
        'right) fills the screen; tap the picture to bring the button back.' : '');
    } else {
      hint.textContent = 'With sound. Escape ends the show, ' +
        (canFullscreen ? 'F toggles full screen, ' : '') +
        'F12 saves a screenshot, Ctrl+F12 starts and stops a video recording.';
    }
    startButton.textContent = showsStarted ? 'Start again' : touch ? 'Tap to start' : 'Click to start';
    fullscreenButton.title = touch ? '' : 'Full screen (F)';
  }
  touchScreen.addEventListener('change', describeControls);
  describeControls();

  function showPanel(text, withButton) {
    hint.hidden = false;
    message.textContent = text;
    startButton.hidden = !withButton;
    panel.hidden = false;
    if (withButton) startButton.focus();
  }

  // No show can run: its message alone instead of an empty canvas.
  function fail(text) {
    intro.state = 'failed';
    canvas.hidden = true;
    fullscreenButton.hidden = true;
    showPanel(text, false);
    hint.hidden = true;
    offlineDone(false);
  }

  // ---- Loading -----------------------------------------------------------------------
  // Everything is asked for at once: the assets, the module's script, and the module
  // itself, which compiles as it arrives. Each asset is fetched as a file of its own.
  // One that cannot be had is left out, so the intro meets it as a missing file and says
  // so, as on the desktop.
  function fetchAsset(name) {
    return fetch(name, {cache: 'no-cache'})
      .then((response) => response.ok ? response.arrayBuffer() : null)
      .then((buffer) => buffer ? new Uint8Array(buffer) : null)
      .catch(() => null);
  }
  const assets = Promise.all(ASSETS.map(fetchAsset));

  // The sounds, decoded by the browser off the main thread while the rest loads, for
  // the module to take in place of decoding them itself (ogg_decode_web.js), which it
  // does only for a file whose decoding both must agree on. A sound the browser cannot
  // decode is left to the module.
  function decodeSound(bytes) {
    if (!bytes || !bytes.length || typeof OfflineAudioContext !== 'function') return Promise.resolve(null);
    const context = new OfflineAudioContext(2, 1, 44100);
    return context.decodeAudioData(bytes.slice().buffer).catch(() => null);
  }
  const decodedSounds = assets.then((files) => Promise.all(files.map((bytes, i) =>
    ASSETS[i].endsWith('.ogg') ? decodeSound(bytes) : null))).then((buffers) => {
    const sounds = {};
    buffers.forEach((buffer, i) => {
      if (buffer) sounds[ASSETS[i]] = buffer;
    });
    return sounds;
  });

  // Kept for every later show, so that starting again needs no second download. A
  // failure is reported by the show that needs it, not here.
  const loading = typeof WebAssembly === 'object';
  const compiled = loading && fetch('intro.wasm').then((response) => {
    if (!response.ok) throw new Error('intro.wasm: HTTP ' + response.status);
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
                                        : response.arrayBuffer().then(WebAssembly.compile);
  });
  const factory = loading && new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'intro.js';
    script.onload = () => resolve(window.createIntro);
    script.onerror = () => reject(new Error('intro.js could not be loaded'));
    document.head.appendChild(script);
  });
  if (loading) {
    compiled.catch(() => {});
    factory.catch(() => {});
  }

  function instantiateWasm(imports, receive) {
    compiled.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance))
      .catch((error) => fail('The intro could not be loaded: ' + error.message));
    return {};
  }

  function writeAssets(module, files) {
    module.FS.mkdir('/gfx');
    module.FS.mkdir('/sfx');
    files.forEach((bytes, i) => {
      if (bytes) module.FS.writeFile('/' + ASSETS[i], bytes);
    });
  }

  // The canvas's WebGL 2 context, made while the module compiles and the sounds decode,
  // as making it holds the page up for tens of milliseconds. These are the attributes
  // that platform/web.cpp asks emscripten's GLFW for, so the module's own request gets
  // this context back. Null where the browser offers no WebGL 2.
  function createContext() {
    return canvas.getContext('webgl2', {antialias: false, alpha: false, depth: false,
                                        stencil: false});
  }
  const noWebGl2 = new Error('This intro needs WebGL 2, which this browser does not offer or ' +
                             'has turned off. A current Firefox, Chrome, Edge or Safari shows it.');

  // A new instance of the module on a fresh canvas, ready to start on a click.
  function prepare() {
    intro.frames = 0;
    return Promise.all([factory, assets]).then(([createIntro, files]) => {
      if (!createContext()) throw noWebGl2;
      return decodedSounds.then((sounds) => createIntro({
        canvas: canvas,
        print: print,
        printErr: print,
        instantiateWasm: instantiateWasm,
        preRun: [(module) => writeAssets(module, files)],
        rlDecodedSounds: sounds,
        rlSeed: seed,
        rlClock: clock,
        rlOnShown: onShown,
        onExit: onExit,
      }));
    });
  }

  function onShown(frames) {
    intro.frames = frames;
    if (frames !== 1) return;
    intro.firstFrameMs = performance.now();
    keepForOffline();
  }

  function start() {
    if (intro.state !== 'ready' || !intro.module) return;
    intro.state = 'running';
    panel.hidden = true;
    showFullscreenButton();
    canvas.focus();
    intro.startedAt = performance.now();
    showsStarted++;
    describeControls(); // the button now starts the show again
    try {
      intro.module.callMain([]);
    } catch (error) {
      if (error !== 'unwind' && !(error && error.name === 'ExitStatus')) throw error;
    }
  }
  startButton.addEventListener('click', start);

  function onExit(status) {
    const ended = intro.module;
    intro.state = 'ended';
    intro.exitStatus = status;
    showFullscreenButton();
    // The next show gets a canvas of its own: a WebGL context stays with its canvas.
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
    if (status === 0) {
      showPanel('The show has ended.', false);
    } else {
      showPanel('The show stopped with an error' +
                (intro.lastError ? ': ' + intro.lastError.replace(/^ERROR: /, '') : '.'), false);
    }
    prepare().then((module) => {
      if (intro.module !== ended) return;
      intro.module = module;
      intro.state = 'ready';
      startButton.hidden = false;
      startButton.focus();
    });
  }

  // ---- Offline -----------------------------------------------------------------------
  // The next visit starts from the service worker's copy where there is no network. The
  // worker is registered once the show's first frame is shown, not before: its install
  // fetches every file of the page again, which would otherwise share the network and
  // the machine with the page's own loading and the show's start. intro.offlineReady
  // resolves to true once the copy is made, and to false where none is made (no show,
  // no service workers, a failure).
  let offlineDone;
  intro.offlineReady = new Promise((resolve) => { offlineDone = resolve; });
  let offlineAsked = false;
  function keepForOffline() {
    if (offlineAsked) return;
    offlineAsked = true;
    if (!('serviceWorker' in navigator)) return offlineDone(false);
    try {
      offlineDone(navigator.serviceWorker.register('sw.js')
        .then(() => navigator.serviceWorker.ready).then(() => true, (error) => {
          warn('Could not keep the page for offline visits', error);
          return false;
        }));
    } catch (error) {
      warn('Could not keep the page for offline visits', error);
      offlineDone(false);
    }
  }

  // ---- Start-up ----------------------------------------------------------------------
  fitCanvas();
  if (location.protocol === 'file:') {
    fail('Opened as a file, the page cannot load its WebAssembly: serve its folder, e.g. ' +
         'python3 -m http.server --bind 127.0.0.1 8000 there, and open http://127.0.0.1:8000/');
    intro.ready = Promise.resolve(false);
  } else if (!loading) {
    fail('This intro needs WebAssembly, which this browser does not offer.');
    intro.ready = Promise.resolve(false);
  } else {
    intro.ready = prepare().then((module) => {
      intro.module = module;
      intro.state = 'ready';
      intro.readyMs = performance.now();
      showPanel('Ready.', true);
      return true;
    }, (error) => {
      if (error === noWebGl2) fail(error.message);
      else fail('The intro could not be loaded: ' + (error && error.message ? error.message : error));
      return false;
    });
  }

  // ---- Hooks for tests -----------------------------------------------------------------
  // intro.start()            starts the show as the button does
  // intro.tick(ms)           with ?clock=manual: one animation frame, ms later
  // intro.keepFrames(list)   keeps the pixels of these frames (0 = the first) as they finish
  // intro.keptFrame(n)       a kept frame's RGBA bytes, base64
  intro.start = start;
  const kept = new Map();
  intro.keepFrames = (list) => {
    const wanted = new Set(list);
    intro.module.rlOnFrame = (rgba, width, height, frame) => {
      if (wanted.has(frame)) kept.set(frame, rgba.slice());
    };
    intro.module._rl_web_set_readback(1);
  };
  intro.keptFrame = (n) => {
    const bytes = kept.get(n);
    if (!bytes) return null;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
})();
