// core_web.js - the browser side of core.cpp (linked with emcc --js-library): the
// finished frames for the page's tests.
//
// What a test may set on the module:
//   rlOnFrame(rgba, width, height, frame)   with rl_web_set_readback(1): each finished
//                    frame's pixels (rows from the top), read before the browser shows it
mergeInto(LibraryManager.library, {
  rl_web_deliver_frame: function(rgba, width, height, frame) {
    if (Module['rlOnFrame']) {
      Module['rlOnFrame'](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
    }
  },
});
