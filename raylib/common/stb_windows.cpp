// stb_windows.cpp - the stb implementations for the Windows build, which has no
// system libstb to link: PNG loading (gfx/images.cpp) and PNG writing
// (capture/screenshot.cpp). Every image format stays in, as in Debian's libstb that
// the Linux build uses, so a damaged file is judged the same way on both.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
