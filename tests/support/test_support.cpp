// test_support.cpp - paths, temporary folders, files and PNG images for the tests.
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_image.h>
#include <stb_image_write.h>

namespace test {

// Joins the build-time INTRO_SOURCE_DIR and the relative path with "/": "data/x.png" becomes
// "<dir>/data/x.png".
std::string SourcePath(const std::string &relative)
{
    return std::string(INTRO_SOURCE_DIR) + "/" + relative;
}

std::string BinaryPath(const std::string &relative)
{
    return std::string(INTRO_BINARY_DIR) + "/" + relative;
}

// mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder under that unique
// name; failure throws.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "intro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
// left behind silently.
TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// A missing or unreadable file gives an empty vector, the same result as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates any missing parent folders first; write failures are not reported.
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteFileText(const std::string &path, const std::string &text)
{
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Asking stbi_load for 4 channels converts any PNG to RGBA, so the pixel count is w x h x 4
// whatever n is.
bool ReadPng(const std::string &path, Rgba *out)
{
    int w = 0, h = 0, n = 0;
    unsigned char *data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    out->width = w;
    out->height = h;
    out->pixels.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

// Rows are written tightly packed, width x 4 bytes apart, from the top.
bool WritePng(const std::string &path, const Rgba &image)
{
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

} // namespace test
