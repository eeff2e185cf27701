// intro.h - the intro's chief header: shared colours, screen constants, resource
// slots, scene state and the actor pool. Everything here lives in static storage
// for the whole process; nothing is allocated after start-up.
#ifndef INTRO_H
#define INTRO_H

#include "raylib.h"

// ---- Screen -----------------------------------------------------------------------
#define ScreenWidth 720
#define ScreenHeight 480

// ---- Colours ----------------------------------------------------------------------
// The clear colour, the tile's ring and the masks; the tile's inner square; the canvas
// fill and the wave bars.
// clang-format off
#define BACKDROP_COLOR    CLITERAL(Color){20, 28, 48, 255}
#define TILE_INNER_COLOR  CLITERAL(Color){25, 36, 62, 255}
#define CANVAS_FILL_COLOR CLITERAL(Color){72, 97, 125, 255}
// clang-format on

// ---- Resource slots (startup.cpp) ---------------------------------------------------
extern Shader colorMaskShader;
extern Texture2D actorSheet;
extern Texture2D emblemTexture; // loaded and released with the others, but never drawn
extern Texture2D maskTexture;
extern Font bubbleFont;
extern RenderTexture2D canvas;
extern Sound inviteSound;
extern Image tileImage;
extern Texture2D tileTexture;

// ---- Scene state (backdrop.cpp) -----------------------------------------------------
// pi/180 as a single-precision value widened to double.
#define DEG_TO_RAD ((double)0.017453292f)

extern double sceneClock; // degrees, +2 per frame
extern int scrollOffset;  // pixels, +4 per frame, wraps past 14000
extern float scrollHue;   // degrees, +0.25 per frame, wraps past 360
extern double tileShiftX; // pixels, +0.5 per frame, wraps at 64
extern double tileShiftY; // pixels, -0.5 per frame, wraps at 0
extern double tileAngle;  // degrees, +1 per frame

void DrawTileGrid(void);
void AdvanceSceneClock(void);
void AdvanceTileDrift(void);

// ---- Masked logo canvas (canvas.cpp) ------------------------------------------------
void DrawCanvasPass(void);
void DrawShaderPass(void);

// ---- Actor pool (actors.cpp) --------------------------------------------------------
#define MAX_ACTORS 1920

#define ACTOR_IDLE 0
#define ACTOR_WALKING 1
#define ACTOR_FADING 2

// lift, vy, angle and the three spare fields never change from what spawn and reset
// set; they stay because they are the record's data model (lift, vy and angle are
// read where a figure moves and is drawn).
typedef struct Actor {
    float x; // foot point, canvas pixels
    float y;
    float lift; // height above the foot point
    float vx;   // canvas pixels per frame; negative walks left
    float vy;
    float alpha; // opacity 0..1
    float angle; // degrees about the foot point
    float spareFloat;
    int spareInt1;
    int state; // ACTOR_IDLE, ACTOR_WALKING or ACTOR_FADING
    int spareInt2;
    int frame;      // walk cell, 0 or 1
    int frameTimer; // updates since the cell last changed
    int life;       // walking frames left
    unsigned char active;
} Actor;

extern Actor actors[MAX_ACTORS];

void ResetActor(int index);
void SpawnActor(int x, int y);
void UpdateActors(void);
void DrawActor(int index);

// ---- Wave bars and scroller (foreground.cpp) ------------------------------------------
extern const char scrollText[];

void DrawWaveBars(void);
void DrawScroller(void);

// ---- Start-up, frame and release (startup.cpp, frame.cpp) ----------------------------
// Start-up steps: window, audio, assets, canvas, tile, pool, at-exit release, volume.
void StartIntro(void);
// One pass of the main loop: restart the sound if it has ended, then RunFrame.
void RunLoopPass(void);
// One frame: update the scene and draw it.
void RunFrame(void);
// Releases the resources in their fixed order and closes the window; runs at exit.
void ReleaseResources(void);

#endif
