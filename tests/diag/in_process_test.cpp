// What a scripted run cannot show: the screen while the batch of the /T run
// and the EEPROM test run (neither looks at the keyboard), and a log that
// the disk cannot take.
#include <gtest/gtest.h>

#include <string>

#include "setup_diag/config/board_config.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/diag/test_log.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/text_screen.h"
#include "tests/diag/in_process_pc.h"

namespace {

using namespace diag_tests;

class InsideRuns : public InProcessPc {
 protected:
  void TakeUpBoard() {
    ChooseTextScreen(3);
    adapterContext = {kIoBase, kIrq};
    ASSERT_EQ(ReadConfigImage(currentConfig, kIoBase), 0x00);
  }
  // Runs a part of the program that ends it; the exit status.
  template <typename Part>
  int RunToTheEnd(Part part) {
    try {
      part();
    } catch (const ProgramEnded& ended) {
      return ended.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

TEST_F(InsideRuns, BatchRunsUnderTheOnBoardWindowAndTheWaitBanner) {
  TakeUpBoard();
  ASSERT_TRUE(BeginTestLog());
  LogMechanism(1);
  bool caught = false;
  driver_->watch = [&] {
    // The first screen on which the batch has counted something.
    if (!caught && machine_->Screen()[(13 * 80 + 52) * 2] == '1') {
      Capture();
      caught = true;
    }
  };
  EXPECT_EQ(RunToTheEnd([] { FinishTestLog(); }), 0);
  ASSERT_TRUE(caught);
  EXPECT_EQ(Cell(4, 8), 0xC9);
  EXPECT_EQ(Cell(19, 72), 0xBC);
  EXPECT_EQ(ScreenText(4, 29, 22), " On Board Diagnostics ");
  EXPECT_EQ(Attr(4, 8), 0x3F);
  EXPECT_EQ(ScreenText(8, 11, 44), "I/O Base ...................... 6100 H      ");
  EXPECT_EQ(ScreenText(9, 43, 4), "11  ");
  EXPECT_EQ(ScreenText(12, 42, 28), " Pass Count      Fail Count ");
  EXPECT_EQ(ScreenText(13, 11, 58), "1.Board Reset .................          1               0");
  // The banner: one unframed row, its shadow attribute beside and below it.
  EXPECT_EQ(ScreenText(22, 6, 69),
            "  Please wait while program is testing your LAN adapter !            ");
  for (int column = 6; column <= 74; ++column) EXPECT_EQ(Attr(22, column), 0xAF) << column;
  EXPECT_EQ(Attr(22, 75), 0x07);
  EXPECT_EQ(Attr(23, 7), 0x07);

  EXPECT_EQ(process_.output, "\nTest complete! Log file(K731LOG) created successfully!\n");
  const std::string table =
      "Reset ------------   255       000\r\n"
      "Register ---------   255       000\r\n"
      "Loopback ---------   255       000\r\n"
      "Cable ------------   000       255\r\n"
      "RamTest ----------   255       000\r\n";
  EXPECT_NE(dos_.contents.find(table), std::string::npos);
  // Restored as a normal exit restores it.
  const uint8_t* screen = machine_->Screen();
  for (int cell = 0; cell < 2000; ++cell) {
    ASSERT_EQ(screen[cell * 2], ' ') << cell;
    ASSERT_EQ(screen[cell * 2 + 1], 0x07) << cell;
  }
}

TEST_F(InsideRuns, FullDiskDuringTheIoMapIsFatalError6) {
  dos_.capacity = 4096;
  EXPECT_EQ(RunToTheEnd([] { BeginTestLog(); }), 0);
  EXPECT_EQ(process_.output, "\a\a\a File operation error ! 28");
  EXPECT_NE(dos_.contents.find("IO MAP"), std::string::npos);
  EXPECT_LE(dos_.contents.size(), 4096u);
}

TEST_F(InsideRuns, FailedCloseAtTheEndIsFatalError6WithoutTheCompletionMessage) {
  TakeUpBoard();
  ASSERT_TRUE(BeginTestLog());
  LogMechanism(1);
  dos_.closeError = platform::kDosInvalidHandle;
  EXPECT_EQ(RunToTheEnd([] { FinishTestLog(); }), 0);
  EXPECT_EQ(process_.output, "\a\a\a File operation error ! 6");
}

// A full disk after the I/O map loses data the later sections wrote: the
// run must not call such a log a success.
TEST_F(InsideRuns, DataLostAfterTheIoMapIsReportedAtTheClose) {
  TakeUpBoard();
  ASSERT_TRUE(BeginTestLog());
  dos_.capacity = dos_.contents.size() + 100;
  LogMechanism(1);
  EXPECT_EQ(RunToTheEnd([] { FinishTestLog(); }), 0);
  EXPECT_EQ(process_.output, "\a\a\a File operation error ! 28");
}

TEST_F(InsideRuns, LogFileThatCannotBeCreatedGivesNoStream) {
  class NoCreate : public OneFileDos {
    uint16_t Create(const char*, uint8_t, platform::DosHandle*) override {
      return platform::kDosAccessDenied;
    }
  } refusing;
  platform::Services services = platform::Bound();
  services.dosFiles = &refusing;
  platform::Bind(services);
  EXPECT_FALSE(BeginTestLog());
  CloseTestLogAtExit();  // nothing to close
  EXPECT_EQ(process_.output, "");
}

TEST_F(InsideRuns, EepromTestShowsItsPhaseAndWordCountInTheTestWindow) {
  TakeUpBoard();
  std::string written, read;
  uint8_t phaseAttr = 0;
  driver_->watch = [&] {
    const uint8_t* screen = machine_->Screen();
    auto text = [&](int row, int column, int length) {
      std::string t;
      for (int i = 0; i < length; ++i) t += static_cast<char>(screen[(row * 80 + column + i) * 2]);
      return t;
    };
    if (written.empty() && text(9, 48, 5) == "WRITE" && text(10, 52, 1) != " ") {
      Capture();
      written = text(10, 43, 10);
      phaseAttr = screen[(9 * 80 + 48) * 2 + 1];
    }
    if (read.empty() && text(9, 48, 5) == " READ" && text(10, 52, 1) != " ") {
      read = text(10, 43, 10);
    }
  };
  EepromTestScreen();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(Cell(8, 24), 0xC9);
  EXPECT_EQ(Cell(11, 56), 0xBC);
  EXPECT_EQ(Attr(8, 24), 0x3F);
  EXPECT_EQ(ScreenText(8, 34, 13), " EEPROM Test ");
  EXPECT_EQ(ScreenText(9, 28, 16), "Mode ...........");
  // The count's ten-cell field ends in column 52 and so starts on the last dot.
  EXPECT_EQ(ScreenText(10, 28, 15), "Register.......");
  EXPECT_EQ(Attr(9, 28), 0x0F);
  EXPECT_EQ(phaseAttr, 0x1F);
  EXPECT_EQ(Attr(10, 52), 0x0F);
  EXPECT_FALSE(read.empty()) << "the read-back phase was never seen";
  // A count right-aligned to column 52: blanks, then digits only.
  const size_t digits = written.find_first_not_of(' ', 1);
  ASSERT_NE(digits, std::string::npos);
  EXPECT_EQ(written.find_first_not_of("0123456789", digits), std::string::npos) << written;
}

}  // namespace
