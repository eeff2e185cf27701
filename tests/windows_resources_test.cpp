// windows_resources_test.cpp - what the Windows build's program files say of
// themselves, as Explorer and Windows read them: the subsystem, the version facts, the
// application manifest, and intro.exe's icon at each size, under the name that GLFW
// gives its windows. Read from the files on Linux; nothing is run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"
#include "windows_pe.h"
#include "windows_support.h"

namespace {

struct Program {
    const char *file;
    int subsystem;
    const char *testName;
};

// intro.exe opens no console window of its own; intro-capture.exe is a command-line tool.
const Program kPrograms[] = {
    {"intro.exe", win::kGuiSubsystem, "IntroExe"},
    {"intro-capture.exe", win::kConsoleSubsystem, "IntroCaptureExe"},
};

class Resources : public ::testing::TestWithParam<Program> {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(win::NotReady(), "");
        pe = win::ReadPe(win::ProgramPath(GetParam().file));
        ASSERT_EQ(pe.error, "");
    }
    win::PeFile pe;
};

TEST_P(Resources, IsAGuiOrAConsoleProgramAsItsUsersNeed)
{
    EXPECT_EQ(pe.subsystem, GetParam().subsystem);
}

TEST_P(Resources, CarriesTheProjectsVersionAndNames)
{
    const win::Resource *r = win::FindResource(pe, win::kVersionType, 1);
    ASSERT_NE(r, nullptr) << "no VERSIONINFO";
    const win::VersionInfo info = win::ReadVersionInfo(r->data);
    ASSERT_EQ(info.error, "");
    const std::string file = GetParam().file;
    const std::string name = file.substr(0, file.size() - 4);
    const std::string version = INTRO_VERSION;
    for (const uint16_t *v : {info.fileVersion, info.productVersion}) {
        EXPECT_EQ(std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]),
                  version);
        EXPECT_EQ(v[3], 0);
    }
    struct Expected {
        const char *key;
        std::string value;
    } expected[] = {
        {"ProductName", "KOB Community Challenge 2021 Invitation"},
        {"ProductVersion", version},
        {"FileVersion", version},
        {"OriginalFilename", file},
        {"InternalName", name},
    };
    for (const Expected &e : expected) {
        auto found = info.strings.find(e.key);
        ASSERT_NE(found, info.strings.end()) << e.key;
        EXPECT_EQ(found->second, e.value) << e.key;
    }
    auto description = info.strings.find("FileDescription");
    ASSERT_NE(description, info.strings.end());
    EXPECT_EQ(description->second.rfind("KOB Community Challenge 2021 Invitation", 0), 0u)
        << description->second;
}

TEST_P(Resources, HasAManifestForWindows10And11WithUtf8AndPerMonitorDpi)
{
    const win::Resource *r = win::FindResource(pe, win::kManifestType, 1);
    ASSERT_NE(r, nullptr) << "no manifest for the process (RT_MANIFEST 1)";
    const std::string xml(r->data.begin(), r->data.end());
    // Each entry, whitespace aside, as Windows reads it.
    std::string flat;
    for (char c : xml)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') flat += c;
    for (const char *entry : {
             "<supportedOSId=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10 and 11
             "<activeCodePagexmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">"
             "UTF-8</activeCodePage>",
             // What GLFW sets for itself: per monitor, version 2 first.
             "<dpiAwarenessxmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
             "PerMonitorV2,PerMonitor</dpiAwareness>",
             "<dpiAwarexmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
             "</dpiAware>",
         })
        EXPECT_NE(flat.find(entry), std::string::npos) << entry << "\n" << xml;
}

INSTANTIATE_TEST_SUITE_P(Programs, Resources, ::testing::ValuesIn(kPrograms),
                         [](const auto &param) { return std::string(param.param.testName); });

// ---- intro.exe's icon --------------------------------------------------------------

// The emblem's n x n block at (x, y): the mean alpha and, where every pixel is opaque,
// the mean colour, each rounded to the nearest.
void BlockMean(const test::Rgba &emblem, int x, int y, int n, int mean[4], bool *opaque)
{
    long sum[4] = {0, 0, 0, 0};
    *opaque = true;
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            const uint8_t *p = &emblem.pixels[(size_t(y * n + j) * emblem.width + x * n + i) * 4];
            for (int c = 0; c < 4; c++) sum[c] += p[c];
            *opaque = *opaque && p[3] == 255;
        }
    }
    for (int c = 0; c < 4; c++) mean[c] = int((2 * sum[c] + n * n) / (2 * n * n));
}

TEST(IntroExeIcon, IsTheEmblemAt16To256PixelsUnderTheNameGlfwLoads)
{
    ASSERT_EQ(win::NotReady(), "");
    const win::PeFile pe = win::ReadPe(win::ProgramPath("intro.exe"));
    ASSERT_EQ(pe.error, "");
    const win::Resource *group = win::FindResource(pe, win::kGroupIconType, "GLFW_ICON");
    ASSERT_NE(group, nullptr) << "no icon group named GLFW_ICON";
    std::vector<win::IconEntry> entries;
    ASSERT_TRUE(win::ReadIconGroup(group->data, &entries));
    test::Rgba emblem;
    ASSERT_TRUE(test::ReadPng(test::SourcePath("gfx/kob.png"), &emblem));
    ASSERT_EQ(emblem.width, 128);

    std::vector<int> sizes;
    for (const win::IconEntry &e : entries) {
        SCOPED_TRACE(e.width);
        sizes.push_back(e.width);
        EXPECT_EQ(e.height, e.width);
        EXPECT_EQ(e.bitCount, 32);
        const win::Resource *icon = win::FindResource(pe, win::kIconType, e.id);
        ASSERT_NE(icon, nullptr) << "the group names icon " << e.id << ", which is missing";
        if (e.width == 256) {
            // Stored as PNG: the emblem with each pixel doubled.
            const std::string path = ::testing::TempDir() + "/icon256.png";
            test::WriteFileBytes(path, icon->data);
            test::Rgba image;
            ASSERT_TRUE(test::ReadPng(path, &image)) << "the 256-pixel image is no PNG";
            ASSERT_EQ(image.width, 256);
            ASSERT_EQ(image.height, 256);
            for (int y = 0; y < 256; y++)
                for (int x = 0; x < 256; x++)
                    for (int c = 0; c < 4; c++)
                        ASSERT_EQ(image.pixels[(size_t(y) * 256 + x) * 4 + c],
                                  emblem.pixels[(size_t(y / 2) * 128 + x / 2) * 4 + c])
                            << x << "," << y;
            continue;
        }
        const test::Rgba image = win::IconBitmap(pe, "GLFW_ICON", e.width);
        ASSERT_EQ(image.width, e.width) << "not a 32-bit bitmap of its size";
        if (128 % e.width != 0) continue; // 48: no whole blocks to compare with
        // Each pixel is the mean of the emblem's block under it: this finds rows upside
        // down, channels swapped, or another picture.
        const int n = 128 / e.width;
        for (int y = 0; y < e.width; y++) {
            for (int x = 0; x < e.width; x++) {
                int mean[4];
                bool opaque;
                BlockMean(emblem, x, y, n, mean, &opaque);
                const uint8_t *p = &image.pixels[(size_t(y) * e.width + x) * 4];
                ASSERT_EQ(p[3], mean[3]) << x << "," << y;
                for (int c = 0; c < 3 && opaque; c++) ASSERT_EQ(p[c], mean[c]) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

} // namespace
