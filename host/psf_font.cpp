/*
 * Turns a PSF console font into 256 glyphs in code page 437 order. LoadPcFont unpacks the whole
 * file into memory, then ReadLayout recognises the version, checks that the glyphs lie within the
 * bytes and lets a table reader map characters to glyph numbers. Glyphs are looked up and copied
 * only after that, so the copying relies on the bounds ReadLayout has checked. A step that fails
 * ends the load with one message in *problem.
 */
#include "host/psf_font.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <vector>

#include "host/cp437.h"

#ifndef PARVO_CONSOLE_FONT
#define PARVO_CONSOLE_FONT "/usr/share/consolefonts/default8x16.psf.gz"
#endif

namespace host {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr size_t kPsf2HeaderSize = 32;
constexpr size_t kLargestFont = 1 << 22;

// The whole file, unpacked when it is gzipped (zlib reads plain files too).
bool ReadUnpacked(const std::string& path, std::vector<uint8_t>* bytes) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t block[8192];
  int got = 0;
  // Once 4 MiB (1 << 22) have been gathered, further data ends the loop with `got` above zero.
  // That counts as failure below, just as gzread's negative error does, and limits what a small
  // gzipped file can unpack to.
  while ((got = gzread(file, block, sizeof block)) > 0 && bytes->size() < kLargestFont) {
    bytes->insert(bytes->end(), block, block + got);
  }
  const bool ok = got == 0;
  gzclose(file);
  return ok;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened before its shift: as an int, a value of 80h or more would reach the
  // sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where the font's glyphs are and which characters each one shows.
struct Layout {
  size_t glyphsAt = 0;
  uint32_t count = 0;
  uint32_t bytesPerGlyph = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::map<char32_t, uint32_t> glyphOf;  // empty: no Unicode table
};

// PSF 1: one uint16 per character, FFFFh ends a glyph's list, FFFEh starts
// a sequence (combined characters, not used here).
void ReadPsf1Table(const std::vector<uint8_t>& b, size_t at, Layout* layout) {
  // Each read needs two bytes, so a table that is cut off only leaves characters out of the map.
  for (uint32_t glyph = 0; glyph < layout->count && at + 1 < b.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < b.size()) {
      const uint16_t value = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;
      // emplace keeps the first glyph that lists a character; later duplicates change nothing.
      // After a sequence mark the rest of this glyph's list is skipped.
      if (!inSequence) layout->glyphOf.emplace(value, glyph);
    }
  }
}

// PSF 2: UTF-8 characters, FFh ends a glyph's list, FEh starts a sequence.
void ReadPsf2Table(const std::vector<uint8_t>& b, size_t at, Layout* layout) {
  for (uint32_t glyph = 0; glyph < layout->count && at < b.size(); ++glyph) {
    bool inSequence = false;
    while (at < b.size() && b[at] != 0xFF) {
      if (b[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const uint8_t lead = b[at];
      const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The mask keeps the lead byte's value bits: E2h 94h 80h has length 3 and mask 0Fh, so the
      // value goes 2h, 94h, 2500h.
      char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (int k = 1; k < length && at + k < b.size(); ++k) value = value << 6 | (b[at + k] & 0x3F);
      at += static_cast<size_t>(length);
      if (!inSequence) layout->glyphOf.emplace(value, glyph);
    }
    ++at;
  }
}

bool ReadLayout(const std::vector<uint8_t>& b, Layout* layout) {
  if (b.size() >= 4 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
    layout->glyphsAt = 4;
    layout->count = (b[2] & kPsf1Has512) ? 512 : 256;
    layout->bytesPerGlyph = b[3];
    layout->width = 8;
    layout->height = b[3];
    const size_t tableAt = layout->glyphsAt + size_t{layout->count} * layout->bytesPerGlyph;
    if (tableAt > b.size()) return false;
    if (b[2] & kPsf1HasTable) ReadPsf1Table(b, tableAt, layout);
    return true;
  }
  if (b.size() >= kPsf2HeaderSize && b[0] == kPsf2Magic[0] && b[1] == kPsf2Magic[1] &&
      b[2] == kPsf2Magic[2] && b[3] == kPsf2Magic[3]) {
    layout->glyphsAt = Le32(b, 8);
    const uint32_t flags = Le32(b, 12);
    layout->count = Le32(b, 16);
    layout->bytesPerGlyph = Le32(b, 20);
    layout->height = Le32(b, 24);
    layout->width = Le32(b, 28);
    // With both factors at most 2^22 the product below is at most 2^44, which a 64-bit size_t
    // holds, so the comparison with the file size cannot be fooled by wrapping.
    if (layout->count > kLargestFont || layout->bytesPerGlyph > kLargestFont) return false;
    const size_t tableAt = layout->glyphsAt + size_t{layout->count} * layout->bytesPerGlyph;
    if (layout->glyphsAt < kPsf2HeaderSize || tableAt > b.size()) return false;
    if (flags & kPsf2HasTable) ReadPsf2Table(b, tableAt, layout);
    return true;
  }
  return false;
}

}  // namespace

std::string DefaultConsoleFont() { return PARVO_CONSOLE_FONT; }

bool LoadPcFont(const std::string& path, PcFont* font, std::string* problem) {
  std::vector<uint8_t> bytes;
  if (!ReadUnpacked(path, &bytes)) {
    *problem = path + ": the console font cannot be read";
    return false;
  }
  Layout layout;
  if (!ReadLayout(bytes, &layout)) {
    *problem = path + ": not a PSF console font";
    return false;
  }
  if (layout.width != kGlyphWidth || layout.height != kGlyphHeight ||
      layout.bytesPerGlyph != kGlyphHeight) {
    *problem = path + ": not an 8 x 16 font";
    return false;
  }
  for (int code = 0; code < 256; ++code) {
    uint32_t glyph = static_cast<uint32_t>(code);
    // With a table, a glyph's place in the file does not matter: code C4h is looked up as U+2500
    // wherever that stands. An empty map makes the code itself the glyph number.
    if (!layout.glyphOf.empty()) {
      const auto found = layout.glyphOf.find(Cp437ToUnicode(static_cast<uint8_t>(code)));
      if (found == layout.glyphOf.end()) {
        char text[64];
        std::snprintf(text, sizeof text, ": no glyph for code page 437 code %02Xh", code);
        *problem = path + text;
        return false;
      }
      glyph = found->second;
    }
    // Together with ReadLayout's size check this keeps the 16 bytes read below inside the file. On
    // failure *font may already hold the glyphs of lower codes.
    if (glyph >= layout.count) {
      *problem = path + ": fewer than 256 glyphs";
      return false;
    }
    const uint8_t* rows = bytes.data() + layout.glyphsAt + size_t{glyph} * layout.bytesPerGlyph;
    for (int row = 0; row < kGlyphHeight; ++row) font->glyphs[code][row] = rows[row];
  }
  return true;
}

}  // namespace host
