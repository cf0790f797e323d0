// A text file loaded as a list of blank-padded entries, one per chunk of a
// line (a line longer than the chunk length gives several entries).
#pragma once
#include <cstddef>
#include <memory>

namespace parvoset {

enum class LoadResult { kLoaded, kCannotOpen, kEmpty, kNoMemory };

struct LineList {
  std::unique_ptr<char[]> storage;  // count entries of stride bytes each
  int count = 0;
  int chunkLength = 0;
  int width = 0;
  int stride = 0;  // chunkLength + 1 characters and a terminating zero

  // chunkLength + 1 characters, blank padded, zero terminated. The first
  // width characters are the display text.
  const char* Entry(int index) const {
    return storage.get() + static_cast<size_t>(index) * stride;
  }
  void Release() {
    storage.reset();
    count = 0;
  }
};

LoadResult LoadLineList(const char* path, int chunkLength, int width,
                        LineList& list);

}  // namespace parvoset
