// The installer's file work against the virtual DOS: list loading, driver
// copies, the start-up files with their backups, and the command
// interpreter fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/dos/command_line.h"
#include "installer/install/file_copy.h"
#include "installer/install/startup_files.h"
#include "installer/ui/line_list.h"
#include "installer/ui/screen_toolkit.h"
#include "tests/installer/in_process_machine.h"
#include "tests/support/case_names.h"

namespace parvoset {
namespace {

using parvoset_test::InProcessMachine;

// Exercises the list loader, the copy routines, the start-up file rewrites and the command runner
// inside the test process. Tests place files with PutA and PutC, call one function, then read the
// results back from the drive folders under root. The fake devices tell the rest: video shows
// which warnings appeared, keys.keysRead how many keys were waited for, files injects short writes
// and kills, and commands records the interpreters tried. A derived SetUp has to run the base one
// before SelectTextBuffer. The rewrite tests at the end repeat one change over many disk states.
class LineListLoading : public InProcessMachine {
 protected:
  void SetUp() override {
    InProcessMachine::SetUp();
    SelectTextBuffer();
  }
  std::string EntryText(int index) const { return std::string(list.Entry(index)); }
  LineList list;
};

// The Y is the 77th character, the last that fits a chunk of 77, so a split one place off would
// move it. The 100 characters become 77 + 23, and every entry is padded to 78, the chunk plus one
// blank. The closing line has no line end and is still counted.
TEST_F(LineListLoading, ALongLineContinuesOnTheNextEntry) {
  const std::string line(100, 'x');
  PutA("GUIDE.TXT", "first\r\n" + line.substr(0, 76) + "Y" + line.substr(77) + "\r\nlast");
  ASSERT_EQ(LoadLineList("GUIDE.TXT", 77, 77, list), LoadResult::kLoaded);
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(EntryText(0), "first" + std::string(73, ' '));
  EXPECT_EQ(EntryText(1), std::string(76, 'x') + "Y ");
  EXPECT_EQ(EntryText(2), std::string(23, 'x') + std::string(55, ' '));
  EXPECT_EQ(EntryText(3), "last" + std::string(74, ' '));
}

// Reaching the chunk length must not open an empty continuation: 79 characters and then "b" make
// two entries, not three. The lines end in a bare LF here, and the lower-case name finds LIST.TXT.
TEST_F(LineListLoading, ALineOfExactlyTheChunkLengthIsOneEntry) {
  PutA("LIST.TXT", std::string(79, 'a') + "\nb\n");
  ASSERT_EQ(LoadLineList("list.txt", 79, 48, list), LoadResult::kLoaded);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(EntryText(0), std::string(79, 'a') + " ");
  EXPECT_EQ(EntryText(1)[0], 'b');
}

// The middle entry is 79 + 1 blanks. The line feed after "c" ends that line and does not start a
// fourth entry.
TEST_F(LineListLoading, EmptyLinesAreEntriesToo) {
  PutA("LIST.TXT", "a\n\nc\n");
  ASSERT_EQ(LoadLineList("LIST.TXT", 79, 48, list), LoadResult::kLoaded);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(EntryText(1), std::string(80, ' '));
}

// The two results are kept apart because the user gets a different warning for each. An empty file
// also leaves the count at 0.
TEST_F(LineListLoading, MissingAndEmptyFilesAreReported) {
  EXPECT_EQ(LoadLineList("NONE.TXT", 79, 48, list), LoadResult::kCannotOpen);
  PutA("EMPTY.TXT", "");
  EXPECT_EQ(LoadLineList("EMPTY.TXT", 79, 48, list), LoadResult::kEmpty);
  EXPECT_EQ(list.count, 0);
}

class DriverCopy : public InProcessMachine {
 protected:
  void SetUp() override {
    InProcessMachine::SetUp();
    SelectTextBuffer();
  }
};

TEST_F(DriverCopy, CopiesATreeWithItsSubdirectories) {
  PutA("SRC/ONE.DOS", "one");
  PutA("SRC/SUB/TWO.DOS", "two");
  PutA("SRC/SUB/DEEP/THREE.DOS", "three");
  // Only the top of the target is made beforehand. SUB and DEEP have to be made by CopyTree itself
  // on the way down.
  ASSERT_EQ(files->MakeDirectory("C:\\DST"), platform::kDosOk);
  CopyTree("SRC", "C:\\DST");
  EXPECT_EQ(ReadC("DST/ONE.DOS"), "one");
  EXPECT_EQ(ReadC("DST/SUB/TWO.DOS"), "two");
  EXPECT_EQ(ReadC("DST/SUB/DEEP/THREE.DOS"), "three");
  EXPECT_FALSE(video.Shows(kFileOpenFail));
}

// No key read means that no warning stopped to wait for one. CopyFile differs: it warns when its
// one named file is absent.
TEST_F(DriverCopy, AMissingSourceCopiesNothingAndSaysNothing) {
  CopyTree("NOWHERE", "C:\\");
  EXPECT_EQ(keys.keysRead, 0);
  EXPECT_TRUE(std::filesystem::is_empty(root + "/C"));
}

// The old target is 10000 bytes longer than the source, so without truncation a tail of z would
// stay behind the copied bytes.
TEST_F(DriverCopy, ALongerTargetBecomesAnExactCopy) {
  const std::string big(20000, 'b');
  PutA("SRC/FILE.DOS", big);
  PutC("FILE.DOS", std::string(30000, 'z'));
  CopyFile("SRC", "C:\\", "FILE.DOS");
  EXPECT_EQ(ReadC("FILE.DOS"), big);
}

// Exactly one key is read, the one that dismisses the warning, and no empty GONE.DOS is left at
// the target.
TEST_F(DriverCopy, AMissingFileIsWarnedAndSkipped) {
  CopyFile("SRC", "C:\\", "GONE.DOS");
  EXPECT_TRUE(video.Shows("File Open Fail !"));
  EXPECT_EQ(keys.keysRead, 1);
  EXPECT_FALSE(ExistsC("GONE.DOS"));
}

TEST_F(DriverCopy, AShortWriteIsNeverPassedOffAsACopy) {
  PutA("SRC/FILE.DOS", std::string(10000, 'd'));
  // Makes writes to this file come up short, as on a full disk.
  files->shortWritesTo = "FILE.DOS";
  CopyFile("SRC", "C:\\", "FILE.DOS");
  EXPECT_TRUE(video.Shows("File Write Fail !"));
  EXPECT_EQ(keys.keysRead, 1);
}

// A target that is the source directory itself, however it is spelt,
// leaves the driver file as it is instead of emptying it.
class CopyOntoItself : public DriverCopy, public ::testing::WithParamInterface<const char*> {};

TEST_P(CopyOntoItself, KeepsTheFile) {
  PutA("SRC/FILE.DOS", "the driver");
  // Gives the spelling that goes through "other\.." a real directory to pass through.
  PutA("OTHER/FILE.DOS", "another");
  CopyFile("SRC", GetParam(), "FILE.DOS");
  EXPECT_EQ(testing_support::ReadFile(root + "/A/SRC/FILE.DOS"), "the driver");
  EXPECT_EQ(keys.keysRead, 0) << "no warning";
}

// The same directory as a relative path, a full path, a lower-case path with ".." and a closing
// ".", a path without a drive, and a drive without a root backslash. Comparing the typed texts
// would recognise only the first, so the paths have to be resolved before they are compared.
INSTANTIATE_TEST_SUITE_P(Spellings, CopyOntoItself,
                         ::testing::Values("SRC", "A:\\SRC", "a:\\other\\..\\src\\.", "\\SRC\\",
                                           "A:SRC"),
    testing_support::TextCase());

class StartupFiles : public InProcessMachine {
 protected:
  void SetUp() override {
    InProcessMachine::SetUp();
    SelectTextBuffer();
  }
};

TEST_F(StartupFiles, AutoexecCallsStartNetFirstAndKeepsTheOldLines) {
  PutC("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
  ChangeAutoexec("C:\\NWCLIENT");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"),
            "Call C:\\NWCLIENT\\Startnet.Bat\r\n@ECHO OFF\r\nPATH C:\\DOS\r\n");
  EXPECT_EQ(ReadC("AUTOEXEC.OLD"), "@ECHO OFF\r\nPATH C:\\DOS\r\n");
}

// The stale backup shows that old lines come only from AUTOEXEC.BAT itself. With no such file,
// nothing of AUTOEXEC.OLD may turn up in the new one.
TEST_F(StartupFiles, WithoutAnAutoexecOnlyTheCallIsWritten) {
  PutC("AUTOEXEC.OLD", "STALE BACKUP\r\n");
  ChangeAutoexec("C:\\NWCLIENT");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "Call C:\\NWCLIENT\\Startnet.Bat\r\n");
}

// A backup that cannot be replaced (here a directory of that name) must not
// cost the user the file it was meant to protect.
TEST_F(StartupFiles, AnAutoexecThatCannotBeBackedUpIsLeftAlone) {
  PutC("AUTOEXEC.BAT", "USER LINE\r\n");
  std::filesystem::create_directories(root + "/C/AUTOEXEC.OLD");
  ChangeAutoexec("C:\\NWCLIENT");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "USER LINE\r\n");
  EXPECT_TRUE(video.Shows("AUTOEXEC.BAT Not Backed Up !"));
}

// "BUFFERS=20" has no line end, so a CR LF goes in first; otherwise the result would read
// "BUFFERS=20LastDrive=Z". The LF of the argument is written as CR LF, while the backup keeps the
// old bytes without the added line end.
TEST_F(StartupFiles, ConfigSysGetsItsLineAfterTheOldOnes) {
  PutC("CONFIG.SYS", "FILES=30\r\nBUFFERS=20");
  ChangeConfigSys("LastDrive=Z\n");
  EXPECT_EQ(ReadC("CONFIG.SYS"), "FILES=30\r\nBUFFERS=20\r\nLastDrive=Z\r\n");
  EXPECT_EQ(ReadC("CONFIG.OLD"), "FILES=30\r\nBUFFERS=20");
}

// With no old lines there is nothing to separate, so no CR LF goes in front.
TEST_F(StartupFiles, WithoutAConfigSysTheNewLineStandsAlone) {
  ChangeConfigSys("LastDrive=Z\n");
  EXPECT_EQ(ReadC("CONFIG.SYS"), "LastDrive=Z\r\n");
}

TEST_F(StartupFiles, AConfigSysThatCannotBeBackedUpIsLeftAlone) {
  PutC("CONFIG.SYS", "FILES=30\r\n");
  std::filesystem::create_directories(root + "/C/CONFIG.OLD");
  ChangeConfigSys("LastDrive=Z\n");
  EXPECT_EQ(ReadC("CONFIG.SYS"), "FILES=30\r\n");
  EXPECT_TRUE(video.Shows("CONFIG.SYS Not Backed Up !"));
}

// The sixth line depends on the client shell: kVlm gives VLM. The directory appears in the CD line
// just as it was passed in.
TEST_F(StartupFiles, StartNetHasItsEightLines) {
  ASSERT_EQ(files->MakeDirectory("C:\\NWCLIENT"), platform::kDosOk);
  WriteStartNet("C:\\NWCLIENT", ClientShell::kVlm);
  EXPECT_EQ(ReadC("NWCLIENT/STARTNET.BAT"),
            "@Echo Off\r\nCD C:\\NWCLIENT\r\nLSL\r\nMALTUR\r\nIPXODI\r\nVLM\r\nCD\\\r\nF:\r\n");
}

TEST_F(StartupFiles, ProtocolIniIsRewrittenFromItsBackup) {
  PutC("LANMAN/PROTOCOL.INI", "[NETBEUI_XIF]\r\n  DRIVERNAME = netbeui$\r\n");
  EditProtocolIni("C:\\LANMAN");
  EXPECT_EQ(ReadC("LANMAN/PROTOCOL.BAK"), "[NETBEUI_XIF]\r\n  DRIVERNAME = netbeui$\r\n");
  // The section is the last in the file, so BINDINGS follows its DRIVERNAME line directly. The
  // adapter's own section is appended after two blank lines and ends without a line end.
  EXPECT_EQ(ReadC("LANMAN/PROTOCOL.INI"),
            "[NETBEUI_XIF]\r\n  DRIVERNAME = netbeui$\r\n  BINDINGS = ORVEX_NIF\r\n"
            "\r\n\r\nprotocol.ini section for the PCI-Lan Adapter\r\n[ORVEX_NIF]\r\n"
            "   DRIVERNAME = ORVEX$");
}

// The stale backup must not serve as input: without a PROTOCOL.INI the edit creates none.
TEST_F(StartupFiles, NoProtocolIniMeansNoneIsWritten) {
  PutC("LANMAN/PROTOCOL.BAK", "[STALE_XIF]\r\n");
  EditProtocolIni("C:\\LANMAN");
  EXPECT_FALSE(ExistsC("LANMAN/PROTOCOL.INI"));
}

TEST_F(StartupFiles, AProtocolIniThatCannotBeBackedUpIsLeftAlone) {
  PutC("LANMAN/PROTOCOL.INI", "[MINE_XIF]\r\n");
  std::filesystem::create_directories(root + "/C/LANMAN/PROTOCOL.BAK");
  EditProtocolIni("C:\\LANMAN");
  EXPECT_EQ(ReadC("LANMAN/PROTOCOL.INI"), "[MINE_XIF]\r\n");
  EXPECT_TRUE(video.Shows("PROTOCOL.INI Not Backed Up !"));
}

// A backup left by an earlier installation is replaced by the file as it is
// now, the only copy of the user's present lines.
TEST_F(StartupFiles, AnEarlierBackupIsReplacedByTheFileAsItIsNow) {
  PutC("AUTOEXEC.BAT", "REM NOW\r\n");
  PutC("AUTOEXEC.OLD", "REM EARLIER\r\n");
  ChangeAutoexec("C:\\NWCLIENT");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "Call C:\\NWCLIENT\\Startnet.Bat\r\nREM NOW\r\n");
  EXPECT_EQ(ReadC("AUTOEXEC.OLD"), "REM NOW\r\n");
}

// One start-up file's rewrite, and where the user's line must survive.
struct StartupFile {
  // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  const char* file;    // on C:
  const char* backup;
  // A plain function pointer, so the lambdas in the table cannot capture; each one carries its own
  // fixed target or line.
  void (*change)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the type's namespace.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const StartupFile& c, std::ostream* os) { *os << c.name; }

const StartupFile kStartupFiles[] = {
    {"Autoexec", "AUTOEXEC.BAT", "AUTOEXEC.OLD", [] { ChangeAutoexec("C:\\NWCLIENT"); }},
    {"ConfigSys", "CONFIG.SYS", "CONFIG.OLD", [] { ChangeConfigSys("LastDrive=Z\n"); }},
    {"ProtocolIni", "LANMAN/PROTOCOL.INI", "LANMAN/PROTOCOL.BAK",
     [] { EditProtocolIni("C:\\LANMAN"); }},
};

// Adds a repeatable starting state and a check for the user's line to the start-up file fixture,
// so that one test body serves all three files.
class StartupFileRewrite : public StartupFiles,
                           public ::testing::WithParamInterface<StartupFile> {
 protected:
  // One text for all three files: a section header for the PROTOCOL.INI edit and a line that is
  // easy to find again.
  static constexpr const char* kUserLines = "[USER_XIF]\r\nREM THE USER'S LINE\r\n";

  // Runs before every kill point, so no backup or half-made file from the previous round can hide
  // a loss. LANMAN is made for all three files, though only PROTOCOL.INI lies in it.
  void Prepare() {
    // Emptied, not made afresh: the virtual DOS holds the drive's folder.
    for (const auto& entry : std::filesystem::directory_iterator(root + "/C")) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::create_directories(root + "/C/LANMAN");
    PutC(GetParam().file, kUserLines);
  }
  // Whether the user's line is in the file or in its backup.
  bool LineKept() const {
    for (const char* name : {GetParam().file, GetParam().backup}) {
      // The search includes the CR LF, so a line cut off in the middle does not count as kept.
      if (ExistsC(name) && ReadC(name).find("REM THE USER'S LINE\r\n") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// Killed at every call that changes the disk, then installed again: the
// user's line is in the file or in its backup after the kill, and after the
// second installation too.
TEST_P(StartupFileRewrite, AKillAtAnyPointLosesNoLineOfTheUsers) {
  int points = 0;
  // Each round kills the rewrite one disk change later. A rewrite of four changes is killed at 1,
  // 2, 3 and 4; at 5 it completes with changes still at 4, and the loop ends with points at 4.
  for (int at = 1;; ++at) {
    Prepare();
    // Arms the kill at change number "at"; with 0, as further down, the change runs through. The
    // comparison after the call relies on changes counting this run alone.
    files->Revive(at);
    GetParam().change();
    if (files->changes < at) break;  // the rewrite ended before the kill
    ++points;
    EXPECT_TRUE(LineKept()) << "killed at change " << at;
    files->Revive(0);
    // Prepare is not called again, so this run starts from whatever the kill left behind.
    GetParam().change();
    EXPECT_TRUE(LineKept()) << "installed again after a kill at change " << at;
    files->Revive(0);
    // A line that had survived only in the backup would be lost here, when a further run replaces
    // that backup.
    GetParam().change();
    EXPECT_TRUE(LineKept()) << "installed a third time after a kill at change " << at;
  }
  // Guards the loop itself: if no kills took effect, the checks inside it would prove nothing.
  EXPECT_GE(points, 4);
}

// A disk too full for the new file: the file and its backup stay as they
// were, and the warning says so.
TEST_P(StartupFileRewrite, AFullDiskLeavesTheFileAsItWas) {
  Prepare();
  PutC(GetParam().backup, "REM AN EARLIER BACKUP\r\n");
  // The new text is first written to a file with this extension, so the fault hits before the
  // user's file or its backup is touched.
  files->shortWritesTo = "$$$";
  GetParam().change();
  EXPECT_EQ(ReadC(GetParam().file), kUserLines);
  EXPECT_EQ(ReadC(GetParam().backup), "REM AN EARLIER BACKUP\r\n");
  EXPECT_TRUE(video.Shows("File Write Fail !"));
  // Recursive, because the half-made file for PROTOCOL.INI would lie in LANMAN.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/C")) {
    EXPECT_NE(entry.path().extension(), ".$$$") << "a half-made file is left";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, StartupFileRewrite, ::testing::ValuesIn(kStartupFiles),
                         [](const ::testing::TestParamInfo<StartupFile>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(InProcessMachine, CommandsRunThroughComspec) {
  // Lists the interpreters that can be started. Each attempt is recorded in calls, so a single
  // entry also shows that the search stops at the first success.
  commands.working = {"C:\\COMMAND.COM"};
  RunCommandLine("Parvolin X");
  EXPECT_EQ(commands.calls, std::vector<std::string>{"C:\\COMMAND.COM /c Parvolin X"});
}

TEST_F(InProcessMachine, AFailingComspecFallsBackToCommandComOnThePath) {
  // The lower-case spelling tells the PATH candidate from COMSPEC's C:\COMMAND.COM, which
  // therefore fails. The directories are then tried in PATH order, C:\DOS before C:\, and the root
  // gets no second backslash.
  commands.working = {"C:\\command.com"};
  RunCommandLine("edit TXT\\MS\\MSWIN95.TXT");
  EXPECT_EQ(commands.calls,
            (std::vector<std::string>{"C:\\COMMAND.COM /c edit TXT\\MS\\MSWIN95.TXT",
                                      "C:\\DOS\\command.com /c edit TXT\\MS\\MSWIN95.TXT",
                                      "C:\\command.com /c edit TXT\\MS\\MSWIN95.TXT"}));
}

TEST_F(InProcessMachine, WithoutComspecThePathIsSearched) {
  // Boots again with PATH as the whole environment, so there is no COMSPEC to try first.
  Boot({"PATH=C:\\BIN"});
  commands.working = {"C:\\BIN\\command.com"};
  RunCommandLine("Parvolin X");
  EXPECT_EQ(commands.calls, std::vector<std::string>{"C:\\BIN\\command.com /c Parvolin X"});
}

}  // namespace
}  // namespace parvoset
