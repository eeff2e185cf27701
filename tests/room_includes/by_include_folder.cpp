// A tool that put the layer's folder on its include path, through a header of its own
// that includes a room's header: the check must refuse it.
#include "by_include_folder.h"
