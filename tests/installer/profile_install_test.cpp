// Driver profile installation as the user runs it: the profile list, the
// query dialog, and the files written on C:.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/installer/parvoset_run.h"

namespace parvoset_test {
namespace {

// Opens the profile list from the Main Topics box.
const std::string kOpenList = "Down Enter ";
// From the completion box back out of Parvoset.
const std::string kLeave = " Enter Esc Esc Enter";

// Each key is followed by a blank, so the result can be joined directly to further keys: two times
// "Del" gives "Del Del ". Zero times gives an empty text.
std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// The entry text of install.doc at a list position, as listed.
std::string Label(const std::string& installDoc, int index) {
  size_t at = 0;
  // Steps over one line feed for each entry before the wanted one. The index must lie within the
  // file: past the last line feed find returns npos, and npos + 1 is 0, the top again.
  for (int i = 0; i < index; ++i) at = installDoc.find('\n', at) + 1;
  // Cuts at the carriage return, so the list has to have CR LF line ends. The resize then pads or
  // cuts the text to the 48 columns of a list row.
  std::string line = installDoc.substr(at, installDoc.find('\r', at) - at);
  line.resize(48, ' ');
  return line;
}

// Compares list pages with the INSTALL.DOC on the disk copy itself, so the entry texts are not
// repeated in the tests.
class ProfileInstall : public ParvosetRun {
 protected:
  // The rows of the list page: which entries they show and which is lit.
  void ExpectPage(const ScreenDump& s, int top, int lit) {
    const std::string doc = ReadA("INSTALL.DOC");
    for (int j = 0; j < 10; ++j) {
      const int entry = top + j;
      // The list has 18 entries. With top at 10 the last two rows would be entries 18 and 19, and
      // they have to be blank.
      if (entry < 18) {
        EXPECT_EQ(s.Text(10 + j, 16, 48), Label(doc, entry)) << "row " << j;
      } else {
        EXPECT_EQ(s.Text(10 + j, 16, 48), std::string(48, ' ')) << "row " << j;
      }
      // The lit position is an entry number, not a row: with top 10 and entry 17 lit, the bar is
      // on row 7 of the page.
      EXPECT_TRUE(AttrsAre(s, 10 + j, 16, 48, entry == lit ? 0x3F : 0x1F)) << "row " << j;
    }
    EXPECT_EQ(s.Char(7, 15), 0xC9);
    EXPECT_EQ(s.Char(9, 15), 0xCC);
    EXPECT_EQ(s.Char(20, 64), 0xBC);
    EXPECT_EQ(s.Char(15, 64), 0xBA);
    EXPECT_EQ(s.Text(8, 23, 24), "Driver Profile Generator");
    EXPECT_TRUE(AttrsAre(s, 8, 23, 24, 0x1F));
  }
};

// End shows the last whole page, top 10 with entry 17 on row 7. PgUp keeps that row, so entry 7 is
// lit. From the top, PgDn would reach 10 but is held at 18 - 10 = 8 with the last entry lit, and a
// second PgDn changes nothing. PgUp from 8 would pass the top, so both top and row become 0.
TEST_F(ProfileInstall, TheListOfEighteenPages) {
  const RunResult r = Run(kOpenList +
                          "snap:first End snap:end PgUp snap:pgup Home snap:home "
                          "PgDn snap:pgdn PgDn snap:pgdn2 PgUp snap:back Esc" + kQuit);
  ExpectPage(r.Screen("first"), 0, 0);
  ExpectPage(r.Screen("end"), 10, 17);
  ExpectPage(r.Screen("pgup"), 0, 7);
  ExpectPage(r.Screen("home"), 0, 0);
  ExpectPage(r.Screen("pgdn"), 8, 17);
  ExpectPage(r.Screen("pgdn2"), 8, 17);
  ExpectPage(r.Screen("back"), 0, 0);
}

TEST_F(ProfileInstall, NetxClientWithTheDefaultTarget) {
  PutC("AUTOEXEC.BAT", "@ECHO OFF\r\nPROMPT $P$G\r\n");
  PutC("CONFIG.SYS", "FILES=30\r\n");
  // The first Enter picks the profile, the second accepts the target offered, and the third
  // accepts the Y already standing at the prompt.
  const RunResult r = Run(kOpenList + "Enter snap:query Enter snap:asked Enter snap:done" + kLeave);
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;

  const ScreenDump& q = r.Screen("query");
  EXPECT_EQ(q.Char(10, 14), 0xC9);
  EXPECT_EQ(q.Char(18, 65), 0xBC);
  EXPECT_TRUE(AttrsAre(q, 10, 14, 52, 0x1C));
  EXPECT_EQ(q.Text(11, 35, 5), "Query");
  EXPECT_EQ(q.Text(13, 16, 19), "Target Directory : ");
  // The field is 30 columns wide: 11 characters of the default target and 19 blanks.
  EXPECT_EQ(q.Text(13, 35, 30), "C:\\NWCLIENT" + std::string(19, ' '));
  EXPECT_TRUE(AttrsAre(q, 13, 35, 30, 0x72));
  const ScreenDump& a = r.Screen("asked");
  EXPECT_EQ(a.Text(15, 16, 33), "AutoModify AutoExec.Bat ? (y/n) Y");
  EXPECT_TRUE(AttrsAre(a, 15, 16, 33, 0x0E));
  EXPECT_EQ(a.Text(17, 16, 31), std::string(31, ' ')) << "config.sys is not asked for";

  const ScreenDump& d = r.Screen("done");
  EXPECT_EQ(d.Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(d.Text(16, 16, 28), "Please Refer to NWODIDOS.TXT");
  EXPECT_EQ(d.Text(17, 16, 29), "Press Any Key To Continue ...");
  EXPECT_TRUE(AttrsAre(d, 16, 16, 28, 0x0E));
  EXPECT_EQ(d.Char(10, 14), 0xC9) << "the query box stays around it";

  EXPECT_EQ(ReadC("NWCLIENT/STARTNET.BAT"),
            "@Echo Off\r\nCD C:\\NWCLIENT\r\nLSL\r\nMALTUR\r\nIPXODI\r\nNETX\r\nCD\\\r\nF:\r\n");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"),
            "Call C:\\NWCLIENT\\Startnet.Bat\r\n@ECHO OFF\r\nPROMPT $P$G\r\n");
  EXPECT_EQ(ReadC("AUTOEXEC.OLD"), "@ECHO OFF\r\nPROMPT $P$G\r\n");
  EXPECT_EQ(ReadC("CONFIG.SYS"), "FILES=30\r\n");
  // No backup shows that the CONFIG.SYS step was skipped altogether, not merely run without adding
  // a line.
  EXPECT_FALSE(ExistsC("CONFIG.OLD"));
  EXPECT_EQ(ReadC("NWCLIENT/MALTUR.COM"), ReadA("NWCLIENT/DOS/MALTUR.COM"));
  EXPECT_EQ(ReadC("NWCLIENT/MALTUR.INS"), ReadA("NWCLIENT/DOS/MALTUR.INS"));
  EXPECT_EQ(ReadC("NWCLIENT/NWODIDOS.TXT"), ReadA("TXT/NETWARE/NWODIDOS.TXT"));
}

TEST_F(ProfileInstall, VlmClientAddsLastDrive) {
  PutC("CONFIG.SYS", "FILES=30\r\nBUFFERS=20");
  // Quoted text is typed character by character. The snapshot between the two answers shows the
  // second prompt, which appears only after the first is answered, with its default Y.
  const RunResult r = Run(kOpenList + "Down Enter Enter \"y\" snap:config \"y\" snap:done" + kLeave);
  EXPECT_EQ(r.Screen("config").Text(17, 16, 31), "AutoModify Config.Sys ? (y/n) Y");
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  // The old last line has no line end, so the added CR LF only ends it and no blank line appears.
  EXPECT_EQ(ReadC("CONFIG.SYS"), "FILES=30\r\nBUFFERS=20\r\nLastDrive=Z\r\n");
  EXPECT_EQ(ReadC("CONFIG.OLD"), "FILES=30\r\nBUFFERS=20");
  EXPECT_EQ(ReadC("NWCLIENT/STARTNET.BAT"),
            "@Echo Off\r\nCD C:\\NWCLIENT\r\nLSL\r\nMALTUR\r\nIPXODI\r\nVLM\r\nCD\\\r\nF:\r\n");
  // There was no AUTOEXEC.BAT, so the call is its only line.
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "Call C:\\NWCLIENT\\Startnet.Bat\r\n");
}

// Each environment that asks, with each answer: the bytes of C:'s start-up
// files and their backups afterwards. The expected texts are the lines the
// installation adds (written in text mode: LF becomes CR LF) around the old
// files' lines: "Call " target "\Startnet.Bat" first in autoexec.bat;
// "\nLastDrive=Z\n" (VLM client) or "\nDevice=" target
// "\drivers\Ethernet\ORVEX\ORVEX.DOS\n" (LAN Manager) after config.sys's.
struct StartupChange {
  std::string name;
  std::string toRow;    // from the top of the profile list
  std::string answers;  // typed at the change prompts
  std::string autoexec;
  // When false, the backup must not exist at all; when true, it holds the old text unchanged.
  bool autoexecBackedUp;
  std::string config;
  bool configBackedUp;
};

void PrintTo(const StartupChange& c, std::ostream* out) { *out << c.name; }

class StartupFileChanges : public ProfileInstall,
                           public ::testing::WithParamInterface<StartupChange> {};

const std::string kOldAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\n";
const std::string kOldConfig = "FILES=30\r\n";
const std::string kCallLine = "Call C:\\NWCLIENT\\Startnet.Bat\r\n";
// Starts with the CR LF that separates it from the old lines. After kOldConfig, which already ends
// its last line, this leaves a blank line between them.
const std::string kLastDrive = "\r\nLastDrive=Z\r\n";
// The path follows the default LAN Manager target, C:\LANMAN.DOS.
const std::string kDeviceLine = "\r\nDevice=C:\\LANMAN.DOS\\drivers\\Ethernet\\ORVEX\\ORVEX.DOS\r\n";

TEST_P(StartupFileChanges, FollowTheAnswers) {
  const StartupChange& c = GetParam();
  PutC("AUTOEXEC.BAT", kOldAutoexec);
  PutC("CONFIG.SYS", kOldConfig);
  fs::create_directories(work + "/C/LANMAN.DOS");  // the LAN Manager target must exist
  // The first Enter picks the profile and the second accepts the target; the answers then go to as
  // many prompts as that profile has.
  const RunResult r = Run(kOpenList + c.toRow + "Enter Enter " + c.answers + " snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), c.autoexec);
  EXPECT_EQ(ReadC("CONFIG.SYS"), c.config);
  if (c.autoexecBackedUp) {
    EXPECT_EQ(ReadC("AUTOEXEC.OLD"), kOldAutoexec);
  } else {
    EXPECT_FALSE(ExistsC("AUTOEXEC.OLD"));
  }
  if (c.configBackedUp) {
    EXPECT_EQ(ReadC("CONFIG.OLD"), kOldConfig);
  } else {
    EXPECT_FALSE(ExistsC("CONFIG.OLD"));
  }
}

// The first profile asks only about AUTOEXEC.BAT, the VLM client about both files, and LAN
// Manager, five rows down, only about CONFIG.SYS. The four VLM rows show that the two answers work
// independently: "n" then "y" changes CONFIG.SYS alone.
INSTANTIATE_TEST_SUITE_P(
    Answers, StartupFileChanges,
    ::testing::Values(
        StartupChange{"NetxYes", "", "\"y\"", kCallLine + kOldAutoexec, true, kOldConfig, false},
        StartupChange{"NetxNo", "", "\"n\"", kOldAutoexec, false, kOldConfig, false},
        StartupChange{"VlmYesYes", "Down ", "\"y\" \"y\"", kCallLine + kOldAutoexec, true,
                      kOldConfig + kLastDrive, true},
        StartupChange{"VlmYesNo", "Down ", "\"y\" \"n\"", kCallLine + kOldAutoexec, true,
                      kOldConfig, false},
        StartupChange{"VlmNoYes", "Down ", "\"n\" \"y\"", kOldAutoexec, false,
                      kOldConfig + kLastDrive, true},
        StartupChange{"VlmNoNo", "Down ", "\"n\" \"n\"", kOldAutoexec, false, kOldConfig, false},
        StartupChange{"LanManagerYes", Repeat("Down", 5), "\"y\"", kOldAutoexec, false,
                      kOldConfig + kDeviceLine, true},
        StartupChange{"LanManagerNo", Repeat("Down", 5), "\"n\"", kOldAutoexec, false, kOldConfig,
                      false},
        // NetWare 3.11 server: nothing is asked, nothing is changed.
        StartupChange{"ServerAsksNothing", "Down Down ", "", kOldAutoexec, false, kOldConfig,
                      false}),
    [](const ::testing::TestParamInfo<StartupChange>& param) { return param.param.name; });

// Without an old config.sys the line asked for is still written, and the
// installation ends as every other one does.
TEST_F(ProfileInstall, VlmClientWithoutConfigSysStillGetsItsLine) {
  // The last two Enters take the default Y at both prompts.
  const RunResult r = Run(kOpenList + "Down Enter Enter Enter Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC("CONFIG.SYS"), "LastDrive=Z\r\n");
}

// A NUL byte inside a line is kept with the rest of its line and its line
// feed; the next line stays a line of its own.
TEST_F(ProfileInstall, NulBytesInTheOldLinesAreKept) {
  using namespace std::string_literals;
  // The s suffix keeps the full length; a string made from a plain character pointer would end at
  // the first NUL. The config text also has a line holding nothing but a NUL, which must not be
  // taken for an empty line or for the end of the file.
  const std::string autoexec = "REM A\0B\r\nPATH C:\\DOS\r\n"s;
  const std::string config = "FILES=30\0X\r\nBUFFERS=20\r\n\0\r\n"s;
  PutC("AUTOEXEC.BAT", autoexec);
  PutC("CONFIG.SYS", config);
  const RunResult r = Run(kOpenList + "Down Enter Enter \"y\" \"y\" snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "Call C:\\NWCLIENT\\Startnet.Bat\r\n" + autoexec);
  EXPECT_EQ(ReadC("CONFIG.SYS"), config + "\r\nLastDrive=Z\r\n");
  EXPECT_EQ(ReadC("AUTOEXEC.OLD"), autoexec);
  EXPECT_EQ(ReadC("CONFIG.OLD"), config);
}

TEST_F(ProfileInstall, LanManagerEditsProtocolIniAndAddsTheDevice) {
  // The section to be edited stands between two others, so the edit has to find where it ends, and
  // the neighbours must come through unchanged.
  const std::string ini =
      "[PROTMAN]\r\n  DRIVERNAME = PROTMAN$\r\n[NETBEUI_XIF]\r\n  DRIVERNAME = netbeui$\r\n"
      "[OLDCARD_NIF]\r\n  DRIVERNAME = OLD$\r\n";
  PutC("LANMAN.DOS/PROTOCOL.INI", ini);
  PutC("CONFIG.SYS", "FILES=30\r\n");
  const RunResult r = Run(kOpenList + Repeat("Down", 5) + "Enter Enter Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(16, 16, 28), "Please Refer to MSLANMAN.TXT");
  EXPECT_EQ(ReadC("LANMAN.DOS/PROTOCOL.BAK"), ini);
  // BINDINGS goes in when the next section header is reached, with a blank line before and after
  // it. Only [NETBEUI_XIF] gets one; the adapter's own section comes after all the old text.
  EXPECT_EQ(ReadC("LANMAN.DOS/PROTOCOL.INI"),
            "[PROTMAN]\r\n  DRIVERNAME = PROTMAN$\r\n[NETBEUI_XIF]\r\n  DRIVERNAME = netbeui$\r\n"
            "\r\n  BINDINGS = ORVEX_NIF\r\n\r\n"
            "[OLDCARD_NIF]\r\n  DRIVERNAME = OLD$\r\n"
            "\r\n\r\nprotocol.ini section for the PCI-Lan Adapter\r\n[ORVEX_NIF]\r\n"
            "   DRIVERNAME = ORVEX$");
  EXPECT_EQ(ReadC("CONFIG.SYS"),
            "FILES=30\r\n\r\nDevice=C:\\LANMAN.DOS\\drivers\\Ethernet\\ORVEX\\ORVEX.DOS\r\n");
  // The tree below MSLANMAN.DOS keeps its subdirectories, so the driver lies exactly where the
  // Device line points.
  EXPECT_EQ(ReadC("LANMAN.DOS/DRIVERS/ETHERNET/ORVEX/ORVEX.DOS"),
            ReadA("MSLANMAN.DOS/DRIVERS/ETHERNET/ORVEX/ORVEX.DOS"));
  EXPECT_EQ(ReadC("LANMAN.DOS/MSLANMAN.TXT"), ReadA("TXT/MS/MSLANMAN.TXT"));
}

TEST_F(ProfileInstall, LanManagerNeedsAnExistingDirectory) {
  // C:\LANMAN.DOS is not made here. The warning comes after the prompt has been answered and
  // before any file work, so C: stays untouched. Enter then dismisses it and Esc leaves the list.
  const RunResult r = Run(kOpenList + Repeat("Down", 5) + "Enter Enter Enter snap:warn Enter Esc" + kQuit);
  const ScreenDump& s = r.Screen("warn");
  EXPECT_EQ(s.Text(13, 26, 25), "Cannot locate Directory !");
  EXPECT_EQ(s.Text(10, 35, 7), "Warning");
  EXPECT_EQ(s.Text(15, 26, 28), "Press any Key to Continue...");
  EXPECT_TRUE(AttrsAre(s, 15, 26, 28, 0x0E));
  EXPECT_TRUE(AttrsAre(s, 13, 26, 25, 0x1C));
  // A short message gets the narrowest box: 32 columns from column 24.
  EXPECT_EQ(s.Char(10, 24), 0xC9);
  EXPECT_EQ(s.Char(10, 55), 0xBB);
  EXPECT_EQ(s.Char(12, 24), 0xCC);
  EXPECT_EQ(s.Char(12, 55), 0xB9);
  EXPECT_EQ(s.Char(16, 24), 0xC8);
  EXPECT_EQ(s.Char(16, 55), 0xBC);
  EXPECT_TRUE(AttrsAre(s, 16, 24, 32, 0x1C));
  EXPECT_TRUE(AttrsAre(s, 14, 25, 30, 0x12));
  EXPECT_TRUE(NothingWrittenOnC());
}

// The directory check must not move the current directory the driver
// disk's own paths count from, even for a target on the disk's drive.
TEST_F(ProfileInstall, ARelativeLanManagerTargetKeepsTheDiskPathsWorking) {
  PutA("LANMAN/PROTOCOL.INI", "[NETBEUI_XIF]\r\n");
  // Thirteen Dels empty the field, one for each character of C:\LANMAN.DOS, as the cursor starts
  // on the first. Tab then answers no to the CONFIG.SYS change.
  const RunResult r = Run(kOpenList + Repeat("Down", 5) + "Enter " + Repeat("Del", 13) +
                          "\"LANMAN\" Enter Tab snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  // The sources are named relative to the current directory. Had the check left the program inside
  // LANMAN, these copies would not have found them.
  EXPECT_EQ(ReadA("LANMAN/DRIVERS/ETHERNET/ORVEX/ORVEX.DOS"),
            ReadA("MSLANMAN.DOS/DRIVERS/ETHERNET/ORVEX/ORVEX.DOS"));
  EXPECT_EQ(ReadA("LANMAN/MSLANMAN.TXT"), ReadA("TXT/MS/MSLANMAN.TXT"));
  EXPECT_EQ(ReadA("LANMAN/PROTOCOL.BAK"), "[NETBEUI_XIF]\r\n");
  EXPECT_TRUE(NothingWrittenOnC()) << "config.sys was answered no";
}

TEST_F(ProfileInstall, ATargetIsCutAtItsFirstBlank) {
  const RunResult r =
      Run(kOpenList + "Down Down Enter " + Repeat("Del", 9) + "\"C:\\MY DIR\" snap:typed Enter snap:done" + kLeave);
  // The field still shows the blank and what follows it; the cut happens only when the target is
  // used, and the files go to C:\MY.
  EXPECT_EQ(r.Screen("typed").Text(13, 35, 30), "C:\\MY DIR" + std::string(21, ' '));
  EXPECT_EQ(r.Screen("done").Text(16, 16, 25), "Please Refer to NW311.TXT");
  EXPECT_EQ(ReadC("MY/MALTUR.LAN"), ReadA("NWSERVER/311/MALTUR.LAN"));
  EXPECT_EQ(ReadC("MY/NW311.TXT"), ReadA("TXT/NETWARE/NW311.TXT"));
  EXPECT_FALSE(ExistsC("MY DIR"));
}

// The 26 letters and 1234 fill the 30 columns; the 5 then overwrites the 4, which gives 1235 at
// the end.
TEST_F(ProfileInstall, AThirtyFirstCharacterReplacesTheThirtieth) {
  const RunResult r = Run(kOpenList + "Down Down Enter " + Repeat("Del", 9) +
                          "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345\" snap:typed Esc Esc" + kQuit);
  EXPECT_EQ(r.Screen("typed").Text(13, 35, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1235");
  EXPECT_TRUE(NothingWrittenOnC()) << "Esc in the field does nothing";
}

TEST_F(ProfileInstall, EscAtAChangePromptDoesNothing) {
  PutC("AUTOEXEC.BAT", "REM MINE\r\n");
  const RunResult r = Run(kOpenList + "Enter Enter Esc Esc" + kQuit);
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  // The target had already been accepted, yet its directory does not exist: the prompts are all
  // answered before anything is written.
  EXPECT_FALSE(ExistsC("NWCLIENT"));
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "REM MINE\r\n");
}

// The typed x appears as X and the same prompt stays open. Answering no skips only the
// AUTOEXEC.BAT change; STARTNET.BAT is still written.
TEST_F(ProfileInstall, OtherLettersAreEchoedAndAskedAgainTabAnswersNo) {
  PutC("AUTOEXEC.BAT", "REM MINE\r\n");
  const RunResult r = Run(kOpenList + "Enter Enter \"x\" snap:x Tab snap:done" + kLeave);
  const ScreenDump& x = r.Screen("x");
  EXPECT_EQ(x.Text(15, 16, 33), "AutoModify AutoExec.Bat ? (y/n) X");
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "REM MINE\r\n");
  EXPECT_FALSE(ExistsC("AUTOEXEC.OLD"));
  EXPECT_TRUE(ExistsC("NWCLIENT/STARTNET.BAT"));
}

TEST_F(ProfileInstall, LanTastic6CopiesTheSingleNdisFile) {
  // End reaches the last of the 18 entries. This profile has no change prompt, so the second Enter
  // leads straight to the completion box.
  const RunResult r = Run(kOpenList + "End Enter Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(16, 16, 28), "Please Refer to LANTAS60.TXT");
  // The file comes from a nested directory of the disk but lands directly in the target, without
  // the DRIVERS tree around it.
  EXPECT_EQ(ReadC("PCINET/NDIS2.DOS"), ReadA("MSLANMAN.DOS/DRIVERS/ETHERNET/NDIS2/NDIS2.DOS"));
  EXPECT_FALSE(ExistsC("PCINET/DRIVERS"));
}

// A target that climbs with ".." stays on drive C.
TEST_F(ProfileInstall, ATargetCannotLeaveItsDrive) {
  const RunResult r = Run(kOpenList + "Down Down Enter " + Repeat("Del", 9) +
                          "\"C:\\..\\..\\OUT\" Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_TRUE(ExistsC("OUT/MALTUR.LAN"));
  // C:\..\..\OUT has to resolve to C:\OUT. Followed on the host, one step up from the drive folder
  // would give OUT in the work directory and two steps OUT beside it, so both places are checked.
  EXPECT_FALSE(fs::exists(work + "/OUT"));
  EXPECT_FALSE(fs::exists(fs::path(work).parent_path() / "OUT"));
}

// The disk's own source directory typed as the target: the driver file is
// not emptied by being copied onto itself.
TEST_F(ProfileInstall, ATargetThatIsTheSourceKeepsTheDriverFiles) {
  const std::string driver = ReadA("NWSERVER/311/MALTUR.LAN");
  const RunResult r = Run(kOpenList + "Down Down Enter " + Repeat("Del", 9) +
                          "\"A:\\NWSERVER\\311\" Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  // If the disk's driver were empty to begin with, the comparison below would hold even after the
  // file had been emptied.
  EXPECT_FALSE(driver.empty());
  EXPECT_EQ(ReadA("NWSERVER/311/MALTUR.LAN"), driver);
  // The text file comes from another directory, so it is really copied. This shows that the
  // installation went on past the driver it left alone.
  EXPECT_EQ(ReadA("NWSERVER/311/NW311.TXT"), ReadA("TXT/NETWARE/NW311.TXT"));
}

TEST_F(ProfileInstall, AnAutoexecThatCannotBeBackedUpIsKept) {
  PutC("AUTOEXEC.BAT", "REM MINE\r\n");
  fs::create_directories(work + "/C/AUTOEXEC.OLD");
  // The first Enter after the snapshot dismisses the warning. The installation then continues to
  // its completion box instead of breaking off.
  const RunResult r = Run(kOpenList + "Enter Enter Enter snap:warn Enter snap:done" + kLeave);
  EXPECT_EQ(r.Screen("warn").Text(13, 26, 28), "AUTOEXEC.BAT Not Backed Up !");
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC("AUTOEXEC.BAT"), "REM MINE\r\n");
}

// A target typed with a closing backslash (or the root itself) is named in
// the start-up files exactly where the files went, with no doubled
// backslash that DOS would not find.
struct BackslashTarget {
  std::string name;
  std::string keys;      // from the profile list to the completion box
  std::string file;      // on C:
  // The complete text: neither start-up file exists beforehand, so the added line is all there is.
  std::string contents;
  std::string installed; // a file the installation put in the target
};

void PrintTo(const BackslashTarget& target, std::ostream* out) { *out << target.name; }

class TargetEndingInBackslash : public ProfileInstall,
                                public ::testing::WithParamInterface<BackslashTarget> {};

TEST_P(TargetEndingInBackslash, IsNamedWithoutADoubledBackslash) {
  const BackslashTarget& c = GetParam();
  // Only the LAN Manager case needs this directory; for the other it is harmless.
  fs::create_directories(work + "/C/LANMAN.DOS");
  const RunResult r = Run(kOpenList + c.keys + " snap:done" + kLeave);
  EXPECT_EQ(r.Screen("done").Text(15, 16, 35), "Installation Procedures Completed !");
  EXPECT_EQ(ReadC(c.file), c.contents);
  EXPECT_TRUE(ExistsC(c.installed));
}

// In the first case three Rights step over "C:\" and eight Dels remove NWCLIENT, which leaves the
// root as the target; the call must read C:\Startnet.Bat. In the second, thirteen Rights reach the
// end of C:\LANMAN.DOS, where a closing backslash is typed. The last Enter in both accepts the Y
// at the change prompt.
INSTANTIATE_TEST_SUITE_P(
    Targets, TargetEndingInBackslash,
    ::testing::Values(
        BackslashTarget{"NetxClientInTheRoot", "Enter Right Right Right " + Repeat("Del", 8) + "Enter Enter",
                        "AUTOEXEC.BAT", "Call C:\\Startnet.Bat\r\n", "STARTNET.BAT"},
        BackslashTarget{"LanManagerWithAClosingBackslash",
                        Repeat("Down", 5) + "Enter " + Repeat("Right", 13) + "\"\\\\\" Enter Enter",
                        "CONFIG.SYS", "Device=C:\\LANMAN.DOS\\drivers\\Ethernet\\ORVEX\\ORVEX.DOS\r\n",
                        "LANMAN.DOS/DRIVERS/ETHERNET/ORVEX/ORVEX.DOS"}),
    [](const ::testing::TestParamInfo<BackslashTarget>& param) { return param.param.name; });

struct ListFault {
  std::string name;
  // False leaves the disk without INSTALL.DOC; true with 0 lines makes an empty file, which has a
  // warning of its own.
  bool present;
  int lines;
  std::string keys;     // after the list has been asked for
  std::string warning;
  std::string after;    // from the warning back to the Main Topics box
};

void PrintTo(const ListFault& fault, std::ostream* out) { *out << fault.name; }

class BrokenProfileList : public ParvosetRun, public ::testing::WithParamInterface<ListFault> {};

TEST_P(BrokenProfileList, IsReportedByName) {
  const ListFault& c = GetParam();
  // The disk copy comes with a complete list, so it is removed first and written again only for
  // the cases that want one.
  fs::remove(work + "/A/INSTALL.DOC");
  if (c.present) {
    std::string doc;
    for (int i = 0; i < c.lines; ++i) doc += "Profile line " + std::to_string(i) + "\r\n";
    PutA("INSTALL.DOC", doc);
  }
  // The Enter after the snapshot dismisses the warning. The keys in "after" are needed only where
  // the list is still open behind it; an absent or empty list goes straight back to Main Topics.
  const RunResult r = Run(kOpenList + c.keys + "snap:warn Enter " + c.after + "snap:main" + kQuit);
  const ScreenDump& s = r.Screen("warn");
  EXPECT_EQ(s.Text(10, 35, 7), "Warning");
  EXPECT_EQ(s.Text(13, 26, static_cast<int>(c.warning.size())), c.warning);
  EXPECT_EQ(r.Screen("main").Text(7, 29, 13), "Main   Topics");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  EXPECT_TRUE(NothingWrittenOnC());
}

// Nineteen lines are one more than the 18 profiles, so End and Enter choose entry 18, counted from
// 0, which has a text but no profile. The list itself loads, and the fault is reported only on
// Enter; Esc then closes the list.
INSTANTIATE_TEST_SUITE_P(
    Lists, BrokenProfileList,
    ::testing::Values(ListFault{"Missing", false, 0, "", "Cannot Open INSTALL.DOC !", ""},
                      ListFault{"Empty", true, 0, "", "INSTALL.DOC is Empty !", ""},
                      ListFault{"LineBeyondTheTable", true, 19, "End Enter ",
                                "No Profile for this Entry !", "Esc "}),
    [](const ::testing::TestParamInfo<ListFault>& param) { return param.param.name; });

}  // namespace
}  // namespace parvoset_test
