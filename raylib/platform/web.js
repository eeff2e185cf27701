// web.js - the browser side of platform/web.cpp (linked with emcc --js-library): the
// frame gate's clock, the seed, the drawing buffer and the page's frame count.
//
// What the page or a test may set on the module before main() runs:
//   rlClock()        the monotonic clock in ms (default performance.now), for the
//                    frame gate where no animation frame has given its timestamp
//   rlSeed           the random seed, as intro-capture --seed (default: the clock)
//   rlOnShown(frames)  after each frame, with the count of frames so far
mergeInto(LibraryManager.library, {
  $RLPlatform: {
    requestFrame: null, // the browser's requestAnimationFrame
    tickMs: null, // the timestamp of the animation frame being run
    gateInstalled: false,
  },

  rl_web_now_ms__deps: ['$RLPlatform'],
  rl_web_now_ms: function() {
    if (RLPlatform.tickMs !== null) return RLPlatform.tickMs;
    return Module['rlClock'] ? Module['rlClock']() : performance.now();
  },

  rl_web_seed: function() {
    var seed = Module['rlSeed'];
    return (typeof seed == 'number' && seed >= 0 && seed <= 4294967295) ? Math.floor(seed) : -1;
  },

  // The frame gate runs before every pass of the main loop; false skips the tick. It
  // goes by each animation frame's timestamp: the time of the display's frame, which
  // does not move with how late the callback happens to run.
  rl_web_install_gate__deps: ['rl_web_now_ms', '$RLPlatform'],
  rl_web_install_gate: function() {
    if (!RLPlatform.requestFrame) {
      // The module made for "Start again" replaces the last one's wrapper rather than
      // wrapping it again: each calls the browser's own.
      var current = window.requestAnimationFrame;
      RLPlatform.requestFrame = current.rlBrowserCall || current;
      var wrapper = function(callback) {
        return RLPlatform.requestFrame.call(window, function(timestamp) {
          RLPlatform.tickMs = typeof timestamp == 'number' ? timestamp : null;
          callback(timestamp);
        });
      };
      wrapper.rlBrowserCall = RLPlatform.requestFrame;
      window.requestAnimationFrame = wrapper;
    }
    if (RLPlatform.gateInstalled) return;
    RLPlatform.gateInstalled = true;
    var gate = function() {
      return _rl_web_frame_due(_rl_web_now_ms()) !== 0;
    };
    // Newer emscripten keeps a list of these, which takes Module.preMainLoop only
    // when the module is made; older ones ask Module.preMainLoop before every pass.
    if (typeof MainLoop != 'undefined' && Array.isArray(MainLoop.preMainLoop))
      MainLoop.preMainLoop.push(gate);
    else
      Module['preMainLoop'] = gate;
  },

  // Where the engine smooths a WebGL canvas it scales (WebKit: Safari, every iPhone
  // browser, WebKitGTK ignore image-rendering there), the canvas's drawing buffer
  // follows the size it is shown at, in device pixels, so that the renderer's
  // nearest-sampling copy makes every pixel of the frame a whole block of them. Other
  // engines scale the frame-sized buffer crisply themselves (pixelated), which costs a
  // software renderer far less than drawing the larger buffer; the renderer draws
  // straight into it. Called before each frame is drawn, since a resize clears the
  // buffer. Returns width * 65536 + height.
  rl_web_fit_drawing_buffer: function(frameWidth, frameHeight) {
    var canvas = Module['canvas'];
    if (Module['rlSmoothsCanvas'] === undefined) {
      var agent = navigator.userAgent;
      Module['rlSmoothsCanvas'] =
          /AppleWebKit\//.test(agent) && !/(Chrome|Chromium|Edg|OPR)\//.test(agent);
    }
    var width = frameWidth, height = frameHeight;
    if (Module['rlSmoothsCanvas']) {
      var ratio = window.devicePixelRatio || 1;
      var rect = canvas.getBoundingClientRect();
      width = Math.max(1, Math.round(rect.width * ratio));
      height = Math.max(1, Math.round(rect.height * ratio));
    }
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    return width * 65536 + height;
  },

  rl_web_shown: function(frames) {
    if (Module['rlOnShown']) Module['rlOnShown'](frames);
  },
});
