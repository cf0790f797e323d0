#include "installer/ui/line_list.h"

#include <cstring>
#include <new>

#include "platform/dos_stream.h"

namespace parvoset {
namespace {

// Reads a text stream chunk by chunk: the rest of the current line, at most
// chunkLength characters, with its line feed when the line ends there.
class ChunkReader {
 public:
  ChunkReader(platform::DosStream& stream, int chunkLength)
      : stream_(stream), chunkLength_(chunkLength) {}

  // Fills chunk (chunkLength characters at most, no zero added); false at
  // the end of the data.
  bool Next(char* chunk, int* length, bool* lineFeed) {
    *length = 0;
    *lineFeed = false;
    for (;;) {
      const int c = NextChar();
      if (c < 0) return *length > 0;
      if (c == '\n') {
        *lineFeed = true;
        return true;
      }
      chunk[(*length)++] = static_cast<char>(c);
      if (*length == chunkLength_) {
        // The line feed still belongs to this chunk when the line ends here.
        const int after = NextChar();
        if (after == '\n') {
          *lineFeed = true;
        } else if (after >= 0) {
          pending_ = after;
        }
        return true;
      }
    }
  }

 private:
  int NextChar() {
    if (pending_ >= 0) {
      const int c = pending_;
      pending_ = -1;
      return c;
    }
    return stream_.GetChar();
  }

  platform::DosStream& stream_;
  int chunkLength_;
  int pending_ = -1;
};

}  // namespace

LoadResult LoadLineList(const char* path, int chunkLength, int width,
                        LineList& list) {
  list.Release();
  list.chunkLength = chunkLength;
  list.width = width;
  list.stride = chunkLength + 2;

  std::unique_ptr<char[]> chunk(new (std::nothrow) char[chunkLength + 1]);
  if (!chunk) return LoadResult::kNoMemory;
  int length = 0;
  bool lineFeed = false;

  int count = 0;
  {
    platform::DosStream stream;
    if (!stream.Open(path, platform::DosStream::Mode::kRead, true)) {
      return LoadResult::kCannotOpen;
    }
    ChunkReader reader(stream, chunkLength);
    while (reader.Next(chunk.get(), &length, &lineFeed)) ++count;
  }
  if (count == 0) return LoadResult::kEmpty;

  std::unique_ptr<char[]> storage(
      new (std::nothrow) char[static_cast<size_t>(count) * list.stride]);
  if (!storage) return LoadResult::kNoMemory;

  platform::DosStream stream;
  if (!stream.Open(path, platform::DosStream::Mode::kRead, true)) {
    return LoadResult::kCannotOpen;
  }
  ChunkReader reader(stream, chunkLength);
  int filled = 0;
  while (filled < count && reader.Next(chunk.get(), &length, &lineFeed)) {
    char* entry = storage.get() + static_cast<size_t>(filled) * list.stride;
    std::memset(entry, ' ', chunkLength + 1);
    std::memcpy(entry, chunk.get(), length);
    entry[chunkLength + 1] = '\0';
    ++filled;
  }
  list.storage = std::move(storage);
  list.count = filled;
  return filled == 0 ? LoadResult::kEmpty : LoadResult::kLoaded;
}

}  // namespace parvoset

