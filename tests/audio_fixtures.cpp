// audio_fixtures.cpp - OGG fixtures and stdout capture for the sound tests.
#include "audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <vorbis/vorbisenc.h>

#include "test_support.h"

namespace audio_test {

namespace {

// Copies the page's header bytes and then its body, which together are the page as it lies in a
// file.
void AppendPage(std::vector<uint8_t> *out, const ogg_page &page)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

} // namespace

// Aborts if libvorbisenc rejects the rate, channels and quality. The Ogg stream's serial number is
// a constant rather than a random one.
std::vector<uint8_t> EncodeOgg(int rate, int channels, long frames, Signal signal, float quality)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);

    std::vector<uint8_t> out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here puts the three header packets on pages of their own, ahead of any audio page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) AppendPage(&out, page);

    // Frames are fed 1024 at a time. For 2500 frames that is 1024, 1024, then 452, and after that
    // zero-frame writes.
    const long block = 1024;
    long done = 0;
    bool ended = false;
    while (!ended) {
        long n = std::min(block, frames - done);
        if (n > 0) {
            float **buffer = vorbis_analysis_buffer(&vd, int(n));
            for (int c = 0; c < channels; c++)
                for (long i = 0; i < n; i++) buffer[c][i] = signal(done + i, c);
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Writing zero frames marks the end of input. The loop keeps doing so until the
            // end-of-stream page comes out. With frames of 0 this happens on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    AppendPage(&out, page);
                    // The loop ends only after the page flagged end-of-stream has been appended,
                    // so the file always closes with that page.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    // Everything is cleared in the reverse order of its setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Signal Sine(double freq, int rate, float amp)
{
    // The channel argument is ignored, so every channel gets the same sample.
    return [=](long i, int) { return float(amp * std::sin(2 * M_PI * freq * double(i) / rate)); };
}

std::vector<size_t> PageOffsets(const std::vector<uint8_t> &ogg)
{
    std::vector<size_t> offsets;
    size_t at = 0;
    // Each page has a 27-byte fixed header. Byte 26 holds its segment count, and that many lacing
    // bytes, summed, give the body's length. The walk stops at the first spot that is not "OggS"
    // or has too few bytes left for a header.
    while (at + 27 <= ogg.size() && ogg[at] == 'O' && ogg[at + 1] == 'g' && ogg[at + 2] == 'g' &&
           ogg[at + 3] == 'S') {
        offsets.push_back(at);
        size_t segments = ogg[at + 26], body = 0;
        for (size_t s = 0; s < segments; s++) body += ogg[at + 27 + s];
        at += 27 + segments + body;
    }
    return offsets;
}

void StdoutCapture::Begin()
{
    // Flushing first sends text already buffered to the real stdout rather than into the capture.
    std::fflush(stdout);
    char name[] = "/tmp/audio-stdout-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    path_ = name;
    // Keeps a copy of fd 1 for End, points fd 1 at the temporary file, then drops the
    // now-duplicate descriptor.
    saved_ = dup(1);
    dup2(fd, 1);
    close(fd);
}

std::string StdoutCapture::End()
{
    // Flushing before fd 1 is restored lets text still buffered by stdio reach the file.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::vector<uint8_t> bytes = test::ReadFileBytes(path_);
    unlink(path_.c_str());
    return std::string(bytes.begin(), bytes.end());
}

Signal Noise(float amp)
{
    return [amp](long i, int ch) {
        // Mixes the frame and channel bits, so each channel and each frame get their own value.
        unsigned x = unsigned(i) * 2654435761u ^ unsigned(ch + 1) * 40503u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        // The low 16 bits, 0 to 65535, become -1 up to just under 1, then are scaled by amp.
        return amp * (float(x & 0xffff) / 32768.0f - 1.0f);
    };
}

// Interleaved stereo floats from a WAV file (float32 or int16), or empty.
std::vector<float> ReadStereoWav(const std::string &path, int *rate)
{
    std::vector<uint8_t> b = test::ReadFileBytes(path);
    // Reads integers little-endian, as RIFF stores them.
    auto u16 = [&](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4)) return {};
    unsigned format = 0, channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        // Each chunk is a 4-byte id and a 4-byte size, followed by its body.
        size_t size = u32(at + 4), body = at + 8;
        if (!std::memcmp(&b[at], "fmt ", 4)) {
            format = u16(body);
            channels = u16(body + 2);
            *rate = int(u32(body + 4));
            bits = u16(body + 14);
            // In the extensible layout, the real format tag is the first field of the sub-format,
            // 24 bytes into the fmt body.
            if (format == 0xFFFE) format = u16(body + 24); // extensible: the sub-format
        } else if (!std::memcmp(&b[at], "data", 4)) {
            // The writer fills in the size when the device closes; take the rest if not.
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            // Returns empty for anything but stereo. If the data chunk comes before fmt, channels
            // is still 0, so the result is empty too.
            if (channels != 2) return {};
            std::vector<float> v;
            // Tag 3 is IEEE float and tag 1 is integer PCM. Any other pairing returns an empty
            // vector.
            if (format == 3 && bits == 32) {
                v.resize(size / 4);
                std::memcpy(v.data(), &b[body], v.size() * 4);
            } else if (format == 1 && bits == 16) {
                for (size_t i = 0; i + 1 < size; i += 2)
                    v.push_back(int16_t(u16(body + i)) / 32768.0f);
            }
            return v;
        }
        // Chunk bodies are padded to an even length, so a 5-byte body puts the next chunk 6 bytes
        // on.
        at = body + size + (size & 1);
    }
    return {};
}

long PlayedFrom(const std::vector<float> &out, long at, const std::vector<float> &sound, float gain,
                float tolerance)
{
    const long outFrames = long(out.size() / 2), soundFrames = long(sound.size() / 2);
    const long probe = 256;
    // A full 256-frame probe of output must exist from `at`, or the result is -1.
    if (at < 0 || at + probe > outFrames) return -1;
    auto near = [&](long i, long k) {
        return std::fabs(out[2 * i] - gain * sound[2 * k]) <= tolerance &&
               std::fabs(out[2 * i + 1] - gain * sound[2 * k + 1]) <= tolerance;
    };
    // Tries every start in the sound and returns the first one where all 256 probe frames match on
    // both channels within tolerance.
    for (long p = 0; p + probe <= soundFrames; p++) {
        long k = 0;
        while (k < probe && near(at + k, p + k)) k++;
        if (k == probe) return p;
    }
    return -1;
}

} // namespace audio_test
