// openal_web.js - the browser side of openal_backend.cpp (linked with emcc
// --js-library): emscripten's OpenAL plays through a WebAudio context, which this
// watches, resumes without letting a refusal escape, and closes with the device.
//
// What it offers once the sound device is open:
//   rlAudio()        the sound's state: the audio context and every source
//   rlAudioContext   the audio context the sound plays through
mergeInto(LibraryManager.library, {
  // Called once the device's context is current.
  rl_web_track_audio__deps: ['$AL'],
  rl_web_track_audio: function() {
    var ctx = AL.currentCtx;
    var audioCtx = ctx ? ctx.audioCtx : null;
    Module['rlAudioContext'] = audioCtx;
    // Emscripten resumes the context on the first key or click, and as sounds start.
    // A browser may refuse (or throw): the show goes on without sound, and the log
    // says why.
    if (audioCtx && !audioCtx.rlGuarded) {
      var resume = audioCtx.resume;
      var warn = function(error) {
        out('WARNING: AUDIO: Could not resume the sound: ' +
            (error && error.name && error.message ? error.name + ': ' + error.message : String(error)));
      };
      audioCtx.resume = function() {
        try {
          return Promise.resolve(resume.call(audioCtx)).catch(warn);
        } catch (error) {
          warn(error);
          return Promise.resolve();
        }
      };
      audioCtx.rlGuarded = true;
    }
    Module['rlAudio'] = function() {
      var c = AL.currentCtx;
      if (!c) return null;
      var sources = [];
      for (var id in c.sources) {
        var src = c.sources[id];
        var offset = AL.sourceTell(src);
        // Where a play was resumed, emscripten's own offset leaves out where in the
        // buffer it began: taken here from the part that plays now.
        var part = src.audioQueue && src.audioQueue[0];
        if (src.state === 0x1012 /* AL_PLAYING */ && part && part._startOffset) {
          offset = part._startOffset + (c.audioCtx.currentTime - part._startTime) * src.playbackRate;
          for (var i = 0; i < src.bufsProcessed; i++)
            offset += src.bufQueue[i].audioBuf ? src.bufQueue[i].audioBuf.duration : 0;
        }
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

  // Once the device is closed: the browser's audio context lives on until it is
  // closed too.
  rl_web_close_audio: function() {
    var ac = Module['rlAudioContext'];
    if (ac && ac.state !== 'closed') {
      try {
        Promise.resolve(ac.close()).catch(function() {});
      } catch (error) {
        // A context that cannot be closed is left to the page's unloading.
      }
    }
  },
});
