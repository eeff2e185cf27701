// A tool reaching into a room by a relative path: the check must refuse it.
#include "../../raylib/gfx/gl_state.h"
