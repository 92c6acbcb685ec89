/*
 * Encodes one mono buffer as an Ogg Vorbis stream held in a string. Three header packets go out
 * first; then the samples are fed in by chunks, and finished blocks become packets, then pages,
 * appended in order. A zero-length write ends the input and a last flush empties the stream.
 */
#include "tools/sound/Vorbis.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace synth {

namespace {

// Owns the encoder's structures for one file.
struct Encoder {
    ogg_stream_state os{};
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    // Set once each part is initialised, so that after an early throw the destructor clears only
    // what exists.
    bool stream = false, dsp = false;

    Encoder() {
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
    }
    ~Encoder() {
        if (stream) ogg_stream_clear(&os);
        if (dsp) {
            // The block goes before the state it was made from, and the info last, since the state
            // points to it.
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        }
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

std::string encodeVorbis(const Buffer& samples, std::uint32_t serial, float quality) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.vi, 1, kRate, quality) != 0) throw std::runtime_error("vorbis encoder refused");
    vorbis_comment_add_tag(&e.vc, "TITLE", "Skyhopper");
    if (vorbis_analysis_init(&e.vd, &e.vi) != 0) throw std::runtime_error("vorbis analysis failed");
    vorbis_block_init(&e.vd, &e.vb);
    e.dsp = true;
    // The mask keeps the serial number from turning negative as an int.
    ogg_stream_init(&e.os, static_cast<int>(serial & 0x7fffffff));
    e.stream = true;

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.vd, &e.vc, &header, &comments, &codebooks);
    // The Vorbis format wants these three packets first, in this order. The flush below closes
    // their page, so the audio starts on a new one.
    ogg_stream_packetin(&e.os, &header);
    ogg_stream_packetin(&e.os, &comments);
    ogg_stream_packetin(&e.os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&e.os, &page) != 0) appendPage(out, page);

    // Passes on the blocks that are ready; samples short of a block stay inside the encoder for a
    // later call.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
            vorbis_analysis(&e.vb, nullptr);
            vorbis_bitrate_addblock(&e.vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.vd, &packet) == 1) {
                ogg_stream_packetin(&e.os, &packet);
                while (ogg_stream_pageout(&e.os, &page) != 0) appendPage(out, page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&e.vd, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + n),
                  buffer[0]);
        vorbis_analysis_wrote(&e.vd, static_cast<int>(n));
        drain();
    }
    // Zero marks the end of the input, which lets the encoder finish the samples it still holds.
    vorbis_analysis_wrote(&e.vd, 0);
    drain();
    while (ogg_stream_flush(&e.os, &page) != 0) appendPage(out, page);
    return out;
}

}  // namespace synth
