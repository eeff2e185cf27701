/* stb_image and stb_image_write compiled into the fuzz targets, so the decoder is
   instrumented like the layer (the system libstb is not). */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
