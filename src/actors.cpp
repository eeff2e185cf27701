// actors.cpp - the pool of walking figures seen through the letters: a fixed array of
// slots, two spawns a frame, a walk, a fade and the slot's release.
#include "intro.h"

Actor actors[MAX_ACTORS];

// Clears a slot. The position and lift stay as the last occupant left them; the
// next spawn overwrites them.
void ResetActor(int index)
{
    Actor *a = &actors[index];
    a->vx = 0.0f;
    a->vy = 0.0f;
    a->angle = 0.0f;
    a->spareFloat = 0.0f;
    a->active = 0;
    a->state = ACTOR_IDLE;
    a->spareInt1 = 0;
    a->spareInt2 = 0;
    a->frameTimer = 0;
    a->frame = 0;
    a->alpha = 1.0f;
    a->life = 1000;
}

// Starts a walker in the lowest free slot from 1 upward. A full pool draws no
// random numbers.
void SpawnActor(int x, int y)
{
    int i = 1;
    while (i < MAX_ACTORS && actors[i].active) i++;
    if (i == MAX_ACTORS) return;

    Actor *a = &actors[i];
    a->spareInt1 = 0;
    a->spareInt2 = 0;
    a->alpha = 1.0f;
    a->angle = 0.0f;
    a->frameTimer = 0;
    a->frame = 0;
    a->life = GetRandomValue(250, 600);
    a->x = (float)x;
    a->spareFloat = 0.0f;
    a->lift = 0.0f;
    a->y = (float)y;
    a->vx = (float)GetRandomValue(20, 40) / 100.0f;
    a->vy = 0.0f;
    if (GetRandomValue(0, 1) != 0) a->vx = -a->vx;
    a->state = ACTOR_WALKING;
    a->active = 1;
}

// Two-cell walk cycle: the cell changes at every sixth update.
static void StepAnimation(Actor *a)
{
    int t = a->frameTimer + 1;
    if (t > 5) {
        a->frameTimer = 0;
        a->frame = (a->frame == 0) ? 1 : 0;
    } else {
        a->frameTimer = t;
    }
}

void UpdateActors(void)
{
    for (int i = 0; i < MAX_ACTORS; i++) {
        Actor *a = &actors[i];
        if (!a->active) continue;

        if (a->state == ACTOR_WALKING) {
            a->x = a->x + a->vx;
            a->life = a->life - 1;
            a->y = a->y + a->vy;
            StepAnimation(a);
            // Still opaque in this frame; the fade begins with the next update.
            if (a->life <= 0) a->state = ACTOR_FADING;
        } else if (a->state == ACTOR_FADING) {
            a->x = a->x + a->vx;
            a->y = a->y + a->vy;
            StepAnimation(a);
            a->alpha = (float)((double)a->alpha - 0.0085);
            // Freed at once, so this update's spawns may take the slot.
            if ((double)a->alpha < 0.01) ResetActor(i);
        }
    }

    for (int k = 0; k < 2; k++) {
        int y = GetRandomValue(0, 120) + 40; // y is drawn before x
        int x = GetRandomValue(0, 720);
        SpawnActor(x, y);
    }
}

// An 8 × 10 cell with its foot point at (x, y − lift); mirrored when walking left.
void DrawActor(int index)
{
    const Actor *a = &actors[index];
    Color tint = Fade(WHITE, a->alpha);
    Rectangle source = {(float)(a->frame * 8), 0.0f, (a->vx < 0.0f) ? -8.0f : 8.0f, 10.0f};
    Rectangle dest = {a->x, a->y - a->lift, 8.0f, 10.0f};
    DrawTexturePro(actorSheet, source, dest, Vector2{4.0f, 10.0f}, a->angle, tint);
}
