// test_support.h - small helpers shared by the test binaries.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Paths into the source tree and the build tree.
std::string SourcePath(const std::string &relative);
std::string BinaryPath(const std::string &relative);

// A fresh, empty folder under the system's temporary folder; removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path;
    std::string Join(const std::string &name) const { return path + "/" + name; }
};

std::vector<uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
void WriteFileText(const std::string &path, const std::string &text);

// RGBA8 images, rows from the top.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t *At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};
bool ReadPng(const std::string &path, Rgba *out);
bool WritePng(const std::string &path, const Rgba &image);

} // namespace test

#endif
