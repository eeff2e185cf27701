// windows_api.h - <windows.h> for the layer's Windows files. Several of raylib.h's
// names (CloseWindow, Rectangle, LoadImage, DrawText, PlaySound) are Windows' too, so
// the parts of the Windows headers that declare them are left out: GDI, USER and
// the multimedia PlaySound.
#ifndef UNIT_WINDOWS_COMPAT_WINDOWS_API_H
#define UNIT_WINDOWS_COMPAT_WINDOWS_API_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#define NOGDI
#define NOUSER
#define MMNOSOUND
#include <windows.h>

#include <mmsystem.h>

#endif
