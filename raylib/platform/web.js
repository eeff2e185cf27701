// web.js - the browser side of platform/web.cpp and capture/web_capture.cpp
// (linked with emcc --js-library).
//
// What the page or a test may set on the module before main() runs:
//   rlClock()        the monotonic clock in ms (default performance.now), for the
//                    frame gate where no animation frame has given its timestamp
//   rlSeed           the random seed, as intro-capture --seed (default: the clock)
//   rlOnFrame(rgba, width, height, frame)   with rl_web_set_readback(1): each finished
//                    frame's pixels (rows from the top), read before the browser shows it
//   rlOnShown(frames)  after each frame, with the count of frames so far
//   rlSave(name, blob) takes the F12 and Ctrl+F12 files (default: a download)
// What it offers once the first frame has run:
//   rlAudio()        the sound's state: the audio context and every source
//   rlAudioContext   the audio context the sound plays through
mergeInto(LibraryManager.library, {
  $RLWeb: {
    recorder: null,
    requestFrame: null, // the browser's requestAnimationFrame
    tickMs: null, // the timestamp of the animation frame being run
    save: function(name, blob) {
      if (Module['rlSave']) return Module['rlSave'](name, blob);
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
    },
  },

  rl_web_now_ms__deps: ['$RLWeb'],
  rl_web_now_ms: function() {
    if (RLWeb.tickMs !== null) return RLWeb.tickMs;
    return Module['rlClock'] ? Module['rlClock']() : performance.now();
  },

  rl_web_seed: function() {
    var seed = Module['rlSeed'];
    return (typeof seed == 'number' && seed >= 0 && seed <= 4294967295) ? Math.floor(seed) : -1;
  },

  // The frame gate runs before every pass of the main loop; false skips the tick. It
  // goes by each animation frame's timestamp: the time of the display's frame, which
  // does not move with how late the callback happens to run.
  rl_web_install_gate__deps: ['rl_web_now_ms', '$RLWeb'],
  rl_web_install_gate: function() {
    if (!RLWeb.requestFrame) {
      // The module made for "Start again" replaces the last one's wrapper rather than
      // wrapping it again: each calls the browser's own.
      var current = window.requestAnimationFrame;
      RLWeb.requestFrame = current.rlBrowserCall || current;
      var wrapper = function(callback) {
        return RLWeb.requestFrame.call(window, function(timestamp) {
          RLWeb.tickMs = typeof timestamp == 'number' ? timestamp : null;
          callback(timestamp);
        });
      };
      wrapper.rlBrowserCall = RLWeb.requestFrame;
      window.requestAnimationFrame = wrapper;
    }
    Module['preMainLoop'] = function() {
      return _rl_web_frame_due(_rl_web_now_ms()) !== 0;
    };
  },

  rl_web_deliver_frame: function(rgba, width, height, frame) {
    if (Module['rlOnFrame']) {
      Module['rlOnFrame'](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
    }
  },

  rl_web_shown: function(frames) {
    if (Module['rlOnShown']) Module['rlOnShown'](frames);
  },

  // Called after the first frame, once the sound device is open.
  rl_web_track_audio__deps: ['$AL'],
  rl_web_track_audio: function() {
    var ctx = AL.currentCtx;
    Module['rlAudioContext'] = ctx ? ctx.audioCtx : null;
    Module['rlAudio'] = function() {
      var c = AL.currentCtx;
      if (!c) return null;
      var sources = [];
      for (var id in c.sources) {
        var src = c.sources[id];
        var offset = AL.sourceTell(src);
        sources.push({
          id: Number(id),
          playing: src.state === 0x1012 /* AL_PLAYING */,
          offset: offset,
          gain: src.gain ? src.gain.gain.value : null,
        });
      }
      return {state: c.audioCtx.state, currentTime: c.audioCtx.currentTime,
              sampleRate: c.audioCtx.sampleRate, sources: sources};
    };
  },

  // At exit: the sound device is closed, but the browser's audio context lives on
  // until it is closed too.
  rl_web_close_audio: function() {
    var ac = Module['rlAudioContext'];
    if (ac && ac.state !== 'closed') ac.close();
  },

  rl_web_download__deps: ['$RLWeb'],
  rl_web_download: function(name, data, size, type) {
    var bytes = HEAPU8.slice(data, data + size);
    RLWeb.save(UTF8ToString(name), new Blob([bytes], {type: UTF8ToString(type)}));
  },

  // Ctrl+F12: the canvas and the sound into a WebM, by the browser's MediaRecorder.
  rl_web_record_start__deps: ['$AL', '$RLWeb'],
  rl_web_record_start: function(namePtr) {
    var name = UTF8ToString(namePtr);
    var canvas = Module['canvas'];
    if (typeof MediaRecorder == 'undefined' || !canvas || !canvas.captureStream) return 0;
    var stream = canvas.captureStream(60);
    var ctx = AL.currentCtx, tap = null;
    // The sound only while its audio context runs: Firefox records nothing at all
    // with a track from a suspended one (no sound device).
    if (ctx && ctx.audioCtx.state === 'running') {
      tap = ctx.audioCtx.createMediaStreamDestination();
      ctx.gain.connect(tap);
      tap.stream.getAudioTracks().forEach(function(track) { stream.addTrack(track); });
    }
    // Without a sound track, no audio codec: Firefox never finishes a file that
    // names one it gets no samples for.
    var audio = tap ? ',opus' : '';
    var types = ['video/webm;codecs=vp9' + audio, 'video/webm;codecs=vp8' + audio, 'video/webm'];
    var type = types.find(function(t) { return MediaRecorder.isTypeSupported(t); });
    var recorder;
    try {
      recorder = new MediaRecorder(stream, type ? {mimeType: type} : undefined);
    } catch (e) {
      if (tap) ctx.gain.disconnect(tap);
      return 0;
    }
    var chunks = [];
    recorder.ondataavailable = function(event) {
      if (event.data.size) chunks.push(event.data);
    };
    recorder.onstop = function() {
      if (tap) ctx.gain.disconnect(tap);
      stream.getTracks().forEach(function(track) { track.stop(); });
      // A browser that records no WebM (Safari) makes an MP4 instead.
      var kind = (recorder.mimeType || 'video/webm').split(';')[0];
      var file = kind === 'video/mp4' ? name.replace(/\.webm$/, '.mp4') : name;
      var blob = new Blob(chunks, {type: kind});
      RLWeb.save(file, blob);
      out('INFO: SYSTEM: [' + file + '] Recording saved (' + blob.size + ' bytes)');
    };
    recorder.start(1000);
    RLWeb.recorder = recorder;
    return 1;
  },

  rl_web_record_stop__deps: ['$RLWeb'],
  rl_web_record_stop: function() {
    if (RLWeb.recorder && RLWeb.recorder.state !== 'inactive') RLWeb.recorder.stop();
    RLWeb.recorder = null;
  },
});
