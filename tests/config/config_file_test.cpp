// Save Configuration to File and Load Configuration from File, as a user
// sees them: the file-name windows and their editor, the confirmation
// windows, the wrong-file warnings, the 24-byte file on drive C, and the
// configuration word that a load puts into the EEPROM.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/config/config_runs.h"

namespace config_tests {
namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunResult;
using testing_support::ScreenDump;
using testing_support::WriteFile;

// Searches the whole row, for window titles whose starting column does not matter to the test.
// Text at a fixed place is compared with Text() instead, which also catches a shift by one column.
bool HasText(const ScreenDump& screen, int row, const std::string& text) {
  return screen.Row(row).find(text) != std::string::npos;
}

// The count must not be negative, since the cast would turn it into a huge length.
std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

// A work folder holding the given files (name, contents) for drive C.
std::string WorkFolderWith(const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string folder = MakeTempDir("drive_c");
  for (const auto& [name, contents] : files) WriteFile(folder + "/" + name, contents);
  return folder;
}

TEST(SaveConfiguration, WritesTheSignatureAndTheWordLowByteFirst) {
  // 10 BASE 2, full duplex off, 16 KB boot ROM.
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x00C2}),
      Choose(kSaveItem) + Type("\\SAVED.CFG") + "Enter snap:confirm Space snap:done Esc");
  const std::string path = FindDosFile(run.workDir, "SAVED.CFG");
  ASSERT_FALSE(path.empty());
  const std::string bytes = ReadFile(path);
  // The explicit length keeps the high byte: the signature takes 22 characters and the word two,
  // C2 then 00. Without it the string would end before the zero byte and be 23 long.
  EXPECT_EQ(bytes, std::string("LanCard Parvolin File-\xC2\x00", 24));

  const ScreenDump& confirm = run.Screen("confirm");
  EXPECT_TRUE(HasText(confirm, 5, " Current Configuration "));
  EXPECT_EQ(confirm.Text(6, 10, 31), "Medium Type: ..................");
  // The value is compared over its full 28 cells, nine for the name and 19 blanks, so leftovers
  // from a longer value would show up.
  EXPECT_EQ(confirm.Text(6, 42, 28), "10 BASE 2" + Blanks(19));
  EXPECT_EQ(confirm.Text(7, 42, 8), "Disabled");
  EXPECT_EQ(confirm.Text(8, 42, 14), "16 Kilo-Bytes ");
  EXPECT_EQ(confirm.Text(10, 10, 60), "Please press  SPACE BAR  to confirm saving the configuration");
  EXPECT_EQ(confirm.Text(11, 10, 49), "to file. To cancel the save operation, press ESC.");
  EXPECT_EQ(confirm.Attr(10, 10), 0x3F);
  EXPECT_EQ(confirm.Attr(5, 8), 0x3B);
  EXPECT_EQ(confirm.Text(22, 7, 23), "Confirm saving to file.");
  EXPECT_EQ(confirm.Attr(22, 7), 0x2F);
  EXPECT_EQ(confirm.Text(24, 21, 12), "Cancel = ESC");
  EXPECT_EQ(confirm.Text(24, 40, 18), "Accept = Space Bar");

  // Both windows are gone and the main menu is back on Save.
  const ScreenDump& done = run.Screen("done");
  EXPECT_FALSE(HasText(done, 5, "Current Configuration"));
  EXPECT_FALSE(HasText(done, 7, "Save Configuration To File"));
  // Column 8 marks the main menu's legend. The file-name editor shows the same words from column
  // 9, so this fails if the editor is still open.
  EXPECT_EQ(done.Text(24, 8, 9), "Help = F1");
  EXPECT_EQ(run.exitStatus, 0);
}

// The old file is longer than the 24 bytes of a save. Comparing the whole file therefore also
// catches a save that overwrites the beginning but leaves the old tail behind.
TEST(SaveConfiguration, ReplacesAnExistingFileWithoutAsking) {
  const std::string work = WorkFolderWith({{"OLD.CFG", std::string(100, 'x')}});
  const RunResult run = RunParvolin(OneBoard({0x300, 10, 0x4081}),
                                    SaveAs("OLD.CFG", kViewItem) + "Esc", {work});
  EXPECT_EQ(ReadFile(FindDosFile(work, "OLD.CFG")), ConfigFileBytes(0x4081));
}

TEST(SaveConfiguration, FileNameWindowAndEditorLegend) {
  const RunResult run = RunParvolin(OneBoard(), Choose(kSaveItem) + "snap:name Esc Esc");
  const ScreenDump& name = run.Screen("name");
  EXPECT_TRUE(HasText(name, 7, " Save Configuration To File"));
  EXPECT_EQ(name.Text(9, 11, 25), "Enter File Name To Save :");
  // The root directory shows as the drive and its colon only.
  EXPECT_EQ(name.Text(10, 15, 50), "C:" + Blanks(48));
  EXPECT_EQ(name.Attr(10, 15), 0x70);
  // The field is 50 cells wide, columns 15 to 64. The next check, on column 65, finds the window's
  // own attribute again.
  EXPECT_EQ(name.Attr(10, 64), 0x70);
  EXPECT_EQ(name.Attr(10, 65), 0x3F);
  EXPECT_EQ(name.Text(22, 7, 43), "Input the filename of the file to be saved.");
  EXPECT_EQ(name.Text(24, 9, 9), "Help = F1");
  EXPECT_EQ(name.Text(24, 23, 12), "Edit = <- ->");
  EXPECT_EQ(name.Text(24, 40, 13), "Accept = <\xC4\xC4\xD9");
  EXPECT_EQ(name.Text(24, 59, 12), "Cancel = ESC");
}

TEST(LoadConfiguration, FileNameWindowFromTheCurrentDirectory) {
  const std::string work = MakeTempDir("netcfg");
  std::filesystem::create_directory(work + "/NETCFG");
  // The backslash is escaped twice, once for C++ and once for JSON, so the program sees C:\NETCFG.
  // The folder has to exist on the host as well, because the work folder serves as drive C. After
  // the warning the menu still stands on Load, so a bare Enter opens the name window again.
  const RunResult run = RunParvolin(MachineJson({BoardSetup{}}, "C:\\\\NETCFG"),
                                    Choose(kLoadItem) + "snap:name Enter snap:warning Space "
                                                        "snap:done Enter " + Type("\\X.CFG") +
                                        "snap:typed Esc Esc",
                                    {work});
  const ScreenDump& name = run.Screen("name");
  EXPECT_TRUE(HasText(name, 7, " Load Configuration To File"));
  EXPECT_EQ(name.Text(9, 11, 25), "Enter File Name To Load :");
  EXPECT_EQ(name.Text(10, 15, 50), "C:\\NETCFG" + Blanks(41));
  EXPECT_EQ(name.Text(22, 6, 59), "Input the filename of the file contained the configuration.");

  // Enter at once names the directory, which is no configuration file.
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_TRUE(HasText(warning, 7, " Wrong LAN Board Config File Warning "));
  EXPECT_EQ(warning.Text(8, 13, 54), "The file you specified is not a legal LAN Board Config");
  EXPECT_EQ(warning.Text(9, 13, 55), "file !!! Load Config From File operation is cancelled !");
  EXPECT_EQ(warning.Attr(9, 13), 0x4F);
  EXPECT_EQ(warning.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(warning.Attr(24, 26), 0x4F);
  EXPECT_FALSE(HasText(run.Screen("done"), 7, "Load Configuration To File"));
  // The cursor stands right after the directory, and each entry starts from
  // the directory again.
  EXPECT_EQ(run.Screen("typed").Text(10, 15, 50), "C:\\NETCFG\\X.CFG" + Blanks(35));
}

// A directory that fits the 50-cell field is shown whole. One that does not fit is left out
// entirely rather than cut short, so the 52-character case expects 50 blanks.
TEST(LoadConfiguration, LongCurrentDirectoryShowsWhileItFitsTheField) {
  struct Case {
    std::string directory;  // below C:\, host folders with the same names
    std::string field;      // the field's first characters
  };
  const std::string fits = "ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\YZ";  // 32 characters with the drive
  const std::string tooLong = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFF";  // 52 with the drive
  for (const Case& c : {Case{fits, "C:\\" + fits}, Case{tooLong, ""}}) {
    const std::string work = MakeTempDir("long_dir");
    // The host needs the same nested folders, with its own separator in place of the DOS
    // backslash.
    std::string hostPath = c.directory;
    for (char& ch : hostPath) {
      if (ch == '\\') ch = '/';
    }
    std::filesystem::create_directories(work + "/" + hostPath);
    // This text goes into JSON, so each backslash of the path is doubled: C:\AB is passed on as
    // C:\\AB.
    std::string cwd = "C:\\\\";
    for (const char ch : c.directory) cwd += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    const RunResult run = RunParvolin(MachineJson({BoardSetup{}}, cwd),
                                      Choose(kLoadItem) + "snap:name Esc Esc", {work});
    EXPECT_EQ(run.Screen("name").Text(10, 15, 50),
              c.field + Blanks(50 - static_cast<int>(c.field.size())))
        << c.directory;
  }
}

// Replaces the prepared "C:" with a whole name.
std::string TypeWholeName(const std::string& name) {
  // Two Backspaces clear the field only while it holds just "C:", which means the run must start
  // in the root directory. From C:\NETCFG they would leave part of the directory in front of the
  // name.
  return "Backspace Backspace " + Type(name);
}

struct WrongFileCase {
  // Also serves as the suffix of the generated test's name, so it must be unique and consist of
  // letters, digits or underscores.
  const char* name;
  std::string nameKeys;  // what the user types in the field
  bool createFile;       // C:\WRONG.CFG exists with `contents`
  std::string contents;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WrongFileCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const WrongFileCase& c, std::ostream* out) { *out << c.name; }

class WrongFile : public testing::TestWithParam<WrongFileCase> {};

// The board starts with 0x0003, the load is refused, and a save in the same run writes out the
// configuration then in use. Finding 0x0003 in SAVED.CFG shows that the refused file left nothing
// behind. The kLoadItem given to SaveAs is the item on which the menu stands after the warning.
TEST_P(WrongFile, IsRefusedAndNothingChanges) {
  const WrongFileCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> files;
  if (c.createFile) files.push_back({"WRONG.CFG", c.contents});
  const std::string work = WorkFolderWith(files);
  const RunResult run =
      RunParvolin(OneBoard({0x300, 10, 0x0003}),
                  Choose(kLoadItem) + c.nameKeys + " Enter snap:warning Space " +
                      SaveAs("SAVED.CFG", kLoadItem) + "Esc",
                  {work});
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_TRUE(HasText(warning, 7, " Wrong LAN Board Config File Warning "));
  EXPECT_EQ(warning.Text(9, 13, 55), "file !!! Load Config From File operation is cancelled !");
  // The signature and length are judged before any confirmation, so a wrong file never gets as far
  // as showing its values.
  EXPECT_FALSE(HasText(warning, 5, "Current Configuration"));
  EXPECT_EQ(SavedWord(run), 0x0003);
  if (c.createFile) {
    EXPECT_EQ(ReadFile(FindDosFile(work, "WRONG.CFG")), c.contents);
  }
}

// The leading backslash completes the prepared "C:" to C:\WRONG.CFG, the file that the test
// creates.
const std::string kWrongName = Type("\\WRONG.CFG");

// The signature must match byte for byte, including letter case and the space that one case
// replaces with a line feed. The short files close in on the required 24 bytes: the signature
// alone has 22, and one byte of the word makes 23, which is still refused. Names that lead to no
// file get the same warning as bad contents.
INSTANTIATE_TEST_SUITE_P(
    Files, WrongFile,
    testing::Values(
        WrongFileCase{"FirstLetterCase", kWrongName, true, "lanCard Parvolin File-\xC0\x40"},
        WrongFileCase{"LineFeedInTheSignature", kWrongName, true,
                      "LanCard\nParvolin File-\xC0\x40"},
        WrongFileCase{"SignatureOnly", kWrongName, true, "LanCard Parvolin File-"},
        WrongFileCase{"OneByteOfTheWord", kWrongName, true, "LanCard Parvolin File-\xC0"},
        WrongFileCase{"EmptyFile", kWrongName, true, ""},
        WrongFileCase{"ShortSignature", kWrongName, true, "LanCard Parvolin"},
        WrongFileCase{"NoSuchFile", Type("\\MISSING.CFG"), false, ""},
        WrongFileCase{"NoSuchDrive", TypeWholeName("Q:\\WRONG.CFG"), false, ""},
        WrongFileCase{"NoSuchDirectory", Type("\\NO\\WRONG.CFG"), false, ""},
        WrongFileCase{"BlankName", "Backspace Backspace", false, ""}),
    [](const testing::TestParamInfo<WrongFileCase>& param) { return param.param.name; });

TEST(LoadConfiguration, ConfirmedLoadWritesTheEepromAndShowsOnTheView) {
  // Extra bytes after the 24 are ignored.
  const std::string work =
      WorkFolderWith({{"GOOD.CFG", ConfigFileBytes(0x4081) + std::string("tail\nmore")}});
  // The view is opened before the save, so one run shows the loaded word on the screen and then in
  // SAVED.CFG. Starting from 0x0000 makes sure that 0x4081 can only have come from the file.
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x0000}),
      Choose(kLoadItem) + Type("\\GOOD.CFG") + "Enter snap:confirm Space snap:done " +
          Choose(kViewItem, kLoadItem) + "snap:view Space " + SaveAs("SAVED.CFG", kViewItem) +
          "Esc",
      {work});
  const ScreenDump& confirm = run.Screen("confirm");
  EXPECT_TRUE(HasText(confirm, 5, " Current Configuration "));
  EXPECT_EQ(confirm.Text(6, 42, 28), "10 BASE 5" + Blanks(19));
  EXPECT_EQ(confirm.Text(7, 42, 8), "Enabled ");
  EXPECT_EQ(confirm.Text(8, 42, 14), "8 Kilo-Bytes  ");
  EXPECT_EQ(confirm.Text(10, 10, 60), "This  is the  configuration contained in the file specified.");
  EXPECT_EQ(confirm.Text(12, 10, 52), "your LAN board press SPACE BAR, otherwise press ESC.");
  EXPECT_EQ(confirm.Text(22, 7, 34), "Confirm loading the configuration.");
  EXPECT_EQ(confirm.Text(24, 21, 12), "Cancel = ESC");

  // The view has the values in other rows than the confirmation: the medium in row 7 instead of 6,
  // the Enabled field in 8 instead of 7, and the boot ROM size in 11 instead of 8.
  const ScreenDump& view = run.Screen("view");
  EXPECT_EQ(view.Text(7, 42, 9), "10 BASE 5");
  EXPECT_EQ(view.Text(8, 42, 8), "Enabled ");
  EXPECT_EQ(view.Text(11, 42, 12), "8 Kilo-Bytes");
  EXPECT_EQ(SavedWord(run), 0x4081);
  EXPECT_EQ(ReadFile(FindDosFile(work, "GOOD.CFG")),
            ConfigFileBytes(0x4081) + std::string("tail\nmore"));
}

TEST(LoadConfiguration, EepromTakesTheWholeWordTheRecordOnlyTheMergedBits) {
  // Bit 12 of the loaded word reaches the EEPROM; currentConfig keeps its own
  // bit 12 (clear) until the image is read again in the next run.
  const std::string work = WorkFolderWith({{"BIT12.CFG", ConfigFileBytes(0x10C1)}});
  // Passing the same state folder to both runs carries the EEPROM from one to the next. The
  // machine description still says 0x0000 in the second run, but the stored image takes
  // precedence.
  const std::string state = MakeTempDir("state");
  const std::string machine = OneBoard({0x300, 10, 0x0000});
  const RunResult first = RunParvolin(
      machine, Choose(kLoadItem) + Type("\\BIT12.CFG") + "Enter Space " +
                   SaveAs("FIRST.CFG", kLoadItem) + "Esc",
      {work, state});
  // 0x10C1 without bit 12 (0x1000) is 0x00C1, the word in the program's record. The second run
  // loads no file, so its save shows what the EEPROM received: all of 0x10C1.
  EXPECT_EQ(SavedWord(first, "FIRST.CFG"), 0x00C1);
  const RunResult second = RunParvolin(machine, SaveAs("SECOND.CFG", kViewItem) + "Esc",
                                       {work, state});
  EXPECT_EQ(SavedWord(second, "SECOND.CFG"), 0x10C1);
}

TEST(LoadConfiguration, BoardThatKeepsNothingGetsTheBadEepromWarning) {
  const std::string work = WorkFolderWith({{"GOOD.CFG", ConfigFileBytes(0x4081)}});
  BoardSetup board{0x300, 10, 0x00C2};
  // The board ignores EEPROM writes, so the word read back after the confirmed load is still
  // 0x00C2 and not 0x4081.
  board.eepromFault = "no_write";
  const RunResult run = RunParvolin(
      OneBoard(board),
      Choose(kLoadItem) + Type("\\GOOD.CFG") + "Enter Space snap:bad Space " +
          Choose(kViewItem, kLoadItem) + "snap:view Space Esc",
      {work});
  const ScreenDump& bad = run.Screen("bad");
  EXPECT_EQ(bad.Text(8, 13, 57), "Parvolin has detected that either there is no EEPROM(9346");
  // The warning opens on top of the confirmation, which is still on the screen at this point.
  EXPECT_TRUE(HasText(bad, 5, " Current Configuration "));
  // The view shows what the board really holds, not the file's values.
  const ScreenDump& view = run.Screen("view");
  EXPECT_EQ(view.Text(7, 42, 9), "10 BASE 2");
  EXPECT_EQ(view.Text(8, 42, 8), "Disabled");
  EXPECT_EQ(view.Text(11, 42, 13), "16 Kilo-Bytes");
}

// The file's 0x00C3 differs from the board's 0x0001, so the later save tells whether the cancelled
// load changed the configuration in use.
TEST(LoadConfiguration, EscInTheConfirmationLeavesTheEepromAlone) {
  const std::string work = WorkFolderWith({{"GOOD.CFG", ConfigFileBytes(0x00C3)}});
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x0001}),
      Choose(kLoadItem) + Type("\\GOOD.CFG") + "Enter Esc snap:done " +
          SaveAs("SAVED.CFG", kLoadItem) + "Esc",
      {work});
  EXPECT_FALSE(HasText(run.Screen("done"), 5, "Current Configuration"));
  EXPECT_EQ(SavedWord(run), 0x0001);
  EXPECT_EQ(ReadFile(FindDosFile(work, "GOOD.CFG")), ConfigFileBytes(0x00C3));
}

// Cancelling is tried at both stops, in the editor and in the confirmation, with a name that
// exists and one that does not. A save that opened its file before the final Space would empty
// OLD.CFG or leave an empty NEW.CFG behind.
TEST(SaveConfiguration, EscLeavesEveryFileUntouched) {
  struct Case {
    const char* name;
    const char* keys;  // after the name: Esc in the editor or in the confirmation
  };
  for (const Case c : {Case{"OLD.CFG", "Esc"}, Case{"OLD.CFG", "Enter Esc"},
                       Case{"NEW.CFG", "Esc"}, Case{"NEW.CFG", "Enter Esc"}}) {
    const std::string work = WorkFolderWith({{"OLD.CFG", "keep me"}});
    const RunResult run = RunParvolin(
        OneBoard(), Choose(kSaveItem) + Type(std::string("\\") + c.name) + c.keys + " snap:done Esc",
        {work});
    EXPECT_EQ(ReadFile(FindDosFile(work, "OLD.CFG")), "keep me") << c.keys;
    EXPECT_FALSE(DosFileExists(work, "NEW.CFG")) << c.keys;
    EXPECT_EQ(run.Screen("done").Text(24, 8, 9), "Help = F1") << c.keys;
  }
}

// The names fail in different ways: a missing drive, an existing directory, a missing path and a
// trailing backslash. The name is not tried until the save is confirmed, so the first Space
// accepts the confirmation and the second closes the warning.
TEST(SaveConfiguration, NameThatCannotBeCreatedGetsTheSaveWarning) {
  for (const char* name : {"Q:\\X.CFG", "C:\\NETCFG", "C:\\NO\\SUCH\\DIR.CFG", "C:\\X.CFG\\"}) {
    const std::string work = MakeTempDir("save_wrong");
    // Made anew for each name, because "C:\NETCFG" has to name a real directory, and one that is
    // still there after the failed save.
    std::filesystem::create_directory(work + "/NETCFG");
    const RunResult run = RunParvolin(
        OneBoard(), Choose(kSaveItem) + TypeWholeName(name) + "Enter Space snap:warning Space Esc",
        {work});
    const ScreenDump& warning = run.Screen("warning");
    EXPECT_TRUE(HasText(warning, 7, " Wrong LAN Board Config File Warning ")) << name;
    EXPECT_EQ(warning.Text(9, 13, 55),
              "file !!! Save Config From File operation is cancelled !")
        << name;
    EXPECT_TRUE(std::filesystem::is_directory(work + "/NETCFG")) << name;
    EXPECT_EQ(run.exitStatus, 0) << name;
  }
}

TEST(SaveConfiguration, ReadOnlyFileIsNotReplaced) {
  const std::string work = WorkFolderWith({{"LOCKED.CFG", "keep me"}});
  // By default this replaces the whole mode instead of adding to it, so the write permission is
  // gone when the save tries to open the file.
  std::filesystem::permissions(work + "/LOCKED.CFG", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read);
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kSaveItem) + Type("\\LOCKED.CFG") + "Enter Space snap:warning Space Esc",
      {work});
  EXPECT_TRUE(HasText(run.Screen("warning"), 7, " Wrong LAN Board Config File Warning "));
  EXPECT_EQ(ReadFile(work + "/LOCKED.CFG"), "keep me");
}

// Typing overwrites, while Backspace and Del close the gap. After Backspace the field holds
// C:\XYZ.CF with the cursor at its end. Five Lefts put it on Y, Del removes Y, and Q replaces Z.
// Three Rights return to the end, where G completes C:\XQ.CFG. The characters - _ * , and the keys
// Tab, Home, End and Ins leave the field as it is.
TEST(FileNameEditor, OverwriteBackspaceDeleteAndArrows) {
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x0042}),
      Choose(kSaveItem) + Type("\\XYZ.CFG") + "snap:typed Backspace snap:back " +
          "Left Left Left Left Left Del snap:deleted " + Type("Q") + "snap:over " +
          "Right Right Right " + Type("G-_*,") + "Tab Home End Ins snap:done Enter Space Esc");
  EXPECT_EQ(run.Screen("typed").Text(10, 15, 12), "C:\\XYZ.CFG  ");
  EXPECT_EQ(run.Screen("back").Text(10, 15, 12), "C:\\XYZ.CF   ");
  EXPECT_EQ(run.Screen("deleted").Text(10, 15, 12), "C:\\XZ.CF    ");
  EXPECT_EQ(run.Screen("over").Text(10, 15, 12), "C:\\XQ.CF    ");
  const ScreenDump& done = run.Screen("done");
  EXPECT_EQ(done.Text(10, 15, 50), "C:\\XQ.CFG" + Blanks(41));
  for (int column = 15; column < 65; ++column) EXPECT_EQ(done.Attr(10, column), 0x70) << column;
  // The file appears under the edited name, so what the field shows is also what the save uses.
  EXPECT_EQ(ReadFile(FindDosFile(run.workDir, "XQ.CFG")), ConfigFileBytes(0x0042));
}

// B finds no cell left and rings, while Right at the end stays silent. Left and Del then free the
// last cell, C fills it, and D rings again. The result is "C:", the first 47 characters of the
// fill and C, once more 50 in all.
TEST(FileNameEditor, BellPastTheEndOfTheField) {
  // 48 characters after "C:" fill the field; the cursor then stands past it.
  const std::string fill = "\\" + std::string(47, 'A');
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kSaveItem) + Type(fill) + "snap:full " + Type("B") + "Right snap:bell " +
                      "Left Del " + Type("CD") + "snap:edited Esc Esc");
  const ScreenDump& full = run.Screen("full");
  EXPECT_EQ(full.Text(10, 15, 50), "C:" + fill);
  // Neither the refused letter nor the Right key may change a single cell.
  EXPECT_EQ(run.Screen("bell").rows, full.rows);
  EXPECT_EQ(run.standardOutput, "\a\a");  // B, and D past the end again
  EXPECT_EQ(run.Screen("edited").Text(10, 15, 50), "C:" + std::string(fill, 0, 47) + "C");
}

// Some text is typed first so that a field reset by the help window would be noticed. Enter comes
// before Space because the bar waits for Space alone. If Enter closed the help, Space would go to
// the editor instead.
TEST(FileNameEditor, HelpOverTheContinueBarKeepsTheField) {
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kLoadItem) + Type("\\AB") + "snap:before F1 snap:help Enter Space "
                                                     "snap:after Esc Esc");
  const ScreenDump& help = run.Screen("help");
  EXPECT_TRUE(HasText(help, 5, " Help for Load Configuration from File "));
  EXPECT_EQ(help.Text(6, 13, 56), "LOAD CONFIGURATION FROM FILE lets you load a LAN board's");
  EXPECT_EQ(help.Attr(6, 13), 0x2F);
  EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(help.Attr(24, 26), 0x70);
  EXPECT_EQ(run.Screen("after").rows, run.Screen("before").rows);
  // Colours are compared as well as text, since a window can restore the characters under it and
  // still leave its own attributes.
  EXPECT_EQ(run.Screen("after").attrs, run.Screen("before").attrs);
}

TEST(SaveConfiguration, HelpWindowText) {
  // Of the three Escs the first closes the help, the second the file-name window and the third
  // leaves the program.
  const RunResult run = RunParvolin(OneBoard(), Choose(kSaveItem) + "F1 snap:help Esc Esc Esc");
  const ScreenDump& help = run.Screen("help");
  EXPECT_TRUE(HasText(help, 5, " Help for Save Configuration to File "));
  EXPECT_EQ(help.Text(9, 12, 57), "When you are identically configuring several  LAN boards,");
  EXPECT_EQ(help.Text(11, 12, 23), "configure those boards.");
}

// With two boards the program starts in a list, so every run needs an Enter to pick a board and
// one more Esc to leave. The main menu keeps its position from board to board: it still stands on
// Save when the second board is opened, which is why the Load choice counts from kSaveItem.
TEST(LoadConfiguration, SecondBoardOfTwoIsConfiguredLikeTheFirst) {
  const std::string machine =
      MachineJson({BoardSetup{0x300, 10, 0x00C2, "00:20:18:00:00:01"},
                   BoardSetup{0x320, 11, 0x0000, "00:20:18:00:00:02"}});
  const std::string work = MakeTempDir("two_boards");
  const std::string state = MakeTempDir("two_boards_state");
  // Board 1: save. Back in the list, board 2: load, then view.
  const RunResult first = RunParvolin(
      machine, "Enter " + SaveAs("FIRST.CFG", kViewItem) + "Esc Down Enter " +
                   Choose(kLoadItem, kSaveItem) + Type("\\FIRST.CFG") + "Enter Space " +
                   Choose(kViewItem, kLoadItem) + "snap:view Space Esc Esc",
      {work, state});
  EXPECT_EQ(SavedWord(first, "FIRST.CFG"), 0x00C2);
  const ScreenDump& view = first.Screen("view");
  EXPECT_EQ(view.Text(6, 42, 17), "00 20 18 00 00 02");
  EXPECT_EQ(view.Text(7, 42, 9), "10 BASE 2");
  EXPECT_EQ(view.Text(11, 42, 13), "16 Kilo-Bytes");
  // The load copies the configuration word only. The second board keeps its own I/O base, 320 H,
  // and its own address ending in 02.
  EXPECT_EQ(view.Text(9, 42, 5), "320 H");

  // After a restart the second board's EEPROM still holds the word.
  const RunResult second =
      RunParvolin(machine, "Down Enter " + Choose(kViewItem) + "snap:view Space Esc Esc",
                  {work, state});
  const ScreenDump& again = second.Screen("view");
  EXPECT_EQ(again.Text(6, 42, 17), "00 20 18 00 00 02");
  EXPECT_EQ(again.Text(7, 42, 9), "10 BASE 2");
  EXPECT_EQ(again.Text(11, 42, 13), "16 Kilo-Bytes");
  EXPECT_EQ(second.exitStatus, 0);
}

}  // namespace
}  // namespace config_tests
