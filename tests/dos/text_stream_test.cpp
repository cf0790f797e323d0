// DOS streams on the virtual DOS: text mode both ways, Ctrl-Z, modes, the
// C library's error numbers.
#include "platform/dos_stream.h"
#include "platform/platform.h"
#include "tests/dos/dos_fixture.h"

namespace vpc::testing {
namespace {

using namespace platform;

// Tests DosStream against real files of the virtual DOS. A stream is not handed a DOS; it goes
// through the services bound to the platform, so SetUp binds this fixture's DOS and TearDown puts
// the previous services back. Contents are mostly checked on the host side, where the carriage
// returns added or removed by text mode can be seen. ReadLines reads a whole file in text mode
// with a buffer of a chosen size.
class TextStreamTest : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    saved_ = platform::Bound();
    Services services;
    services.dosFiles = dos_.get();
    platform::Bind(services);
  }
  void TearDown() override {
    // Has to come before the base TearDown, which destroys the DOS that the bound services point
    // to.
    platform::Bind(saved_);
    DosFixture::TearDown();
  }
  std::vector<std::string> ReadLines(const char* path, size_t size = 80) {
    DosStream stream;
    EXPECT_TRUE(stream.Open(path, DosStream::Mode::kRead, true));
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    while (stream.ReadLine(buffer.data(), buffer.size())) {
      lines.push_back(buffer.data());
    }
    // ReadLine has just returned false, and this shows that it was for the end of the file.
    EXPECT_TRUE(stream.AtEnd());
    return lines;
  }
  Services saved_;
};

using Lines = std::vector<std::string>;

TEST_F(TextStreamTest, TextReadingTurnsCrLfIntoLfAndStopsAtCtrlZ) {
  // The literal is split after \x1A because the "af" of "after" would otherwise be read as further
  // hex digits.
  WriteHost("c/AUTOEXEC.BAT",
            "@ECHO OFF\r\nPATH C:\\DOS\r\nlone\rcr\r\n\r\nlast\x1A" "after\r\n");
  EXPECT_EQ(ReadLines("C:\\AUTOEXEC.BAT"),
            (Lines{"@ECHO OFF\n", "PATH C:\\DOS\n", "lone\rcr\n", "\n", "last"}));
  // Binary mode sees every byte.
  DosStream stream;
  ASSERT_TRUE(stream.Open("C:\\AUTOEXEC.BAT", DosStream::Mode::kRead, false));
  char all[100] = {};
  // The count includes each carriage return, the Ctrl-Z and the text after it.
  size_t count = stream.Read(all, sizeof all);
  EXPECT_EQ(std::string(all, count),
            "@ECHO OFF\r\nPATH C:\\DOS\r\nlone\rcr\r\n\r\nlast\x1A" "after\r\n");
}

TEST_F(TextStreamTest, ALineLongerThanTheBufferComesInPieces) {
  WriteHost("c/LONG.TXT", "abcdefghij\r\nxy");
  // Five bytes hold four characters and the terminator. CR LF counts as one character once
  // converted, so "ij" and its line feed fit in one piece.
  EXPECT_EQ(ReadLines("LONG.TXT", 5), (Lines{"abcd", "efgh", "ij\n", "xy"}));
}

TEST_F(TextStreamTest, TextWritingTurnsLfIntoCrLf) {
  DosStream stream;
  ASSERT_TRUE(stream.Open("C:\\CONFIG.SYS", DosStream::Mode::kWrite, true));
  EXPECT_TRUE(stream.WriteString("LastDrive=Z\nFILES=30\n"));
  EXPECT_TRUE(stream.WriteString("no line feed"));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/CONFIG.SYS"), "LastDrive=Z\r\nFILES=30\r\nno line feed");
  EXPECT_EQ(ReadLines("C:\\CONFIG.SYS"),
            (Lines{"LastDrive=Z\n", "FILES=30\n", "no line feed"}));

  ASSERT_TRUE(stream.Open("C:\\RAW.BIN", DosStream::Mode::kWrite, false));
  // Binary mode adds nothing: the lone line feed stays alone and the existing CR LF is not
  // doubled.
  EXPECT_EQ(stream.Write("a\nb\r\n", 5), 5u);
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/RAW.BIN"), "a\nb\r\n");
}

TEST_F(TextStreamTest, ModesCreateEmptyAppendAndUpdate) {
  WriteHost("c/LOG.TXT", "one\r\n");
  DosStream stream;
  ASSERT_TRUE(stream.Open("C:\\LOG.TXT", DosStream::Mode::kAppend, true));
  EXPECT_TRUE(stream.WriteString("two\n"));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/LOG.TXT"), "one\r\ntwo\r\n");

  // Append mode makes the file when it is missing.
  ASSERT_TRUE(stream.Open("C:\\NEW.LOG", DosStream::Mode::kAppend, true));
  EXPECT_TRUE(stream.WriteString("first\n"));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/NEW.LOG"), "first\r\n");

  // "r+": read a line, then overwrite what follows it.
  ASSERT_TRUE(stream.Open("C:\\LOG.TXT", DosStream::Mode::kUpdate, true));
  char line[20];
  ASSERT_TRUE(stream.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "one\n");
  // The line read took five bytes on disk, "one" with CR LF, so the write must land at offset 5
  // even if the stream had read ahead. It replaces "two" and leaves the CR LF behind it.
  EXPECT_TRUE(stream.WriteString("TWO"));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/LOG.TXT"), "one\r\nTWO\r\n");

  // "w+": emptied, written, then read back after a flush and a seek-free
  // reopen.
  ASSERT_TRUE(stream.Open("C:\\LOG.TXT", DosStream::Mode::kReadWrite, true));
  // Shows that opening emptied the file. Having met the end must not keep the following write from
  // working.
  EXPECT_EQ(stream.GetChar(), -1);
  EXPECT_TRUE(stream.WriteString("x\n"));
  EXPECT_TRUE(stream.Flush(true));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadHost("c/LOG.TXT"), "x\r\n");

  ASSERT_TRUE(stream.Open("C:\\LOG.TXT", DosStream::Mode::kRead, true));
  // A stream opened for reading takes no bytes and reports a bad handle, but can still be closed
  // normally.
  EXPECT_EQ(stream.Write("no", 2), 0u);
  EXPECT_EQ(stream.Error(), kErrBadHandle);
  EXPECT_TRUE(stream.Close());
  // The stream is no longer open, so a second close reports failure.
  EXPECT_FALSE(stream.Close());
}

// Several DOS errors share one C number: a missing file, a missing folder and an unmapped drive
// all give kErrNoEntry. A device name and a read-only file give kErrAccess.
TEST_F(TextStreamTest, OpenFailuresLeaveTheCLibraryErrorNumber) {
  DosStream stream;
  EXPECT_FALSE(stream.Open("C:\\NONE.TXT", DosStream::Mode::kRead, true));
  EXPECT_EQ(stream.Error(), kErrNoEntry);
  EXPECT_FALSE(stream.Open("C:\\NODIR\\X.TXT", DosStream::Mode::kWrite, true));
  EXPECT_EQ(stream.Error(), kErrNoEntry);
  EXPECT_FALSE(stream.Open("Q:\\X.TXT", DosStream::Mode::kWrite, true));
  EXPECT_EQ(stream.Error(), kErrNoEntry);
  EXPECT_FALSE(stream.Open("C:\\NUL", DosStream::Mode::kWrite, true));
  EXPECT_EQ(stream.Error(), kErrAccess);
  ASSERT_EQ(WriteDos("C:\\RO.TXT", "", kAttrReadOnly), kDosOk);
  EXPECT_FALSE(stream.Open("C:\\RO.TXT", DosStream::Mode::kAppend, true));
  EXPECT_EQ(stream.Error(), kErrAccess);
  EXPECT_FALSE(stream.IsOpen());

  std::vector<std::unique_ptr<DosStream>> streams;
  for (int i = 0; i < VirtualDos::kFileHandleCount; ++i) {
    streams.push_back(std::make_unique<DosStream>());
    // The same file is opened each time, as reading streams may share it; this uses up all fifteen
    // handles.
    ASSERT_TRUE(streams.back()->Open("C:\\RO.TXT", DosStream::Mode::kRead, true));
  }
  EXPECT_FALSE(stream.Open("C:\\RO.TXT", DosStream::Mode::kRead, true));
  EXPECT_EQ(stream.Error(), kErrTooMany);
  streams.clear();  // the destructors close the handles
  // Succeeds only if the cleared streams gave their handles back. This stream is local, so it is
  // destroyed before TearDown unbinds the DOS.
  EXPECT_TRUE(stream.Open("C:\\RO.TXT", DosStream::Mode::kRead, true));
}

}  // namespace
}  // namespace vpc::testing
