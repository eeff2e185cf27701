// fragment_reads.h - what a fragment shader's source says about where it samples,
// so that the texels a quad drawn with it can read follow from the quad's corners.
#ifndef RAYLIB_GFX_FRAGMENT_READS_H
#define RAYLIB_GFX_FRAGMENT_READS_H

namespace rl {

// true when a fragment shader's source provably reads its texture only at the
// interpolated texture coordinate: texture0 appears only in its declaration and in
// texture(texture0, fragTexCoord), fragTexCoord only there and in its own, and there
// is no other sampler and no macro. Anything else is taken to read anywhere.
bool FragmentSourceSamplesAtTexCoord(const char *source);

} // namespace rl

#endif
