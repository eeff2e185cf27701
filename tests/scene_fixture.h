// scene_fixture.h - a fresh scene over the recording layer for each test: fake
// resources in every slot and the scene as it is before the first frame.
#ifndef SCENE_FIXTURE_H
#define SCENE_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "intro.h"
#include "recording_layer.h"
#include "scene_reset.h"

class SceneTest : public ::testing::Test {
  protected:
    static constexpr unsigned int kSeed = 20210;

    void SetUp() override { StartWithMask(70); }

    // A mask image of the given height (0: a failed load), and the scene at frame 0.
    void StartWithMask(int maskHeight)
    {
        rec::Reset();
        rec::SetFakeTextureSize("mask", 320, maskHeight);
        rec::SetFakeTextureSize("actors", 16, 10);
        colorMaskShader = LoadShader(nullptr, "colormask");
        actorSheet = LoadTexture("actors");
        maskTexture = LoadTexture("mask");
        bubbleFont = LoadFont("font");
        canvas = LoadRenderTexture(ScreenWidth, ScreenHeight);
        tileTexture = LoadTexture("tile");
        test::ResetScene(kSeed);
    }

    // Indices of the recorded calls of one kind, in order.
    static std::vector<int> CallsOf(rec::CallKind kind)
    {
        std::vector<int> found;
        for (int i = 0; i < rec::CallCount(); i++) {
            if (rec::CallAt(i).kind == kind) found.push_back(i);
        }
        return found;
    }

    static int LiveActors()
    {
        int live = 0;
        for (const Actor &a : actors) live += a.active;
        return live;
    }
};

inline bool operator==(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline std::ostream &operator<<(std::ostream &out, Color c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
               << ")";
}

#endif
