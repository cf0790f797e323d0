// DosStream against an in-memory DOS whose disk can fill up and whose
// commits and closes can fail: buffering across DOS reads, write errors,
// commit on flush.
#include "platform/dos_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

// Runs DosStream on a DOS kept in memory, so that a full disk, a failing commit or a failing close
// can be had on demand. The fixture binds this DOS as the process-wide service, and the streams
// reach it from there. A test sets up files, space or results, works a stream, then compares what
// the stream reports with what arrived in the files. The counters show which DOS calls were made
// beneath the stream's buffer.
class MemoryDos : public DosFiles {
 public:
  std::map<std::string, std::string> files;
  // Write uses this up and nothing gives it back, not even Create over an old file, so a test sets
  // it anew between steps.
  size_t diskSpace = SIZE_MAX;  // bytes the disk still takes
  uint16_t commitResult = kDosOk;
  uint16_t closeResult = kDosOk;
  int commits = 0;
  int emptyWrites = 0;
  std::vector<uint16_t> readSizes;

  uint16_t Create(const char* path, uint8_t, DosHandle* handle) override {
    // Indexing adds a missing file and clear() empties an existing one, so both cases end with a
    // file of no bytes.
    files[path].clear();
    return Adopt(path, handle);
  }
  uint16_t Open(const char* path, uint8_t, DosHandle* handle) override {
    // Looks with count because indexing would create the file it is asking about.
    if (!files.count(path)) return kDosFileNotFound;
    return Adopt(path, handle);
  }
  uint16_t Close(DosHandle handle) override {
    // The handle is gone even when the result is an error. Using it afterwards makes at() throw,
    // which fails the test.
    open_.erase(handle);
    return closeResult;
  }
  uint16_t Read(DosHandle handle, void* buffer, uint16_t count,
                uint16_t* done) override {
    readSizes.push_back(count);
    Handle& h = open_.at(handle);
    const std::string& data = files[h.path];
    // Seek can leave the position past the end, where the subtraction would wrap round. The end of
    // the file is a success with 0 bytes done.
    size_t take = h.position >= data.size()
                      ? 0
                      : std::min<size_t>(count, data.size() - h.position);
    std::memcpy(buffer, data.data() + h.position, take);
    h.position += take;
    *done = uint16_t(take);
    return kDosOk;
  }
  uint16_t Write(DosHandle handle, const void* buffer, uint16_t count,
                 uint16_t* done) override {
    // Write here does not shorten a file, so an empty write would leave no trace in the contents;
    // only this count gives it away.
    if (count == 0) ++emptyWrites;
    Handle& h = open_.at(handle);
    std::string& data = files[h.path];
    // A full disk is no error code: the call succeeds with fewer bytes done than asked. With 10
    // bytes left, a write of 20 stores 10 and returns kDosOk, so the caller has to compare the
    // counts.
    size_t put = std::min<size_t>(count, diskSpace);
    diskSpace -= put;
    // The file only grows; a gap left by seeking past the end is filled with zeros.
    if (data.size() < h.position + put) data.resize(h.position + put);
    std::memcpy(data.data() + h.position, buffer, put);
    h.position += put;
    *done = uint16_t(put);
    return kDosOk;
  }
  uint16_t Seek(DosHandle handle, uint8_t origin, int32_t offset,
                uint32_t* position) override {
    Handle& h = open_.at(handle);
    // Signed 64-bit, so that a negative offset from the current position or the end is added
    // correctly.
    int64_t base = origin == kSeekSet ? 0
                   : origin == kSeekCurrent ? int64_t(h.position)
                                            : int64_t(files[h.path].size());
    h.position = size_t(base + offset);
    *position = uint32_t(h.position);
    return kDosOk;
  }
  uint16_t Commit(DosHandle) override {
    ++commits;
    return commitResult;
  }
  // From here to GetEnvironment the calls complete the interface with fixed answers and touch
  // neither files nor handles.
  uint16_t FindFirst(const char*, uint8_t, FindData*) override { return kDosFileNotFound; }
  uint16_t FindNext(FindData*) override { return kDosNoMoreFiles; }
  uint16_t MakeDirectory(const char*) override { return kDosAccessDenied; }
  uint16_t RemoveDirectory(const char*) override { return kDosPathNotFound; }
  uint16_t ChangeDirectory(const char*) override { return kDosPathNotFound; }
  uint16_t Delete(const char*) override { return kDosFileNotFound; }
  uint16_t Rename(const char*, const char*) override { return kDosFileNotFound; }
  // DOS counts drives from 0 for A:, so 2 is C:.
  uint8_t GetCurrentDrive() override { return 2; }
  uint16_t SetCurrentDrive(uint8_t) override { return kDosOk; }
  uint16_t GetCurrentDirectory(uint8_t, char* buffer) override {
    buffer[0] = 0;
    return kDosOk;
  }
  const char* GetEnvironment(const char*) override { return nullptr; }

 private:
  struct Handle {
    std::string path;
    size_t position = 0;
  };
  // Shared by Create and Open. Each handle has its own position, so two handles on one file move
  // independently.
  uint16_t Adopt(const char* path, DosHandle* handle) {
    *handle = next_++;
    open_[*handle] = Handle{path, 0};
    return kDosOk;
  }
  std::map<DosHandle, Handle> open_;
  // DOS programs start with handles 0 to 4 taken by the standard devices. Numbers are not reused,
  // so a stale handle cannot reach a newer file.
  DosHandle next_ = 5;
};

class DosStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binding is global, so the one found is kept and put back in TearDown for the tests that
    // follow.
    saved_ = Bound();
    Services services;
    services.dosFiles = &dos_;
    Bind(services);
  }
  // Streams are locals of the test bodies and are gone by now, so nothing they do when destroyed
  // can reach the old binding.
  void TearDown() override { Bind(saved_); }

  std::string ReadAllText(const char* path) {
    DosStream stream;
    EXPECT_TRUE(stream.Open(path, DosStream::Mode::kRead, true));
    std::string text;
    // GetChar gives a negative value at the end. Reading one character at a time takes the CR LF
    // handling across each refill of the buffer.
    for (int c = stream.GetChar(); c >= 0; c = stream.GetChar()) text += char(c);
    return text;
  }

  MemoryDos dos_;
  Services saved_;
};

TEST_F(DosStreamTest, CrLfSplitAcrossTwoDosReadsIsStillOneLineFeed) {
  // The stream reads 512 bytes at a time: put the CR last in the first block.
  std::string first(511, 'a');
  // 511 letters and the CR fill bytes 0 to 511, so the LF is the first byte of the next read. The
  // CR at the very end has no LF after it and must stay.
  dos_.files["SPLIT.TXT"] = first + "\r\nb\r";
  EXPECT_EQ(ReadAllText("SPLIT.TXT"), first + "\nb\r");
  // 1Ah ends a text file: the CR before it is kept and the rest is not read.
  dos_.files["CTRLZ.TXT"] = std::string(511, 'c') + "\r\x1A" "hidden";
  EXPECT_EQ(ReadAllText("CTRLZ.TXT"), std::string(511, 'c') + "\r");
}

TEST_F(DosStreamTest, BinaryReadsMixingSmallAndLargeBlocksKeepTheOrder) {
  std::string data;
  // The 26-letter pattern does not divide 512, so a lost or swapped block would shift the letters
  // and show in the comparison.
  for (int i = 0; i < 20000; ++i) data += char('A' + i % 26);
  dos_.files["BIG.BIN"] = data;
  DosStream stream;
  ASSERT_TRUE(stream.Open("BIG.BIN", DosStream::Mode::kRead, false));
  std::string got(20000, '\0');
  // The small read leaves bytes in the buffer, and these must come out before the ones the large
  // reads fetch.
  size_t at = stream.Read(got.data(), 10);
  // With full reads the sizes are 8192, 8192 and 3606; then the count is 0, and so is the result
  // that ends the loop.
  while (size_t n = stream.Read(got.data() + at, std::min<size_t>(8192, 20000 - at))) {
    at += n;
  }
  EXPECT_EQ(at, 20000u);
  EXPECT_EQ(got, data);
  char more = 0;
  EXPECT_EQ(stream.Read(&more, 1), 0u);
  EXPECT_TRUE(stream.AtEnd());
  for (uint16_t size : dos_.readSizes) EXPECT_LE(size, 0xFFF0);
}

TEST_F(DosStreamTest, TextWritesLargerThanTheBufferArriveWhole) {
  std::string text, expected;
  for (int i = 0; i < 300; ++i) {
    text += "line " + std::to_string(i) + "\n";
    // The converted text comes to 2890 bytes, more than five blocks of 512, so lines and their CR
    // LF pairs fall across block ends.
    expected += "line " + std::to_string(i) + "\r\n";
  }
  DosStream stream;
  ASSERT_TRUE(stream.Open("OUT.TXT", DosStream::Mode::kWrite, true));
  EXPECT_TRUE(stream.WriteString(text.c_str()));
  // Closing comes before the comparison because the last bytes may still be in the buffer.
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(dos_.files["OUT.TXT"], expected);
}

TEST_F(DosStreamTest, AFullDiskIsReportedAsNoSpace) {
  dos_.diskSpace = 600;
  DosStream stream;
  ASSERT_TRUE(stream.Open("FULL.TXT", DosStream::Mode::kWrite, false));
  // The third block of 512 no longer fits.
  std::string block(2000, 'x');
  size_t written = stream.Write(block.data(), block.size());
  EXPECT_LT(written, block.size());
  EXPECT_EQ(stream.Error(), kErrNoSpace);
  // The DOS close itself succeeds here; Close fails because the earlier write error is still
  // remembered.
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(dos_.files["FULL.TXT"].size(), 600u);

  // A failure only at the final flush also shows in Close.
  dos_.diskSpace = 10;
  // The same stream is used again, so Open must forget the old error.
  ASSERT_TRUE(stream.Open("FULL.TXT", DosStream::Mode::kWrite, false));
  // All 20 bytes count as written because they only went into the buffer; that the disk takes just
  // 10 comes out in Close.
  EXPECT_EQ(stream.Write(block.data(), 20), 20u);
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(stream.Error(), kErrNoSpace);
}

TEST_F(DosStreamTest, FlushCommitsOnlyWhenAskedAndReportsCommitFailure) {
  DosStream stream;
  ASSERT_TRUE(stream.Open("LOG.TXT", DosStream::Mode::kWrite, true));
  EXPECT_TRUE(stream.WriteString("a\n"));
  // Without a commit the buffered bytes still go to DOS, as the file's contents show on the next
  // line.
  EXPECT_TRUE(stream.Flush(false));
  EXPECT_EQ(dos_.files["LOG.TXT"], "a\r\n");
  EXPECT_EQ(dos_.commits, 0);
  // Nothing new is buffered, yet the commit must still be made.
  EXPECT_TRUE(stream.Flush(true));
  EXPECT_EQ(dos_.commits, 1);
  dos_.commitResult = kDosWriteFault;
  EXPECT_FALSE(stream.Flush(true));
  EXPECT_EQ(stream.Error(), kErrAccess);
  // Unlike a failed write, a failed commit does not make the later Close fail.
  EXPECT_TRUE(stream.Close());
}

TEST_F(DosStreamTest, NoEmptyDosWriteEverCutsTheFile) {
  // A DOS write of no bytes would set the file's length.
  dos_.files["KEEP.TXT"] = "contents";
  DosStream stream;
  // Update mode opens the file without emptying it. The flush, the empty string and the close are
  // three occasions where a write of no bytes could slip out.
  ASSERT_TRUE(stream.Open("KEEP.TXT", DosStream::Mode::kUpdate, true));
  EXPECT_TRUE(stream.Flush(true));
  EXPECT_TRUE(stream.WriteString(""));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(dos_.emptyWrites, 0);
  EXPECT_EQ(dos_.files["KEEP.TXT"], "contents");
}

TEST_F(DosStreamTest, ACloseThatFailsIsReported) {
  dos_.closeResult = kDosInvalidHandle;
  DosStream stream;
  dos_.files["X.TXT"] = "";
  ASSERT_TRUE(stream.Open("X.TXT", DosStream::Mode::kRead, true));
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(stream.Error(), kErrBadHandle);
  // The stream counts as closed even though DOS reported an error, so the handle is not closed a
  // second time.
  EXPECT_FALSE(stream.IsOpen());
}

}  // namespace
}  // namespace platform
