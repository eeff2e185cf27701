// windows_scale_test.cpp - intro.exe on a Windows desktop at 200 % (Wine's LogPixels
// at 192 dpi), observed from outside: its window is 1440 x 960 pixels, twice the
// frame's size and centred, and a screenshot of it is a frame magnified by 2, every
// 2 x 2 block of the window one colour, with the picture in every quarter of it (not
// a 720 x 480 frame in one corner and the clear colour around it). The setting lives
// in a prefix of the test's own, so that the other Windows tests keep 96 dpi.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "deadline.h"
#include "intro_checks.h"
#include "magnified.h"
#include "process.h"
#include "test_support.h"
#include "windows_support.h"

namespace {

namespace fs = std::filesystem;

const double kStartSeconds = 180;
const double kExitSeconds = 120;

// A copy of the Wine prefix that scripts/with-wine.sh set up, with the screen at
// `dpi`. Its files are hard links to the prefix's, except the registry's, which Wine
// rewrites (and which are copied); its wineserver ends with it.
class ScaledPrefix {
  public:
    bool Make(int dpi)
    {
        const char *shared = std::getenv("WINEPREFIX");
        if (!shared) return false;
        if (!test::RunCommand({"cp", "-al", shared, Path()}, 120).Exited(0)) return false;
        for (const char *reg : {"system.reg", "user.reg", "userdef.reg"}) {
            if (!fs::exists(std::string(shared) + "/" + reg)) continue;
            // The link goes first: writing through it would write the shared file.
            std::error_code error;
            fs::remove(Path() + "/" + reg, error);
            if (error || !fs::copy_file(std::string(shared) + "/" + reg, Path() + "/" + reg, error))
                return false;
        }
        made = true;
        return test::RunCommand({"env", "WINEPREFIX=" + Path(), "wine", "reg", "add",
                                 "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                 "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                120)
            .Exited(0);
    }
    ~ScaledPrefix()
    {
        if (made) test::RunCommand({"env", "WINEPREFIX=" + Path(), "wineserver", "-k"}, 60);
    }
    std::string Path() const { return dir.Join("prefix"); }

  private:
    test::TempDir dir;
    bool made = false;
};

// Whether a quarter (0 to 3) of the frame shows the picture. The backdrop covers the
// whole frame: each quarter of every frame of the show has 10 colours or more, where
// a window cleared, or not drawn yet, has one.
bool HasPicture(const test::Rgba &frame, int quarter)
{
    const int w = frame.width / 2, h = frame.height / 2;
    const int left = quarter % 2 * w, top = quarter / 2 * h;
    std::set<uint32_t> colours;
    for (int y = top; y < top + h; y++) {
        for (int x = left; x < left + w; x++) {
            const uint8_t *p = frame.At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return colours.size() > 4;
}

TEST(WindowsScale, At192DpiTheWindowIsTwiceTheFramesSizeAndItsPictureCrisp)
{
    ASSERT_EQ(win::NotReady(), "");
    test::XServer x("2560x1600"); // a screen the scaled window fits on
    ASSERT_TRUE(x.Start()) << x.Error();
    ScaledPrefix prefix;
    ASSERT_TRUE(prefix.Make(192));

    test::TempDir dir;
    for (const char *folder : {"gfx", "sfx"})
        fs::create_directory_symlink(test::SourcePath(folder), dir.Join(folder));
    test::Process intro;
    ASSERT_TRUE(intro.Start(win::WineCommand(
        "intro.exe", {}, dir.path,
        {{"WINEPREFIX", prefix.Path()}, {"ALSA_CONFIG_PATH", win::AlsaNullDevice(dir.path)}})))
        << intro.Error();
    const auto log = [&] { return "--- stdout:\n" + intro.Stdout() + intro.Stderr(); };
    const test::WindowId window = test::WaitForWindowOfPid(intro.Pid(), kStartSeconds);
    ASSERT_NE(window, 0u) << "no window\n" << log();

    test::WindowInfo info;
    ASSERT_TRUE(test::GetWindowInfo(window, &info));
    ASSERT_EQ(info.width, 1440);
    ASSERT_EQ(info.height, 960);
    EXPECT_EQ(info.x, (info.screenWidth - 1440) / 2);
    EXPECT_EQ(info.y, (info.screenHeight - 960) / 2);

    // Wine shows the window black until the show's first frame reaches it (a few
    // seconds on a busy machine): the window is grabbed until a grab shows the picture
    // in all four quarters.
    test::Rgba shot, frame;
    const auto deadline = test::Deadline(kStartSeconds);
    bool whole = false;
    while (!whole && test::Clock::now() < deadline) {
        ASSERT_TRUE(test::GrabWindow(window, &shot, 60)) << log();
        frame = test::ShrinkMagnified(shot, 0, 0, 1440, 960, 720, 480);
        whole = true;
        for (int quarter = 0; quarter < 4; quarter++) whole = whole && HasPicture(frame, quarter);
    }
    EXPECT_TRUE(whole) << "no grab showed the picture in every quarter of the window";
    const test::MagnifiedCheck check = test::CheckMagnified(shot, 0, 0, 1440, 960, frame);
    EXPECT_EQ(check.mismatched, 0) << "of " << check.checked << ": " << check.first;

    ASSERT_TRUE(test::SendKeys(window, "Escape"));
    const test::ExitStatus status = intro.Wait(kExitSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << log();
    const std::vector<std::string> lines = win::Lines(intro.Stdout());
    test::ExpectCleanLog(lines);
    bool said = false;
    for (const std::string &line : lines)
        said = said || line == "INFO: DISPLAY: The window's framebuffer is 1440 x 960: each "
                               "720 x 480 frame is magnified into it";
    EXPECT_TRUE(said) << log();
}

} // namespace
