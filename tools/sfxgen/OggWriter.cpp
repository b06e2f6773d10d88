/*
 * Encodes samples with libvorbis and writes them to a ".part" file, which takes the final name
 * only after every page and the close succeed. Samples pass from the analysis buffer through
 * blocks and packets to Ogg pages. The first failed write clears ok, which stops further writes
 * while encoding still runs to its end and the shared cleanup.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace {

bool WritePage(std::FILE* file, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, file) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, file) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int rate, float quality) {
  std::string temp = path + ".part";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
    std::fclose(file);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "dendrell sfxgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x64656e64);  // a fixed serial: the same input gives the same file

  bool ok = true;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing forces out even part-filled pages, so audio starts on a fresh page as Ogg Vorbis
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) ok = ok && WritePage(file, page);

  const size_t chunk = 4096;
  size_t at = 0;
  bool ended = false;
  while (!ended) {
    // 10000 samples give counts of 4096, 4096, 1808 and then 0; empty input starts at 0.
    size_t count = std::min(chunk, samples.size() - at);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) buffer[0][i] = samples[at + i];
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      at += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          ok = ok && WritePage(file, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // Without an end-of-stream page the loop would never finish, so the final pass flushes what
    // remains and ends it.
    if (count == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) ok = ok && WritePage(file, page);
      ended = true;
    }
  }

  // Teardown reverses setup because the block refers to dsp and dsp to info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // fclose comes first so it runs even after a failure; it can also report buffered write errors.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}
