// make_icon - a Windows icon file from one RGBA PNG, for the Windows build's resources:
//   make_icon IN.png OUT.ico SIZE...
// Each size below the image's is an area average of it (with alpha-weighted colour, so
// transparent pixels lend no colour to the edge); each size above is a nearest-pixel
// enlargement, which keeps the drawing's edges sharp. Images of 256 pixels are stored
// as PNG, as Windows expects of that size; smaller ones as 32-bit bitmaps with their
// alpha, which every Windows reads. The same input gives the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Rgba {
    int size = 0; // square
    std::vector<uint8_t> pixels;
};

// The share of source pixel i (of n) that destination pixel d (of m) covers, for m < n.
double Coverage(int d, int m, int i, int n)
{
    const double from = double(d) * n / m, to = double(d + 1) * n / m;
    return std::fmax(0.0, std::fmin(to, i + 1.0) - std::fmax(from, double(i)));
}

Rgba Scaled(const Rgba &in, int size)
{
    Rgba out{size, std::vector<uint8_t>(size_t(size) * size * 4)};
    const int n = in.size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint8_t *o = &out.pixels[(size_t(y) * size + x) * 4];
            if (size >= n) {
                const uint8_t *p = &in.pixels[(size_t(y * n / size) * n + x * n / size) * 4];
                for (int c = 0; c < 4; c++) o[c] = p[c];
                continue;
            }
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = y * n / size; sy < n && sy < (y + 1) * n / size + 1; sy++) {
                const double wy = Coverage(y, size, sy, n);
                for (int sx = x * n / size; sx < n && sx < (x + 1) * n / size + 1; sx++) {
                    const double w = wy * Coverage(x, size, sx, n);
                    const uint8_t *p = &in.pixels[(size_t(sy) * n + sx) * 4];
                    for (int c = 0; c < 3; c++) sum[c] += w * p[3] * p[c];
                    sum[3] += w * p[3];
                    area += w;
                }
            }
            for (int c = 0; c < 3; c++)
                o[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
            o[3] = uint8_t(std::lround(sum[3] / area));
        }
    }
    return out;
}

void Put16(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t> &b, uint32_t v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

void AppendBytes(void *context, void *data, int size)
{
    auto *b = static_cast<std::vector<uint8_t> *>(context);
    b->insert(b->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
}

// An icon image as Windows stores it: a bitmap header whose height counts the colour
// rows and the mask's, the BGRA rows from the bottom up, then a 1-bit mask (all 0:
// the alpha decides), its rows padded to 32 bits.
std::vector<uint8_t> Bitmap(const Rgba &image)
{
    const int s = image.size;
    const int maskRow = (s + 31) / 32 * 4;
    std::vector<uint8_t> b;
    Put32(b, 40);    // header size
    Put32(b, s);     // width
    Put32(b, 2 * s); // height: colours and mask
    Put16(b, 1);     // planes
    Put16(b, 32);    // bits per pixel
    Put32(b, 0);     // uncompressed
    Put32(b, uint32_t(s * s * 4 + maskRow * s));
    for (int i = 0; i < 4; i++) Put32(b, 0); // resolution, palette
    for (int y = s - 1; y >= 0; y--) {
        for (int x = 0; x < s; x++) {
            const uint8_t *p = &image.pixels[(size_t(y) * s + x) * 4];
            b.insert(b.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    b.resize(b.size() + size_t(maskRow) * s, 0);
    return b;
}

std::vector<uint8_t> Png(const Rgba &image)
{
    std::vector<uint8_t> b;
    stbi_write_png_to_func(AppendBytes, &b, image.size, image.size, 4, image.pixels.data(),
                           image.size * 4);
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icon IN.png OUT.ico SIZE...\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    uint8_t *data = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!data || w != h) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[1],
                     data ? "the image is not square" : stbi_failure_reason());
        return 1;
    }
    Rgba source{w, std::vector<uint8_t>(data, data + size_t(w) * h * 4)};
    stbi_image_free(data);

    std::vector<std::vector<uint8_t>> images;
    std::vector<int> sizes;
    for (int i = 3; i < argc; i++) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 256) {
            std::fprintf(stderr, "make_icon: size %s is not from 1 to 256\n", argv[i]);
            return 2;
        }
        const Rgba image = Scaled(source, size);
        images.push_back(size == 256 ? Png(image) : Bitmap(image));
        sizes.push_back(size);
    }

    // The directory: a 6-byte header, a 16-byte entry per image, then the images.
    std::vector<uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1); // an icon, not a cursor
    Put16(ico, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        ico.push_back(uint8_t(sizes[i] & 0xff)); // 256 is written as 0
        ico.push_back(uint8_t(sizes[i] & 0xff));
        ico.push_back(0); // no palette
        ico.push_back(0);
        Put16(ico, 1);  // planes
        Put16(ico, 32); // bits per pixel
        Put32(ico, uint32_t(images[i].size()));
        Put32(ico, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::vector<uint8_t> &image : images)
        ico.insert(ico.end(), image.begin(), image.end());

    const std::string temp = std::string(argv[2]) + ".part";
    FILE *f = std::fopen(temp.c_str(), "wb");
    const bool ok = f && std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
    if (!f || std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
