// Handle-based files: create, open modes, read, write, seek, commit, close,
// names matched without regard to case, and the errors DOS gives.
#include "tests/dos/dos_fixture.h"

namespace vpc::testing {
namespace {

using namespace platform;

using FilesTest = DosFixture;

// Exercises the handle calls from both sides: what the DOS calls write is read back from the host
// folder, and files placed on the host are opened through DOS paths. Relative names such as
// DATA.BIN resolve against C:\, the directory the fixture starts in. Most calls return a DOS error
// number, with kDosOk for success, and hand back handles, counts and positions through pointers.
// The tests cover names first, then access and positions, the handle table, attributes and path
// errors, and finally deletion and renaming. Several steps build on the state left by earlier
// ones, so their order matters.
TEST_F(FilesTest, NamesMatchWithoutRegardToCaseAndNewNamesAreUpperCase) {
  WriteHost("c/StartNet.bat", "old");
  WriteHost("c/NetCfg/Sub/readme.txt", "deep");
  std::string contents;
  EXPECT_EQ(ReadDos("c:\\STARTNET.BAT", &contents), kDosOk);
  EXPECT_EQ(contents, "old");
  EXPECT_EQ(ReadDos("C:\\netcfg\\SUB\\ReadMe.Txt", &contents), kDosOk);
  EXPECT_EQ(contents, "deep");

  // Rewriting keeps the host name; a new file gets the upper case one.
  EXPECT_EQ(WriteDos("C:\\startnet.BAT", "new"), kDosOk);
  EXPECT_EQ(ReadHost("c/StartNet.bat"), "new");
  EXPECT_FALSE(HostExists("c/STARTNET.BAT"));
  // A blank inside makes this no valid 8.3 name. The folder exists, so the answer is access denied
  // and not a path error.
  EXPECT_EQ(WriteDos("C:\\NetCfg\\new file.txt", "x"), kDosAccessDenied);
  EXPECT_EQ(WriteDos("C:\\NetCfg\\longfilename.text", "cut"), kDosOk);
  EXPECT_EQ(ReadHost("c/NetCfg/LONGFILE.TEX"), "cut");
  // Parts that exist come back in their host spelling. In the next check only the last part is
  // missing, so it alone takes the upper case form.
  EXPECT_EQ(dos_->MapToHost("c:\\netcfg\\sub\\README.TXT"),
            Host("c/NetCfg/Sub/readme.txt").string());
  EXPECT_EQ(dos_->MapToHost("C:\\NETCFG\\NEW.TXT"),
            Host("c/NetCfg/NEW.TXT").string());
}

// The two files exist side by side only on a host file system that tells case apart. The name is
// asked for in lower case, so an exact match with the typed spelling is not what decides.
TEST_F(FilesTest, OfNamesDifferingOnlyInCaseTheExactUpperCaseOneWins) {
  WriteHost("c/readme.txt", "lower");
  WriteHost("c/README.TXT", "upper");
  std::string contents;
  ASSERT_EQ(ReadDos("readme.txt", &contents), kDosOk);
  EXPECT_EQ(contents, "upper");
}

TEST_F(FilesTest, CreateTruncatesAndOpenModesLimitAccess) {
  ASSERT_EQ(WriteDos("DATA.BIN", "0123456789"), kDosOk);
  DosHandle handle = 0;
  ASSERT_EQ(dos_->Open("DATA.BIN", kOpenRead, &handle), kDosOk);
  EXPECT_GE(handle, VirtualDos::kFirstFileHandle);
  // A starting value that no one-byte write could give, so the zero below shows that the refused
  // call set the count itself.
  uint16_t done = 99;
  EXPECT_EQ(dos_->Write(handle, "x", 1, &done), kDosAccessDenied);
  EXPECT_EQ(done, 0);
  dos_->Close(handle);

  ASSERT_EQ(dos_->Open("DATA.BIN", kOpenWrite, &handle), kDosOk);
  char byte = 0;
  EXPECT_EQ(dos_->Read(handle, &byte, 1, &done), kDosAccessDenied);
  // Opening for writing keeps the contents: two of the ten bytes are replaced and "23456789"
  // stays. Only the Create further down empties the file.
  EXPECT_EQ(dos_->Write(handle, "AB", 2, &done), kDosOk);
  EXPECT_EQ(done, 2);
  dos_->Close(handle);
  EXPECT_EQ(ReadHost("c/DATA.BIN"), "AB23456789");

  // The access values run from 0 to 2, so 3 names no access.
  EXPECT_EQ(dos_->Open("DATA.BIN", 3, &handle), kDosInvalidAccessCode);
  // Sharing and inheritance bits do not change the access.
  ASSERT_EQ(dos_->Open("DATA.BIN", 0x40 | kOpenReadWrite, &handle), kDosOk);
  dos_->Close(handle);

  ASSERT_EQ(dos_->Create("DATA.BIN", 0, &handle), kDosOk);
  dos_->Close(handle);
  EXPECT_EQ(ReadHost("c/DATA.BIN"), "");
}

TEST_F(FilesTest, SeekWritesAndZeroLengthWriteTruncates) {
  DosHandle handle = 0;
  ASSERT_EQ(dos_->Create("SEEK.BIN", 0, &handle), kDosOk);
  uint16_t done = 0;
  ASSERT_EQ(dos_->Write(handle, "abcdefgh", 8, &done), kDosOk);
  uint32_t position = 0;
  EXPECT_EQ(dos_->Seek(handle, kSeekSet, 2, &position), kDosOk);
  EXPECT_EQ(position, 2u);
  // Relative to the position just set: 2 + 1 = 3.
  EXPECT_EQ(dos_->Seek(handle, kSeekCurrent, 1, &position), kDosOk);
  EXPECT_EQ(position, 3u);
  char got[3] = {};
  // Reads the bytes at offsets 3 and 4 and leaves the position at 5.
  ASSERT_EQ(dos_->Read(handle, got, 2, &done), kDosOk);
  EXPECT_EQ(std::string(got, done), "de");
  // Counted from the end of the eight bytes: 8 - 1 = 7.
  EXPECT_EQ(dos_->Seek(handle, kSeekEnd, -1, &position), kDosOk);
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(dos_->Seek(handle, kSeekSet, -1, &position), kDosInvalidFunction);
  // 8 - 9 would lie one byte before the start of the file. The check after this one is refused for
  // its unknown origin instead.
  EXPECT_EQ(dos_->Seek(handle, kSeekEnd, -9, &position), kDosInvalidFunction);
  EXPECT_EQ(dos_->Seek(handle, 3, 0, &position), kDosInvalidFunction);
  // A refused seek leaves the position alone.
  EXPECT_EQ(dos_->Seek(handle, kSeekCurrent, 0, &position), kDosOk);
  EXPECT_EQ(position, 7u);

  EXPECT_EQ(dos_->Seek(handle, kSeekSet, 5, &position), kDosOk);
  // A write of no bytes sets the length to the current position, so five of the eight bytes
  // remain.
  EXPECT_EQ(dos_->Write(handle, "", 0, &done), kDosOk);
  // The handle is still open when the host file is read next, so the new length has to have
  // reached the host by then.
  EXPECT_EQ(dos_->Commit(handle), kDosOk);
  EXPECT_EQ(ReadHost("c/SEEK.BIN"), "abcde");
  // Past the end, a write extends the file with zeros.
  EXPECT_EQ(dos_->Seek(handle, kSeekSet, 7, &position), kDosOk);
  EXPECT_EQ(dos_->Write(handle, "Z", 1, &done), kDosOk);
  dos_->Close(handle);
  // The length is given because the literal holds zero bytes, at which a plain string constructor
  // would stop. Offsets 5 and 6 are the gap between the old end and the write at 7.
  EXPECT_EQ(ReadHost("c/SEEK.BIN"), std::string("abcde\0\0Z", 8));
}

// The end of the file is no error: a short read and a read at the end both succeed, and only the
// count tells them apart. The loop in ReadDos relies on this.
TEST_F(FilesTest, ReadReportsTheCountAndZeroAtTheEnd) {
  WriteHost("c/SHORT.TXT", "abc");
  DosHandle handle = 0;
  ASSERT_EQ(dos_->Open("SHORT.TXT", kOpenRead, &handle), kDosOk);
  char buffer[10];
  uint16_t done = 0;
  EXPECT_EQ(dos_->Read(handle, buffer, sizeof buffer, &done), kDosOk);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos_->Read(handle, buffer, sizeof buffer, &done), kDosOk);
  EXPECT_EQ(done, 0);
  dos_->Close(handle);
}

// DOS keeps handles 0 to 4 for the standard devices, so files start at 5, and fifteen of them end
// at 5 + 15 - 1 = 19.
TEST_F(FilesTest, HandlesRunFromFiveToNineteenAndAreCheckedOnUse) {
  WriteHost("c/ONE.TXT", "1");
  std::vector<DosHandle> handles;
  for (int i = 0; i < VirtualDos::kFileHandleCount; ++i) {
    DosHandle handle = 0;
    ASSERT_EQ(dos_->Open("ONE.TXT", kOpenRead, &handle), kDosOk);
    handles.push_back(handle);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  DosHandle extra = 0;
  EXPECT_EQ(dos_->Open("ONE.TXT", kOpenRead, &extra), kDosTooManyOpenFiles);
  EXPECT_EQ(dos_->Create("TWO.TXT", 0, &extra), kDosTooManyOpenFiles);
  // The lack of a handle must be noticed before the host file is made, or a failed create would
  // leave an empty file behind.
  EXPECT_FALSE(HostExists("c/TWO.TXT"));
  // With every other handle still in use, 7 is the one number the next open can return.
  ASSERT_EQ(dos_->Close(7), kDosOk);
  EXPECT_EQ(dos_->Close(7), kDosInvalidHandle);
  ASSERT_EQ(dos_->Open("ONE.TXT", kOpenRead, &extra), kDosOk);
  EXPECT_EQ(extra, 7);

  uint16_t done = 0;
  uint32_t position = 0;
  char byte = 0;
  // 4 and 20 lie just outside the two ends of the range, and 0xFFFF is the largest value a handle
  // can hold.
  for (DosHandle bad : {DosHandle(0), DosHandle(1), DosHandle(4), DosHandle(20),
                        DosHandle(0xFFFF)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dos_->Read(bad, &byte, 1, &done), kDosInvalidHandle);
    EXPECT_EQ(dos_->Write(bad, &byte, 1, &done), kDosInvalidHandle);
    EXPECT_EQ(dos_->Seek(bad, kSeekSet, 0, &position), kDosInvalidHandle);
    EXPECT_EQ(dos_->Commit(bad), kDosInvalidHandle);
    EXPECT_EQ(dos_->Close(bad), kDosInvalidHandle);
  }
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritingTruncationAndDeletion) {
  DosHandle handle = 0;
  ASSERT_EQ(dos_->Create("LOCKED.TXT", kAttrReadOnly, &handle), kDosOk);
  uint16_t done = 0;
  // The creating handle may still write, as in DOS.
  EXPECT_EQ(dos_->Write(handle, "kept", 4, &done), kDosOk);
  dos_->Close(handle);
  EXPECT_EQ(dos_->Open("LOCKED.TXT", kOpenWrite, &handle), kDosAccessDenied);
  EXPECT_EQ(dos_->Open("LOCKED.TXT", kOpenReadWrite, &handle), kDosAccessDenied);
  // Create would empty an existing file, so it is refused here as well; the host contents checked
  // below show that nothing was cut.
  EXPECT_EQ(dos_->Create("LOCKED.TXT", 0, &handle), kDosAccessDenied);
  EXPECT_EQ(dos_->Delete("LOCKED.TXT"), kDosAccessDenied);
  EXPECT_EQ(ReadHost("c/LOCKED.TXT"), "kept");
  ASSERT_EQ(dos_->Open("LOCKED.TXT", kOpenRead, &handle), kDosOk);
  dos_->Close(handle);
  // Renaming a read-only file is allowed.
  EXPECT_EQ(dos_->Rename("LOCKED.TXT", "STILL.TXT"), kDosOk);
}

struct PathErrorCase {
  const char* path;
  uint16_t openError;
  // Differs from openError in one row, the missing file in an existing folder, which create makes.
  uint16_t createError;
};

// A file used as a folder gives path not found, and an existing directory gives access denied
// however it is spelled. A separator at the end asks for a directory, so "FILE.TXT\" fails as a
// path while "SUB\" is treated like "SUB".
TEST_F(FilesTest, MissingFilesFoldersAndDirectoriesGiveTheirErrors) {
  MakeHostFolder("c/SUB");
  WriteHost("c/FILE.TXT", "f");
  const PathErrorCase cases[] = {
      {"C:\\NONE.TXT", kDosFileNotFound, kDosOk},
      {"C:\\NODIR\\X.TXT", kDosPathNotFound, kDosPathNotFound},
      {"C:\\FILE.TXT\\X.TXT", kDosPathNotFound, kDosPathNotFound},
      {"C:\\SUB", kDosAccessDenied, kDosAccessDenied},
      {"C:\\", kDosAccessDenied, kDosAccessDenied},
      {"C:\\SUB\\..", kDosAccessDenied, kDosAccessDenied},
      {"E:\\X.TXT", kDosInvalidDrive, kDosInvalidDrive},
      {"C:\\FILE.TXT\\", kDosPathNotFound, kDosPathNotFound},
      {"C:\\NEWDIR\\", kDosPathNotFound, kDosPathNotFound},
      {"C:\\SUB\\", kDosAccessDenied, kDosAccessDenied},
  };
  for (const PathErrorCase& c : cases) {
    SCOPED_TRACE(c.path);
    DosHandle handle = 0;
    // The open has to come first, because the create below makes NONE.TXT and would change its
    // answer.
    EXPECT_EQ(dos_->Open(c.path, kOpenRead, &handle), c.openError);
    uint16_t created = dos_->Create(c.path, 0, &handle);
    EXPECT_EQ(created, c.createError);
    if (created == kDosOk) dos_->Close(handle);
  }
  DosHandle handle = 0;
  // Labels and directories are not made through Create, even under a free name.
  EXPECT_EQ(dos_->Create("VOLUME", kAttrVolume, &handle), kDosAccessDenied);
  EXPECT_EQ(dos_->Create("DIR", kAttrDirectory, &handle), kDosAccessDenied);
}

TEST_F(FilesTest, DeleteRemovesFilesOnly) {
  WriteHost("c/SUB/GONE.TXT", "g");
  EXPECT_EQ(dos_->Delete("c:\\sub\\gone.txt"), kDosOk);
  EXPECT_FALSE(HostExists("c/SUB/GONE.TXT"));
  // The folder is still there, so only the file is missing; the next line shows the other error,
  // for a missing folder.
  EXPECT_EQ(dos_->Delete("c:\\sub\\gone.txt"), kDosFileNotFound);
  EXPECT_EQ(dos_->Delete("c:\\nodir\\gone.txt"), kDosPathNotFound);
  EXPECT_EQ(dos_->Delete("c:\\sub"), kDosAccessDenied);
  // Delete does not expand wildcards, so the pattern is just a name that no file has.
  EXPECT_EQ(dos_->Delete("c:\\*.*"), kDosFileNotFound);
}

TEST_F(FilesTest, RenameMovesWithinOneDriveAndRefusesWhatDosRefuses) {
  WriteHost("c/SUB/A.TXT", "a");
  WriteHost("c/B.TXT", "b");
  MakeHostFolder("c/OTHER");
  MakeHostFolder("c/SUB/INNER");
  // An existing target is never overwritten. The same target in lower case is refused below,
  // because it names the same file.
  EXPECT_EQ(dos_->Rename("C:\\SUB\\A.TXT", "C:\\B.TXT"), kDosAccessDenied);
  // A move to another drive is refused and not turned into a copy.
  EXPECT_EQ(dos_->Rename("C:\\SUB\\A.TXT", "D:\\A.TXT"), kDosNotSameDevice);
  EXPECT_EQ(dos_->Rename("C:\\SUB\\NONE.TXT", "C:\\N.TXT"), kDosFileNotFound);
  EXPECT_EQ(dos_->Rename("C:\\SUB\\A.TXT", "C:\\NODIR\\A.TXT"), kDosPathNotFound);
  EXPECT_EQ(dos_->Rename("C:\\SUB\\A.TXT", "C:\\A B.TXT"), kDosAccessDenied);
  EXPECT_EQ(dos_->Rename("C:\\SUB\\A.TXT", "C:\\b.txt"), kDosAccessDenied);

  // Works only because each refused rename above left A.TXT where it was. The new name is stored
  // in upper case.
  EXPECT_EQ(dos_->Rename("c:\\sub\\a.txt", "c:\\other\\moved.txt"), kDosOk);
  EXPECT_EQ(ReadHost("c/OTHER/MOVED.TXT"), "a");
  EXPECT_FALSE(HostExists("c/SUB/A.TXT"));

  // Directories are renamed in place only.
  EXPECT_EQ(dos_->Rename("C:\\SUB\\INNER", "C:\\OTHER\\INNER"), kDosAccessDenied);
  EXPECT_EQ(dos_->Rename("C:\\SUB\\INNER", "C:\\SUB\\RENAMED"), kDosOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/SUB/RENAMED")));
  // ... and never one that holds the current directory.
  ASSERT_EQ(dos_->ChangeDirectory("C:\\SUB\\RENAMED"), kDosOk);
  // The current directory is C:\SUB\RENAMED, so this refusal covers a parent of it and not just
  // the directory itself.
  EXPECT_EQ(dos_->Rename("C:\\SUB", "C:\\SUB2"), kDosAccessDenied);
  EXPECT_EQ(dos_->Rename("C:\\", "C:\\ROOT"), kDosAccessDenied);
}

}  // namespace
}  // namespace vpc::testing
