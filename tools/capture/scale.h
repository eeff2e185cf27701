// scale.h - enlarging a captured frame by a whole factor, by nearest neighbour.
#ifndef CAPTURE_SCALE_H
#define CAPTURE_SCALE_H

#include <vector>

namespace capture {

// Writes rgba (width x height pixels, rows from the top) into *out at factor times
// its size, each pixel a factor x factor block of itself.
void ScaleNearest(const unsigned char *rgba, int width, int height, int factor,
                  std::vector<unsigned char> *out);

} // namespace capture

#endif
