// common.h - the pieces every room of the layer may use: the log's error exit
// (the log unit) and the random generator (the random unit). It sits below
// everything else and includes nothing of the layer but raylib.h.
#ifndef RAYLIB_COMMON_H
#define RAYLIB_COMMON_H

#include "log/log.h"
#include "random/random.h"
#include "raylib.h"

#endif
