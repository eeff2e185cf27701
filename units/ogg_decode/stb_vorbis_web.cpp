// stb_vorbis_web.cpp - stb_vorbis's implementation for the browser build's decoder
// (ogg_decode_stb.cpp), in a file of its own: it leaves the macros L, C and R defined,
// which no other code may meet.
#include <stb_vorbis.h>
