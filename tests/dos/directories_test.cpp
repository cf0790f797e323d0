// Directories, the current drive and directory of each drive, the
// environment, and what a child program inherits.
#include "tests/dos/dos_fixture.h"

namespace vpc::testing {
namespace {

using namespace platform;

using DirectoriesTest = DosFixture;

// Exercises a VirtualDos over the host folders c and d, pairing the returned DOS error with the
// state it leaves: folders on the host, or the directory that Cwd() and CurrentPath() report. The
// state that ties the calls together is the current drive plus one current directory for each
// drive. ChangeDirectory and SetCurrentDrive alter it, relative paths start from it, and a
// Snapshot carries it from one VirtualDos to another.
TEST_F(DirectoriesTest, MakeDirectoryCreatesUpperCaseNamesAndRefusesExisting) {
  EXPECT_EQ(dos_->MakeDirectory("c:\\nwclient"), kDosOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/NWCLIENT")));
  EXPECT_EQ(dos_->MakeDirectory("C:\\NWCLIENT"), kDosAccessDenied);
  EXPECT_EQ(dos_->MakeDirectory("C:\\NwClient\\DOS"), kDosOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/NWCLIENT/DOS")));
  WriteHost("c/FILE.TXT", "f");
  EXPECT_EQ(dos_->MakeDirectory("C:\\file.txt"), kDosAccessDenied);
  EXPECT_EQ(dos_->MakeDirectory("C:\\NONE\\SUB"), kDosPathNotFound);
  EXPECT_EQ(dos_->MakeDirectory("C:\\"), kDosAccessDenied);
  EXPECT_EQ(dos_->MakeDirectory("C:\\MY DIR"), kDosAccessDenied);
  EXPECT_EQ(dos_->MakeDirectory("Z:\\X"), kDosInvalidDrive);
}

// The limit is on the whole path without drive and leading backslash, not on the number of levels.
TEST_F(DirectoriesTest, DirectoriesDeeperThanACurrentDirectoryCanHoldAreRefused) {
  std::string path = "C:";
  // 6 levels of "ABCDEFGH" take 53 of the 63 characters.
  for (int level = 0; level < 6; ++level) {
    path += "\\ABCDEFGH";
    ASSERT_EQ(dos_->MakeDirectory(path.c_str()), kDosOk) << path;
  }
  // The backslash and ten characters add 11: 53 + 11 = 64, one too many. The next name is one
  // shorter and gives exactly 63.
  EXPECT_EQ(dos_->MakeDirectory((path + "\\ABCDEFGH.X").c_str()), kDosPathNotFound);
  EXPECT_EQ(dos_->MakeDirectory((path + "\\ABCDEFG.X").c_str()), kDosOk);
  EXPECT_EQ(dos_->ChangeDirectory((path + "\\ABCDEFG.X").c_str()), kDosOk);
  EXPECT_EQ(Cwd().size(), 63u);
}

TEST_F(DirectoriesTest, RemoveDirectoryRemovesEmptyOnesOnly) {
  MakeHostFolder("c/FULL/INNER");
  MakeHostFolder("c/EMPTY");
  WriteHost("c/FILE.TXT", "f");
  EXPECT_EQ(dos_->RemoveDirectory("C:\\FULL"), kDosAccessDenied);
  // A file is no directory, so the answer is the same as for a name that does not exist.
  EXPECT_EQ(dos_->RemoveDirectory("C:\\FILE.TXT"), kDosPathNotFound);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\NONE"), kDosPathNotFound);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\"), kDosAccessDenied);
  // Once INNER is gone, FULL is empty and the same call that was refused above succeeds.
  EXPECT_EQ(dos_->RemoveDirectory("c:\\full\\inner"), kDosOk);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\FULL"), kDosOk);
  EXPECT_FALSE(HostExists("c/FULL"));

  ASSERT_EQ(dos_->ChangeDirectory("C:\\EMPTY"), kDosOk);
  // The directory is empty, so only its being current prevents the removal; "." names it just as
  // well.
  EXPECT_EQ(dos_->RemoveDirectory("C:\\EMPTY"), kDosCurrentDirectory);
  EXPECT_EQ(dos_->RemoveDirectory("."), kDosCurrentDirectory);
  EXPECT_TRUE(HostExists("c/EMPTY"));
}

TEST_F(DirectoriesTest, EveryDriveHasItsOwnCurrentDirectory) {
  MakeHostFolder("c/NETCFG/SUB");
  MakeHostFolder("d/Drivers");
  // Drives count from 0 here and in SetCurrentDrive, so 2 is C:. Cwd() counts from 1, with 0 for
  // the current drive, so there C: is 3 and D: is 4.
  EXPECT_EQ(dos_->GetCurrentDrive(), 2);
  EXPECT_EQ(Cwd(), "");
  EXPECT_EQ(dos_->CurrentPath(), "C:\\");

  // A trailing backslash is refused when making a directory but accepted when changing to one.
  EXPECT_EQ(dos_->MakeDirectory("C:\\TRAILING\\"), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("netcfg\\"), kDosOk);
  EXPECT_EQ(dos_->ChangeDirectory("\\"), kDosOk);
  EXPECT_EQ(dos_->ChangeDirectory("netcfg"), kDosOk);
  EXPECT_EQ(dos_->ChangeDirectory("sub"), kDosOk);
  EXPECT_EQ(Cwd(), "NETCFG\\SUB");
  EXPECT_EQ(dos_->ChangeDirectory(".."), kDosOk);
  EXPECT_EQ(Cwd(), "NETCFG");
  EXPECT_EQ(dos_->CurrentPath(), "C:\\NETCFG");

  // Changing D:'s directory leaves the current drive and C:'s alone.
  EXPECT_EQ(dos_->ChangeDirectory("D:\\DRIVERS"), kDosOk);
  EXPECT_EQ(dos_->GetCurrentDrive(), 2);
  EXPECT_EQ(Cwd(0), "NETCFG");
  EXPECT_EQ(Cwd(3), "NETCFG");
  EXPECT_EQ(Cwd(4), "DRIVERS");
  // 5 would be E:, which this machine does not have, and 27 lies beyond Z:, which is 26.
  EXPECT_EQ(Cwd(5), "<error>");
  EXPECT_EQ(Cwd(27), "<error>");

  // Relative paths count from the drive's own current directory.
  ASSERT_EQ(WriteDos("D:HERE.TXT", "d"), kDosOk);
  // DOS reports the directory as DRIVERS, while the file lands in the host folder under its own
  // spelling.
  EXPECT_EQ(ReadHost("d/Drivers/HERE.TXT"), "d");
  ASSERT_EQ(WriteDos("HERE.TXT", "c"), kDosOk);
  EXPECT_EQ(ReadHost("c/NETCFG/HERE.TXT"), "c");

  EXPECT_EQ(dos_->SetCurrentDrive(3), kDosOk);
  EXPECT_EQ(dos_->CurrentPath(), "D:\\DRIVERS");
  EXPECT_EQ(dos_->SetCurrentDrive(4), kDosInvalidDrive);
  EXPECT_EQ(dos_->SetCurrentDrive(200), kDosInvalidDrive);
  // The two refused changes left D: current.
  EXPECT_EQ(dos_->GetCurrentDrive(), 3);

  EXPECT_EQ(dos_->ChangeDirectory("C:\\NONE"), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("C:\\NETCFG\\HERE.TXT"), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("CON"), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("Q:\\"), kDosInvalidDrive);
  // None of the failed changes above moved C: from its directory.
  EXPECT_EQ(Cwd(3), "NETCFG");
  // No drive is named, so this acts on D:, the current one.
  EXPECT_EQ(dos_->ChangeDirectory("\\"), kDosOk);
  EXPECT_EQ(Cwd(4), "");
}

TEST_F(DirectoriesTest, StartsInTheGivenDirectoryAndRefusesUnusableDrives) {
  MakeHostFolder("c/NetCfg");
  std::unique_ptr<VirtualDos> dos = MakeDos("c:\\netcfg");
  // The start directory is found whatever its case, and reported in upper case.
  EXPECT_EQ(dos->CurrentPath(), "C:\\NETCFG");
  EXPECT_EQ(MakeDos("d:\\")->CurrentPath(), "D:\\");

  EXPECT_THROW(MakeDos("C:\\NONE"), std::invalid_argument);
  EXPECT_THROW(MakeDos("E:\\"), std::invalid_argument);
  // The start directory must name its drive; a bare root is not enough.
  EXPECT_THROW(MakeDos("\\"), std::invalid_argument);
  using Drives = std::map<char, std::string>;
  // The host folder of a drive must be an absolute path, must exist, and must belong to a letter.
  EXPECT_THROW(VirtualDos(Drives{{'C', "relative/path"}}, "C:\\", {}),
               std::invalid_argument);
  EXPECT_THROW(VirtualDos(Drives{{'C', Host("none").string()}}, "C:\\", {}),
               std::invalid_argument);
  EXPECT_THROW(VirtualDos(Drives{{'1', Host("c").string()}}, "C:\\", {}),
               std::invalid_argument);
  // The map holds 'c' and 'C' as two keys, but they mean one drive, so the pair is refused.
  EXPECT_THROW(VirtualDos(Drives{{'c', Host("c").string()},
                                 {'C', Host("d").string()}},
                          "C:\\", {}),
               std::invalid_argument);
}

TEST_F(DirectoriesTest, EnvironmentNamesMatchWithoutRegardToCase) {
  EXPECT_STREQ(dos_->GetEnvironment("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_STREQ(dos_->GetEnvironment("comspec"), "C:\\COMMAND.COM");
  EXPECT_STREQ(dos_->GetEnvironment("PATH"), "C:\\;C:\\DOS");
  EXPECT_STREQ(dos_->GetEnvironment("EMPTY"), "");
  EXPECT_EQ(dos_->GetEnvironment("BROKEN"), nullptr);
  EXPECT_EQ(dos_->GetEnvironment("HOME"), nullptr);
  // The whole name has to match, not just its beginning.
  EXPECT_EQ(dos_->GetEnvironment("COMSPE"), nullptr);
  EXPECT_EQ(dos_->GetEnvironment(nullptr), nullptr);
}

TEST_F(DirectoriesTest, AChildTakesOverTheCurrentDriveAndDirectories) {
  MakeHostFolder("c/NETCFG");
  MakeHostFolder("d/GONE");
  ASSERT_EQ(dos_->ChangeDirectory("C:\\NETCFG"), kDosOk);
  ASSERT_EQ(dos_->ChangeDirectory("D:\\GONE"), kDosOk);
  ASSERT_EQ(dos_->SetCurrentDrive(3), kDosOk);
  Snapshot snapshot;
  dos_->SaveTo(snapshot);

  // Removed after the snapshot was taken, so the snapshot names a directory that no longer exists
  // when the child restores it.
  std::filesystem::remove(Host("d/GONE"));
  std::unique_ptr<VirtualDos> child = MakeDos("C:\\");
  // Replaces the child's own start, C:\, with the saved drive and directories.
  child->RestoreFrom(snapshot);
  EXPECT_EQ(child->GetCurrentDrive(), 3);
  EXPECT_EQ(child->CurrentPath(), "D:\\");  // its directory went away
  EXPECT_EQ(child->SetCurrentDrive(2), kDosOk);
  // The directory lost on D: does not keep C: from getting its own back.
  EXPECT_EQ(child->CurrentPath(), "C:\\NETCFG");

  std::unique_ptr<VirtualDos> untouched = MakeDos("C:\\");
  // A snapshot into which nothing was saved leaves the start directory as it was.
  untouched->RestoreFrom(Snapshot{});
  EXPECT_EQ(untouched->CurrentPath(), "C:\\");
}

}  // namespace
}  // namespace vpc::testing
