// ogg_decode_web.js - the browser side of ogg_decode_stb.cpp (linked with emcc
// --js-library): sounds the page has had the browser decode while it loaded.
//
// What the page may set on the module before main() runs:
//   rlDecodedSounds  file name (as LoadSound is given it) -> the AudioBuffer that the
//                    browser's decodeAudioData made of that file's bytes, at 44100 Hz
// What it offers:
//   rlDecodedTaken   the file names whose samples were taken from rlDecodedSounds
mergeInto(LibraryManager.library, {
  // The browser's decoding of the file: its frame count (0 for none), and through the
  // pointers its channel count and rate.
  rl_web_decoded_frames: function(fileName, channels, rate) {
    var sounds = Module['rlDecodedSounds'];
    var buffer = sounds && sounds[UTF8ToString(fileName)];
    if (!buffer) return 0;
    HEAP32[channels >> 2] = buffer.numberOfChannels;
    HEAP32[rate >> 2] = buffer.sampleRate;
    return buffer.length;
  },

  // Copies channel `channel` of that decoding to dst (its frame count of floats).
  rl_web_decoded_channel: function(fileName, channel, dst) {
    var name = UTF8ToString(fileName);
    var buffer = Module['rlDecodedSounds'][name];
    HEAPF32.set(buffer.getChannelData(channel), dst >> 2);
    var taken = Module['rlDecodedTaken'] || (Module['rlDecodedTaken'] = []);
    if (channel === 0) taken.push(name);
  },
});
