// The installer's line-list loader on any file a driver disk may hold
// (install.doc, mainmenu.txt, a guide): the entries are exactly the chunks
// of the text as the DOS text stream reads it, each blank padded and
// terminated. Built twice, for the two chunk lengths the installer uses
// (LINE_LIST_CHUNK 79 for the topic lists, 77 for the guide viewer).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_dos.h"
#include "installer/ui/line_list.h"

namespace {

constexpr int kChunk = LINE_LIST_CHUNK;
constexpr int kWidth = LINE_LIST_WIDTH;

// The file's text as a DOS C library's text stream gives it: CR LF is LF,
// a lone CR stays, Ctrl-Z ends the data.
std::string TextOf(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1A) break;
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    text += static_cast<char>(data[i]);
  }
  return text;
}

// A chunk: the rest of the line, at most kChunk characters, with the line
// feed that ends it when that comes next.
std::vector<std::string> ChunksOf(const std::string& text) {
  std::vector<std::string> chunks;
  size_t at = 0;
  while (at < text.size()) {
    std::string chunk;
    while (at < text.size() && chunk.size() < static_cast<size_t>(kChunk) && text[at] != '\n') {
      chunk += text[at++];
    }
    if (at < text.size() && text[at] == '\n') ++at;
    chunks.push_back(chunk);
  }
  return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemoryDos dos;
  dos.Holds(data, size);
  parvoset::LineList list;
  const parvoset::LoadResult result = parvoset::LoadLineList("A:\\LIST.TXT", kChunk, kWidth, list);
  const std::vector<std::string> chunks = ChunksOf(TextOf(data, size));
  if (chunks.empty()) {
    fuzz::Expect(result == parvoset::LoadResult::kEmpty, "an empty list not reported empty");
    return 0;
  }
  fuzz::Expect(result == parvoset::LoadResult::kLoaded, "a list not loaded");
  fuzz::Expect(list.count == static_cast<int>(chunks.size()),
               "entries: " + std::to_string(list.count) + ", chunks: " +
                   std::to_string(chunks.size()));
  for (int i = 0; i < list.count; ++i) {
    std::string expected = chunks[i];
    expected.resize(kChunk + 1, ' ');
    const char* entry = list.Entry(i);
    fuzz::Expect(std::memcmp(entry, expected.data(), kChunk + 1) == 0,
                 "entry " + std::to_string(i) + " differs from its chunk");
    fuzz::Expect(entry[kChunk + 1] == '\0', "entry " + std::to_string(i) + " not terminated");
  }
  return 0;
}
