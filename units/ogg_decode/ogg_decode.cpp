// ogg_decode.cpp - reads a whole OGG Vorbis file into stereo float frames at the
// device rate.
//
// Choices:
// - Rate: converted here (resample.cpp) rather than left to OpenAL, so the samples
//   that the sound holds are exactly what is played, and offline mixing of them
//   needs no converter of its own.
// - Channels: mono is duplicated; stereo kept; 3 to 8 channels are folded down by
//   the Vorbis channel order (channel_fold.h).
// - Damage: a hole (pages lost to corruption, which libvorbisfile steps over) and a
//   file that ends without its last page (truncated) keep what decodes, with a
//   WARNING. Every other decoder error, a file with no audio, an unusable rate, and a
//   length beyond kMaxSoundSeconds (from the header or while decoding) give the
//   empty sound.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include "channel_fold.h"
#include "decoded_sound.h"
#include "ogg_decode/ogg_decode.h"
#include "resample/resample.h"

namespace rl {

namespace {

constexpr long kMinRate = 1000;
constexpr long kMaxRate = 384000;
constexpr int kReadFrames = 4096;

const char *OvErrorText(long code)
{
    switch (code) {
    case OV_EREAD:
        return "read error";
    case OV_EFAULT:
        return "internal decoder fault";
    case OV_EIMPL:
        return "unsupported feature";
    case OV_EINVAL:
        return "invalid argument";
    case OV_ENOTVORBIS:
        return "not Vorbis data";
    case OV_EBADHEADER:
        return "bad Vorbis header";
    case OV_EVERSION:
        return "unsupported Vorbis version";
    case OV_ENOTAUDIO:
        return "not audio data";
    case OV_EBADPACKET:
        return "bad packet";
    case OV_EBADLINK:
        return "corrupt link in the stream";
    case OV_ENOSEEK:
        return "stream not seekable";
    default:
        return "unknown decoder error";
    }
}

// True when the file's last Ogg page is complete and marks the end of a stream.
bool EndsWithLastPage(const char *fileName)
{
    FILE *file = std::fopen(fileName, "rb");
    if (!file) return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    bool lastWasEnd = false, leftover = false;
    for (;;) {
        int got = ogg_sync_pageout(&sync, &page);
        if (got == 1) {
            lastWasEnd = ogg_page_eos(&page) != 0;
            continue;
        }
        if (got < 0) continue; // skipped bytes that are no page
        char *buffer = ogg_sync_buffer(&sync, 65536);
        size_t n = buffer ? std::fread(buffer, 1, 65536, file) : 0;
        if (n == 0) {
            leftover = sync.fill > sync.returned; // an incomplete page at the end
            break;
        }
        ogg_sync_wrote(&sync, long(n));
    }
    ogg_sync_clear(&sync);
    std::fclose(file);
    return lastWasEnd && !leftover;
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

    FILE *file = std::fopen(fileName, "rb");
    if (!file) {
        TraceLog(LOG_WARNING, "SOUND: [%s] Failed to open file: %s", fileName,
                 std::strerror(errno));
        return false;
    }
    OggVorbis_File vf;
    int opened = ov_open_callbacks(file, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (opened < 0) {
        std::fclose(file); // not taken over by the decoder when opening fails
        TraceLog(LOG_WARNING, "SOUND: [%s] Not a readable OGG Vorbis file (%s)", fileName,
                 OvErrorText(opened));
        return false;
    }

    const unsigned long long maxFrames = (unsigned long long)kMaxSoundSeconds * kAudioSampleRate;
    DecodeRefusal refusal = DecodeRefusal::None;
    long failure = 0; // a decoder error that ended decoding

    // A claimed length beyond the bound is refused before anything is decoded.
    vorbis_info *vi = ov_info(&vf, -1);
    if (ov_seekable(&vf)) {
        double claimed = ov_time_total(&vf, -1);
        if (claimed > kMaxSoundSeconds) {
            refusal = DecodeRefusal::TooLong;
        } else if (claimed > 0) {
            out->samples.reserve(size_t(claimed * kAudioSampleRate + 1) * 2);
        }
    }

    StereoResampler resampler;
    std::vector<float> chunk(size_t(kReadFrames) * 2);
    int link = -1, currentLink = -2;
    long rate = 0;
    int holes = 0;
    double seconds = 0; // input decoded so far

    while (refusal == DecodeRefusal::None && failure == 0) {
        float **pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, kReadFrames, &link);
        if (n == 0) break;
        if (n == OV_HOLE) {
            holes++;
            continue;
        }
        if (n < 0) {
            failure = n;
            break;
        }
        if (link != currentLink) {
            vi = ov_info(&vf, link);
            if (!vi || vi->channels < 1 || vi->rate < kMinRate || vi->rate > kMaxRate) {
                refusal = DecodeRefusal::BadFormat;
                break;
            }
            if (vi->rate != rate) {
                if (currentLink != -2) resampler.Finish();
                rate = vi->rate;
                resampler.Start(unsigned(rate), kAudioSampleRate, &out->samples);
            }
            currentLink = link;
        }
        ToStereo(pcm, vi->channels, n, chunk.data());
        resampler.Push(chunk.data(), size_t(n));
        seconds += double(n) / double(rate);
        if (seconds > kMaxSoundSeconds || out->samples.size() / 2 > maxFrames) {
            refusal = DecodeRefusal::TooLong;
        }
    }
    if (refusal == DecodeRefusal::None && failure == 0 && currentLink != -2) resampler.Finish();
    vorbis_info *first = ov_info(&vf, 0);
    const int channels = first ? first->channels : 0;
    const long firstRate = first ? first->rate : 0;
    ov_clear(&vf); // closes the file

    if (failure != 0) {
        TraceLog(LOG_WARNING, "SOUND: [%s] Failed to decode: %s", fileName, OvErrorText(failure));
        out->samples = std::vector<float>();
        return false;
    }
    if (refusal == DecodeRefusal::None) refusal = CheckDecodedSound(*out);
    if (refusal != DecodeRefusal::None) {
        RefuseDecodedSound(fileName, refusal, out);
        return false;
    }

    if (holes > 0)
        TraceLog(LOG_WARNING, "SOUND: [%s] Damaged data: %d gap(s) skipped while decoding",
                 fileName, holes);
    KeepDecodedSound(fileName, !EndsWithLastPage(fileName), out);
    out->fileRate = firstRate;
    out->fileChannels = channels;
    return true;
}

const char *OggDecoderVersion()
{
    return vorbis_version_string();
}

} // namespace rl
