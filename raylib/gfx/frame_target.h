// frame_target.h - where the frame is drawn, and the one step that shows it on the
// platform's surface.
//
// The frame is always the size InitWindow asked for (720 × 480): the drawing calls,
// the read-back, F12 and the recording see it and nothing else. The surface is what
// the platform shows: the window's own framebuffer (GL's framebuffer 0), whose size
// in device pixels is the frame's times the screen's scale (a scaled desktop, a page
// shown at 2× in WebKit); or none, for a headless context.
//
//   surface of the frame's size   frames are drawn straight into it;
//   surface of another size       frames are drawn into the off-screen frame, a
//                                 framebuffer of the frame's size, and PresentFrame
//                                 magnifies it onto the whole surface by nearest
//                                 sampling: at a whole scale n each pixel of the
//                                 frame becomes n × n device pixels, at a fractional
//                                 one rows and columns of the two nearest whole
//                                 widths alternate (docs/layer.md says why);
//   no surface                    frames are drawn into the off-screen frame, and
//                                 nothing is presented;
//   a larger surface, no blit     (a context of OpenGL ES 2.0 alone) frames are drawn
//                                 straight into its lower left corner, and a WARNING
//                                 says so: the picture small, not the show stopped.
//
// The off-screen frame is a render texture's objects (gl_state.h): RGBA8 colour, and
// depth as the context has it. The platform tells the renderer when the surface's size changes (a
// content-scale or framebuffer-size event, a window moved to a screen of another
// scale, a page's drawing buffer refitted); the renderer replays what is recorded
// before it changes where frames go, so a change takes effect between frames.
//
// The magnifying step is one glBlitFramebuffer, which OpenGL 3.3 core, OpenGL ES 3.0
// (WebGL 2) and OpenGL 2.1 (with ARB_framebuffer_object or EXT_framebuffer_blit) all
// have, and which costs llvmpipe less than a draw of the frame's texture; OpenGL ES
// 2.0 has none, and would need that draw (docs/layer.md).
#ifndef RAYLIB_GFX_FRAME_TARGET_H
#define RAYLIB_GFX_FRAME_TARGET_H

namespace rl {

// The frame is width × height; the surface surfaceWidth × surfaceHeight device
// pixels, or 0 × 0 where there is none. false when the off-screen frame that this
// needs cannot be made (logged), with nothing left behind.
bool StartFrameTarget(int width, int height, int surfaceWidth, int surfaceHeight);
void StopFrameTarget();

// The surface's new size. Where the off-screen frame it now needs cannot be made,
// frames go on straight into the surface (a WARNING says so).
void ResizeFrameSurface(int surfaceWidth, int surfaceHeight);

// Where frames are drawn: 0 (the surface) or the off-screen frame.
unsigned int FrameFramebuffer();

// Shows the finished frame on the surface: the magnifying copy where frames are
// drawn off-screen and there is a surface; nothing otherwise. Leaves the scissor off.
void PresentFrame();

} // namespace rl

#endif
