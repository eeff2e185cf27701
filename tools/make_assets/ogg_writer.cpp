// ogg_writer.cpp - OGG Vorbis output through libvorbisenc.
//
// libvorbisenc's output depends only on its input and settings; the one field that
// would otherwise vary, the logical stream's serial number, is fixed here. The comment
// header carries a title and no date.
#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "assets.h"

namespace assets {
namespace {

constexpr int STREAM_SERIAL = 0x4B4F4221;
constexpr int CHUNK = 1024; // frames handed to the encoder at a time

bool WritePages(std::FILE *file, ogg_stream_state *stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (std::fwrite(page.header, 1, size_t(page.header_len), file) != size_t(page.header_len))
            return false;
        if (std::fwrite(page.body, 1, size_t(page.body_len), file) != size_t(page.body_len))
            return false;
    }
    return true;
}

} // namespace

bool WriteOggVorbis(const std::string &path, const std::vector<float> &stereo, int sampleRate,
                    float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "KOB Community Challenge 2021 Invitation");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, STREAM_SERIAL);

    std::FILE *file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        ok = WritePages(file, &stream, true); // audio starts on a page of its own
    }

    // Hands frames to the encoder (none: the end of the stream), then writes out
    // every packet that is ready.
    auto encode = [&](size_t first, size_t count) {
        if (count > 0) {
            float **buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; i++) {
                buffer[0][i] = stereo[2 * (first + i)];
                buffer[1][i] = stereo[2 * (first + i) + 1];
            }
        }
        vorbis_analysis_wrote(&dsp, int(count));
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = WritePages(file, &stream, false);
            }
        }
    };
    size_t frames = stereo.size() / 2;
    for (size_t done = 0; ok && done < frames; done += CHUNK)
        encode(done, frames - done < size_t(CHUNK) ? frames - done : size_t(CHUNK));
    if (ok) encode(0, 0);
    if (ok) ok = WritePages(file, &stream, true);

    if (file && std::fclose(file) != 0) ok = false;
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

} // namespace assets
