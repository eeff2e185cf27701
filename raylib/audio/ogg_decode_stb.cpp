// ogg_decode_stb.cpp - DecodeOggFile for the browser build, over stb_vorbis (the
// desktop's libvorbisfile, ogg_decode.cpp, is not available there).
//
// It keeps the desktop decoder's choices and says the same WARNING lines for the
// same files: the whole file is read into memory, converted to stereo and resampled
// to kAudioSampleRate; a file that ends without its last Ogg page keeps what
// decodes. stb_vorbis's implementation is compiled in common/stb_web.cpp, because it
// leaves the macros L, C and R defined behind it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/audio.h"
#include "audio/channel_fold.h"
#include "audio/decoded_sound.h"
#include "audio/resample.h"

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

// Where the Ogg pages in data end: the end of the last complete page (bytes that are
// no page are stepped over, as an Ogg reader does), and whether that page ends a
// stream. A page cut short at the end of the file is not counted.
struct PageScan {
    size_t end = 0;
    bool lastIsEnd = false;
    bool cutShort = false;
};

PageScan ScanPages(const std::vector<unsigned char> &data)
{
    constexpr size_t kPageHeaderBytes = 27;
    PageScan scan;
    size_t at = 0;
    while (at + 4 <= data.size()) {
        if (std::memcmp(&data[at], "OggS", 4) != 0) {
            at++;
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
        scan.end = end;
        scan.lastIsEnd = (data[at + 5] & 0x04) != 0;
        at = end;
    }
    return scan;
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
    if (refusal == DecodeRefusal::None) {
        const unsigned claimed = stb_vorbis_stream_length_in_samples(vorbis);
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
    while (refusal == DecodeRefusal::None) {
        int channels = 0;
        float **pcm = nullptr;
        const int n = stb_vorbis_get_frame_float(vorbis, &channels, &pcm);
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
