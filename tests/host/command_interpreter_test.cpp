// The virtual command interpreter: which interpreters it answers to, what it
// runs, what it logs and what it says to anything else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/session/command_interpreter.h"
#include "tests/support/program_run.h"

namespace {

// Records what the interpreter asks of the host instead of starting anything. A child's program
// name and its arguments go into one flat list, in order, so a test can compare the whole call at
// once.
class FakeHost : public host::CommandHost {
 public:
  std::optional<int> RunChild(const std::string& program,
                              const std::vector<std::string>& arguments) override {
    children.push_back(program);
    for (const std::string& a : arguments) children.push_back(a);
    // A value other than 0 and 1, so a test can tell that the exit code it gets came from the
    // child.
    return 7;
  }
  void Edit(const std::string& hostPath) override { edited.push_back(hostPath); }
  std::vector<std::string> children;
  std::vector<std::string> edited;
};

class CommandInterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempDir("cmd");
    testing_support::WriteFile(folder_ + "/COMMAND.COM", "placeholder");
    testing_support::WriteFile(folder_ + "/TXT/GUIDE.TXT", "guide");
    machine_ = vpc::Machine::Create("{\"drives\": {\"C\": \"" + folder_ + "\"}}", "m.json",
                                    folder_, folder_);
    interpreter_ = std::make_unique<host::CommandInterpreter>(*machine_, host_);
    logPath_ = folder_ + "/commands.log";
    // Set after the interpreter is built, so the log tests rely on the variable being read when a
    // line runs and not in the constructor.
    setenv("PARVO_COMMANDS", logPath_.c_str(), 1);
  }
  // The environment belongs to the whole process, so the variable would otherwise carry over into
  // later tests.
  void TearDown() override { unsetenv("PARVO_COMMANDS"); }
  std::string Row(int row) const {
    std::string text;
    // A screen cell is two bytes, the character first, so row 5 starts at byte 800 and the
    // attribute bytes are skipped.
    for (int c = 0; c < 80; ++c) text += static_cast<char>(machine_->Screen()[(row * 80 + c) * 2]);
    return text;
  }

  std::string folder_;
  std::string logPath_;
  std::unique_ptr<vpc::Machine> machine_;
  FakeHost host_;
  // Declared after the machine and the host it is built with, so that it is destroyed before them.
  std::unique_ptr<host::CommandInterpreter> interpreter_;
};

TEST_F(CommandInterpreterTest, OnlyAnExistingCommandComStarts) {
  uint8_t code = 99;
  EXPECT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "Parvolin X", &code), platform::kDosOk);
  EXPECT_EQ(interpreter_->Execute("c:\\command.com", "Parvolin X", &code), platform::kDosOk);
  // The error tells the cases apart: here the folder is missing, GUIDE.TXT below exists but is not
  // a COMMAND.COM, and drive Q is not mapped.
  EXPECT_EQ(interpreter_->Execute("C:\\DOS\\COMMAND.COM", "Parvolin X", &code),
            platform::kDosPathNotFound);
  EXPECT_EQ(interpreter_->Execute("C:\\TXT\\GUIDE.TXT", "Parvolin X", &code),
            platform::kDosFileNotFound);
  EXPECT_EQ(interpreter_->Execute("Q:\\COMMAND.COM", "Parvolin X", &code),
            platform::kDosInvalidDrive);
  EXPECT_EQ(testing_support::ReadFile(logPath_), "Parvolin X\nParvolin X\n")
      << "only the lines that ran are logged";
}

TEST_F(CommandInterpreterTest, ParvolinRunsAsAChildWithItsArguments) {
  uint8_t code = 0;
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "PARVOLIN.EXE  x /t", &code), platform::kDosOk);
  // The program name arrives in lower case without its extension, and the two blanks before "x" do
  // not produce an empty argument.
  EXPECT_EQ(host_.children, (std::vector<std::string>{"parvolin", "x", "/t"}));
  EXPECT_EQ(code, 7);
}

TEST_F(CommandInterpreterTest, EditOpensTheHostFileInsideTheDrive) {
  uint8_t code = 0;
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "edit TXT\\guide.txt", &code), platform::kDosOk);
  // Climbing above the root of the drive stays at the root, so this names the same host file as
  // the line before. The host path carries the file's real upper-case name, while the log keeps
  // each line as it was typed.
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "edit ..\\..\\TXT\\GUIDE.TXT", &code),
            platform::kDosOk);
  EXPECT_EQ(host_.edited, (std::vector<std::string>{folder_ + "/TXT/GUIDE.TXT",
                                                    folder_ + "/TXT/GUIDE.TXT"}));
  EXPECT_EQ(testing_support::ReadFile(logPath_),
            "edit TXT\\guide.txt\nedit ..\\..\\TXT\\GUIDE.TXT\n");
}

TEST_F(CommandInterpreterTest, AnythingElseIsABadCommand) {
  // Puts the cursor at the start of row 5, which fixes where the message must appear; the cursor
  // then has to end up on row 6.
  machine_->Services().video->SetCursorPosition(0, 5, 0);
  uint8_t code = 0;
  // An unknown command is no DOS error, because the interpreter itself did start. The failure
  // shows only in the exit code, 1.
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "format c:", &code), platform::kDosOk);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Row(5).substr(0, 24), "Bad command or file name");
  EXPECT_EQ(machine_->Cursor().row, 6);
  EXPECT_TRUE(host_.children.empty());
}

// A missing interpreter is said once, at the end of the run, naming what is
// missing and where; the DOS program gets only its DOS error.
TEST_F(CommandInterpreterTest, AMissingInterpreterIsSaidOnceWithWhatIsMissing) {
  struct Case {
    const char* interpreter;
    std::string notice;  // after "no command interpreter: "
  };
  // The host path is part of the notice only where the folder exists, as with TXT; DOS has no
  // folder on the drive, so just the DOS path is named.
  const std::vector<Case> cases = {
      {"C:\\TXT\\COMMAND.COM", "C:\\TXT\\COMMAND.COM not found on drive C: (" + folder_ +
                                     "/TXT/COMMAND.COM)"},
      {"C:\\DOS\\COMMAND.COM", "C:\\DOS\\COMMAND.COM not found on drive C:"},
      {"Q:\\COMMAND.COM", "Q:\\COMMAND.COM: there is no drive Q:"},
      {"C:\\TXT\\GUIDE.TXT", "C:\\TXT\\GUIDE.TXT is not a COMMAND.COM, the one interpreter this "
                             "virtual PC has"},
  };
  for (const Case& c : cases) {
    // A new interpreter for each case, since the notice is kept inside it and the first failure
    // would otherwise be the one reported for all.
    host::CommandInterpreter interpreter(*machine_, host_);
    uint8_t code = 0;
    EXPECT_NE(interpreter.Execute(c.interpreter, "Parvolin X", &code), platform::kDosOk);
    // A second failure with another path, which must not replace the notice of the first.
    EXPECT_NE(interpreter.Execute("C:\\NONE\\COMMAND.COM", "Parvolin X", &code), platform::kDosOk);
    EXPECT_EQ(interpreter.TakeNotice(),
              "no command interpreter: " + c.notice + ", so \"Parvolin X\" did not run")
        << "the first interpreter tried is the one named";
    EXPECT_EQ(interpreter.TakeNotice(), "") << "said once";
  }
  EXPECT_TRUE(host_.children.empty());
  EXPECT_EQ(testing_support::ReadFile(logPath_), "") << "nothing ran";
}

TEST_F(CommandInterpreterTest, AnInterpreterFoundAfterAllLeavesNothingToSay) {
  uint8_t code = 0;
  EXPECT_EQ(interpreter_->Execute("C:\\DOS\\COMMAND.COM", "Parvolin X", &code),
            platform::kDosPathNotFound);
  // The failure above left a notice waiting, and this successful start has to drop it.
  EXPECT_EQ(interpreter_->Execute("C:\\command.com", "Parvolin X", &code), platform::kDosOk);
  EXPECT_EQ(interpreter_->TakeNotice(), "");
}

}  // namespace
