// default_font.cpp - placeholder until this part of the layer is written.
#include "internal.h"
