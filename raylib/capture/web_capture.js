// web_capture.js - the browser side of web_capture.cpp (linked with emcc
// --js-library): F12's file as a download, and Ctrl+F12's recording through the
// browser's MediaRecorder.
//
// These run inside a frame: a browser call that throws here would stop emscripten's
// main loop for good. So every failure is caught and becomes a WARNING line, and the
// show goes on.
//
// What the page or a test may set on the module:
//   rlSave(name, blob) takes the F12 and Ctrl+F12 files (default: a download)
mergeInto(LibraryManager.library, {
  $RLCapture: {
    recorder: null,
    reason: function(error) {
      return (error && error.name && error.message) ? error.name + ': ' + error.message
                                                    : String(error);
    },
    // true once the file is handed over; false, with a WARNING line, if it could not be.
    save: function(name, blob) {
      try {
        if (Module['rlSave']) {
          Module['rlSave'](name, blob);
          return true;
        }
        var url = URL.createObjectURL(blob);
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
        return true;
      } catch (error) {
        out('WARNING: SYSTEM: [' + name + '] Could not be saved: ' + RLCapture.reason(error));
        return false;
      }
    },
  },

  rl_web_download__deps: ['$RLCapture'],
  rl_web_download: function(name, data, size, type) {
    var bytes = HEAPU8.slice(data, data + size);
    return RLCapture.save(UTF8ToString(name), new Blob([bytes], {type: UTF8ToString(type)})) ? 1 : 0;
  },

  // Ctrl+F12: the canvas and the sound into a WebM (or the MP4 of a browser that
  // records no WebM). 1 once recording; 0 after a WARNING line saying why not.
  rl_web_record_start__deps: ['$AL', '$RLCapture'],
  rl_web_record_start: function(namePtr) {
    var name = UTF8ToString(namePtr);
    var stream = null, tap = null, ctx = AL.currentCtx;
    var release = function() {
      try {
        if (tap) ctx.gain.disconnect(tap);
        if (stream) stream.getTracks().forEach(function(track) { track.stop(); });
      } catch (error) {
        // Nothing more to let go of.
      }
      tap = null;
      stream = null;
    };
    var failed = function(why) {
      release();
      out('WARNING: SYSTEM: [' + name + '] The browser could not record: ' + why);
    };
    try {
      var canvas = Module['canvas'];
      if (typeof MediaRecorder == 'undefined' || !canvas || !canvas.captureStream) {
        failed(typeof MediaRecorder == 'undefined' ? 'it has no MediaRecorder'
                                                   : 'the canvas cannot be captured');
        return 0;
      }
      stream = canvas.captureStream(60);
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
      var recorder = new MediaRecorder(stream, type ? {mimeType: type} : undefined);
      var chunks = [];
      var broken = null;
      recorder.ondataavailable = function(event) {
        if (event.data && event.data.size) chunks.push(event.data);
      };
      recorder.onerror = function(event) {
        broken = RLCapture.reason(event.error || event);
      };
      recorder.onstop = function() {
        release();
        // A browser that records no WebM (Safari) makes an MP4 instead.
        var kind = (recorder.mimeType || 'video/webm').split(';')[0];
        var file = kind === 'video/mp4' ? name.replace(/\.webm$/, '.mp4') : name;
        var blob = new Blob(chunks, {type: kind});
        if (broken || !blob.size) {
          out('WARNING: SYSTEM: [' + file + '] The browser could not record: ' +
              (broken || 'the recording is empty'));
        } else if (RLCapture.save(file, blob)) {
          out('INFO: SYSTEM: [' + file + '] Recording saved (' + blob.size + ' bytes)');
        }
      };
      recorder.start(1000);
      RLCapture.recorder = recorder;
      return 1;
    } catch (error) {
      failed(RLCapture.reason(error));
      return 0;
    }
  },

  rl_web_record_stop__deps: ['$RLCapture'],
  rl_web_record_stop: function() {
    var recorder = RLCapture.recorder;
    RLCapture.recorder = null;
    try {
      if (recorder && recorder.state !== 'inactive') recorder.stop();
    } catch (error) {
      out('WARNING: SYSTEM: The browser could not finish the recording: ' + RLCapture.reason(error));
    }
  },
});
