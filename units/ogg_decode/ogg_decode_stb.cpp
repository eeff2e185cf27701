// ogg_decode_stb.cpp - DecodeOggFile for the browser build, over stb_vorbis (the
// desktop's libvorbisfile, ogg_decode.cpp, is not available there).
//
// It keeps the desktop decoder's choices and says the same WARNING lines for the
// same files: the whole file is read into memory, converted to stereo and resampled
// to kAudioSampleRate; a file that ends without its last Ogg page keeps what
// decodes. stb_vorbis's implementation is compiled in stb_vorbis_web.cpp, because it
// leaves the macros L, C and R defined behind it.
//
// The page may have had the browser decode a file while it loaded, off the main thread
// (ogg_decode_web.js). Those samples stand in for stb_vorbis's only where both decoders
// must give the same: a file of whole pages with sound checksums, one stream that ends
// as it should, mono or stereo at kAudioSampleRate (so the browser resampled nothing
// and kept the channel order), of exactly the length its last page claims. They differ
// from stb_vorbis's by float rounding alone (at most a few units in the last place).
// Anything else is decoded here, so a damaged file gets the same WARNING lines.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "channel_fold.h"
#include "decoded_sound.h"
#include "ogg_decode/ogg_decode.h"
#include "resample/resample.h"

// From ogg_decode_web.js.
extern "C" {
int rl_web_decoded_frames(const char *fileName, int *channels, int *rate);
void rl_web_decoded_channel(const char *fileName, int channel, float *dst);
}

namespace rl {
namespace {

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr long kMaxFileBytes = 64l * 1024 * 1024;

// The text libvorbisfile's error codes get on the desktop, for the stb_vorbis error
// that the same damage gives.
const char *OpenErrorText(int error)
{
    switch (error) {
    case VORBIS_outofmem:
        return "internal decoder fault";
    case VORBIS_feature_not_supported:
        return "unsupported feature";
    case VORBIS_unexpected_eof:
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type:
    case VORBIS_ogg_skeleton_not_supported:
        return "not Vorbis data";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
        return "bad Vorbis header";
    case VORBIS_invalid_stream_structure_version:
        return "unsupported Vorbis version";
    default:
        return "unknown decoder error";
    }
}

bool ReadWholeFile(const char *fileName, std::vector<unsigned char> *bytes, int *error)
{
    FILE *file = std::fopen(fileName, "rb");
    if (!file) {
        *error = errno;
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(size_t(size));
        ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    *error = ok ? 0 : (errno ? errno : EIO);
    std::fclose(file);
    return ok;
}

// The checksum an Ogg page carries: CRC-32 with polynomial 0x04c11db7, unreflected,
// over the page with its checksum field as zeros.
uint32_t PageChecksum(const unsigned char *page, size_t size)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; bit++) r = (r << 1) ^ ((r & 0x80000000u) ? 0x04c11db7u : 0);
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

uint32_t ReadLe32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the Ogg pages in data end: the end of the last complete page (bytes that are
// no page are stepped over, as an Ogg reader does), and whether that page ends a
// stream. A page cut short at the end of the file is not counted. Intact: nothing
// stepped over or cut short, every checksum right, one stream from its first page
// to its last.
struct PageScan {
    size_t end = 0;
    bool lastIsEnd = false;
    bool cutShort = false;
    bool intact = true;
};

PageScan ScanPages(const std::vector<unsigned char> &data)
{
    constexpr size_t kPageHeaderBytes = 27;
    constexpr unsigned char kFirstPage = 0x02, kLastPage = 0x04;
    PageScan scan;
    size_t at = 0;
    size_t pages = 0;
    uint32_t serial = 0;
    while (at + 4 <= data.size()) {
        if (std::memcmp(&data[at], "OggS", 4) != 0) {
            at++;
            scan.intact = false;
            continue;
        }
        const size_t segments = at + kPageHeaderBytes <= data.size() ? data[at + 26] : 0;
        size_t end = at + kPageHeaderBytes + segments;
        for (size_t i = 0; end <= data.size() && i < segments; i++)
            end += data[at + kPageHeaderBytes + i];
        if (at + kPageHeaderBytes > data.size() || end > data.size()) {
            scan.cutShort = true;
            break;
        }
        const unsigned char flags = data[at + 5];
        const uint32_t pageSerial = ReadLe32(&data[at + 14]);
        if (pages == 0) serial = pageSerial;
        if (pageSerial != serial || ((flags & kFirstPage) != 0) != (pages == 0) ||
            (scan.lastIsEnd && pages > 0) ||
            PageChecksum(&data[at], end - at) != ReadLe32(&data[at + 22]))
            scan.intact = false;
        scan.end = end;
        scan.lastIsEnd = (flags & kLastPage) != 0;
        pages++;
        at = end;
    }
    scan.intact = scan.intact && !scan.cutShort && scan.lastIsEnd && at == data.size();
    return scan;
}

// The browser's decoding of the file, one channel after another, where it must match
// stb_vorbis's (see the top of this file); its frame count, or 0 to decode here.
size_t TakeBrowserDecoding(const char *fileName, const PageScan &pages, const stb_vorbis_info &info,
                           unsigned claimedFrames, std::vector<float> *planar)
{
    if (!pages.intact || info.sample_rate != kAudioSampleRate || info.channels < 1 ||
        info.channels > 2 || claimedFrames == 0)
        return 0;
    int channels = 0, rate = 0;
    const int frames = rl_web_decoded_frames(fileName, &channels, &rate);
    if (frames <= 0 || unsigned(frames) != claimedFrames || channels != info.channels ||
        rate != int(kAudioSampleRate))
        return 0;
    planar->resize(size_t(frames) * size_t(channels));
    for (int c = 0; c < channels; c++)
        rl_web_decoded_channel(fileName, c, planar->data() + size_t(c) * size_t(frames));
    return size_t(frames);
}

} // namespace

bool DecodeOggFile(const char *fileName, DecodedSound *out)
{
    out->samples.clear();
    out->frames = 0;
    if (!fileName) {
        TraceLog(LOG_WARNING, "SOUND: No file name given");
        return false;
    }

    std::vector<unsigned char> data;
    int readError = 0;
    if (!ReadWholeFile(fileName, &data, &readError)) {
        TraceLog(LOG_WARNING, "SOUND: [%s] Failed to open file: %s", fileName,
                 std::strerror(readError));
        return false;
    }
    // Only whole pages are decoded, as libvorbisfile decodes a truncated file.
    const PageScan pages = ScanPages(data);
    const size_t usable = pages.cutShort ? pages.end : data.size();
    int error = 0;
    stb_vorbis *vorbis =
        usable == 0 ? nullptr : stb_vorbis_open_memory(data.data(), int(usable), &error, nullptr);
    if (!vorbis) {
        // A file with no whole page is no Vorbis data either, as libvorbisfile says.
        TraceLog(LOG_WARNING, "SOUND: [%s] Not a readable OGG Vorbis file (%s)", fileName,
                 usable == 0 ? "not Vorbis data" : OpenErrorText(error));
        return false;
    }

    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const unsigned long long maxFrames = (unsigned long long)kMaxSoundSeconds * kAudioSampleRate;
    DecodeRefusal refusal = DecodeRefusal::None;
    if (info.channels < 1 || int(info.sample_rate) < kMinRate || int(info.sample_rate) > kMaxRate)
        refusal = DecodeRefusal::BadFormat;

    // A claimed length beyond the bound is refused before anything is decoded.
    unsigned claimed = 0;
    if (refusal == DecodeRefusal::None) {
        claimed = stb_vorbis_stream_length_in_samples(vorbis);
        if (double(claimed) / info.sample_rate > kMaxSoundSeconds) {
            refusal = DecodeRefusal::TooLong;
        } else if (claimed > 0) {
            out->samples.reserve(size_t(double(claimed) * kAudioSampleRate / info.sample_rate + 1) *
                                 2);
        }
    }

    StereoResampler resampler;
    std::vector<float> chunk;
    double seconds = 0;
    if (refusal == DecodeRefusal::None)
        resampler.Start(info.sample_rate, kAudioSampleRate, &out->samples);
    // The samples block by block: the browser's all at once, or stb_vorbis's frames.
    std::vector<float> browser;
    const size_t browserFrames = refusal == DecodeRefusal::None
                                     ? TakeBrowserDecoding(fileName, pages, info, claimed, &browser)
                                     : 0;
    bool browserTaken = false;
    float *planes[2] = {};
    auto nextBlock = [&](int *channels, float ***pcm) -> int {
        if (browserFrames == 0) return stb_vorbis_get_frame_float(vorbis, channels, pcm);
        if (browserTaken) return 0;
        browserTaken = true;
        *channels = info.channels;
        for (int c = 0; c < info.channels; c++)
            planes[c] = browser.data() + size_t(c) * browserFrames;
        *pcm = planes;
        return int(browserFrames);
    };
    while (refusal == DecodeRefusal::None) {
        int channels = 0;
        float **pcm = nullptr;
        const int n = nextBlock(&channels, &pcm);
        if (n <= 0) break;
        chunk.resize(size_t(n) * 2);
        ToStereo(pcm, channels, n, chunk.data());
        resampler.Push(chunk.data(), size_t(n));
        seconds += double(n) / info.sample_rate;
        if (seconds > kMaxSoundSeconds || out->samples.size() / 2 > maxFrames)
            refusal = DecodeRefusal::TooLong;
    }
    if (refusal == DecodeRefusal::None) resampler.Finish();
    stb_vorbis_close(vorbis);

    if (refusal == DecodeRefusal::None) refusal = CheckDecodedSound(*out);
    if (refusal != DecodeRefusal::None) {
        RefuseDecodedSound(fileName, refusal, out);
        return false;
    }
    KeepDecodedSound(fileName, pages.cutShort || !pages.lastIsEnd, out);
    out->fileRate = long(info.sample_rate);
    out->fileChannels = info.channels;
    return true;
}

const char *OggDecoderVersion()
{
    return "stb_vorbis";
}

} // namespace rl
