// core_web.js - the browser side of core.cpp (linked with emcc --js-library): the
// finished frames for the page's tests, and the page hidden.
//
// What a test may set on the module:
//   rlOnFrame(rgba, width, height, frame)   with rl_web_set_readback(1): each finished
//                    frame's pixels (rows from the top), read before the browser shows it
mergeInto(LibraryManager.library, {
  // A hidden page (another tab in front, the window minimised) gets no animation
  // frames, so the show's frames stop there: its sound pauses with them, and the frame
  // that runs once the page is shown again plays it on (core.cpp). A listener left
  // by an ended show finds nothing to pause.
  rl_web_watch_visibility: function() {
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) return;
      try {
        _rl_web_frames_stop();
      } catch (error) {
        // the module has ended
      }
    });
  },

  rl_web_deliver_frame: function(rgba, width, height, frame) {
    if (Module['rlOnFrame']) {
      Module['rlOnFrame'](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
    }
  },
});
