// What a tool may include: raylib.h, the tools interface and the units' headers.
#include "ogg_decode/ogg_decode.h"
#include "raylib.h"
#include "raylib_tools.h"
