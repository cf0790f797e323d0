// PARVO_SHOTS: the pictures of real screens, cell by cell against the
// built-in font, in colour and in monochrome; and the attributes no screen
// of the programs shows (blink, underline).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/screen/png_file.h"
#include "host/screen/pc_font.h"
#include "host/screen/screen_picture.h"
#include "tests/support/program_run.h"

namespace host {
namespace {

using testing_support::RunResult;
using testing_support::ScreenDump;

constexpr Rgb kBlack = {0x00, 0x00, 0x00};
constexpr Rgb kBlue = {0x00, 0x00, 0xAA};
constexpr Rgb kCyan = {0x00, 0xAA, 0xAA};
constexpr Rgb kGrey = {0xAA, 0xAA, 0xAA};
constexpr Rgb kLightRed = {0xFF, 0x55, 0x55};
constexpr Rgb kLightCyan = {0x55, 0xFF, 0xFF};
constexpr Rgb kYellow = {0xFF, 0xFF, 0x55};
constexpr Rgb kWhite = {0xFF, 0xFF, 0xFF};

struct Cell {
  int row, column;
  uint8_t code, attribute;
  Rgb foreground, background;
  bool ninthRepeats;
};

class ScreenPictures : public testing::Test {
 protected:
  uint8_t GlyphRow(uint8_t code, int row) const { return BuiltInFont().glyphs[code][row]; }

  // Every pixel of the cell: the glyph in the foreground, the rest in the
  // background; the ninth column as said.
  ::testing::AssertionResult CellShows(const Picture& p, int row, int column, uint8_t code,
                                       Rgb foreground, Rgb background,
                                       bool ninthRepeats) const {
    for (int y = 0; y < 16; ++y) {
      const uint8_t bits = GlyphRow(code, y);
      for (int x = 0; x < 9; ++x) {
        const bool on = x < 8 ? (bits & (0x80 >> x)) != 0 : ninthRepeats && (bits & 1) != 0;
        const Rgb want = on ? foreground : background;
        const Rgb got = p.At(column * 9 + x, row * 16 + y);
        if (!(got == want)) {
          return ::testing::AssertionFailure()
                 << "cell " << row << "," << column << " pixel " << x << "," << y << " is "
                 << int(got.red) << "/" << int(got.green) << "/" << int(got.blue);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The cells of the dump "menu" and their pixels in the picture.
  void ExpectCells(const RunResult& run, const Picture& picture,
                   const std::vector<Cell>& cells) const {
    const ScreenDump& menu = run.Screen("menu");
    for (const Cell& c : cells) {
      SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.column);
      // The cell is the one meant, as the dump has it.
      EXPECT_EQ(menu.Char(c.row, c.column), c.code);
      EXPECT_EQ(menu.Attr(c.row, c.column), c.attribute);
      EXPECT_TRUE(CellShows(picture, c.row, c.column, c.code, c.foreground, c.background,
                            c.ninthRepeats));
    }
  }
};

RunResult MainMenu(int videoMode, const std::string& shots) {
  testing_support::RunRequest request;
  request.machineJson = "{\"video_mode\": " + std::to_string(videoMode) +
                        ", \"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}]}";
  request.keys = "wait:1 Space snap:menu";
  request.env = {{"PARVO_SHOTS", shots}};
  return testing_support::RunProgram(request);
}

TEST_F(ScreenPictures, TheMainMenuInColour) {
  const std::string shots = testing_support::MakeTempDir("shots") + "/pictures";
  const RunResult run = MainMenu(3, shots);
  Picture picture;
  std::string problem;
  ASSERT_TRUE(ReadPng(shots + "/menu.png", &picture, &problem)) << problem;
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  ExpectCells(run, picture,
              {
                  {1, 7, 'P', 0x1E, kYellow, kBlue, false},             // title bar
                  {0, 0, 0xB1, 0x7E, kYellow, kGrey, false},            // desktop
                  {6, 18, 0xC9, 0x3B, kLightCyan, kCyan, true},         // frame corner
                  {6, 19, 0xCD, 0x3B, kLightCyan, kCyan, true},         // frame edge
                  {7, 18, 0xBA, 0x3B, kLightCyan, kCyan, false},        // frame side
                  {7, 24, 'V', 0x0F, kWhite, kBlack, false},            // highlighted item
                  {8, 24, 'S', 0x3F, kWhite, kCyan, false},             // item
                  {14, 20, 0xB1, 0x07, kGrey, kBlack, false},           // shadow
                  {24, 49, 0x19, 0x70, kBlack, kGrey, false},           // legend arrow
                  {24, 69, 0xC4, 0x70, kBlack, kGrey, true},            // legend line
                  {24, 70, 0xD9, 0x70, kBlack, kGrey, true},
              });
}

// Mode 7: intense, normal and reverse video; the highlight is 70h there.
TEST_F(ScreenPictures, TheMainMenuInMonochrome) {
  const std::string shots = testing_support::MakeTempDir("shots_mono");
  const RunResult run = MainMenu(7, shots);
  Picture picture;
  std::string problem;
  ASSERT_TRUE(ReadPng(shots + "/menu.png", &picture, &problem)) << problem;
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  ExpectCells(run, picture,
              {
                  {1, 7, 'P', 0x1E, kWhite, kBlack, false},
                  {0, 0, 0xB1, 0x7E, kBlack, kGrey, false},
                  {6, 18, 0xC9, 0x3B, kWhite, kBlack, true},
                  {7, 18, 0xBA, 0x3B, kWhite, kBlack, false},
                  {7, 24, 'V', 0x70, kBlack, kGrey, false},
                  {8, 24, 'S', 0x3F, kWhite, kBlack, false},
                  {14, 20, 0xB1, 0x07, kGrey, kBlack, false},
                  {24, 69, 0xC4, 0x70, kBlack, kGrey, true},
              });
}

// The screens of the programs hold no blinking cell and no underline: a
// screen of its own for those.
TEST_F(ScreenPictures, BlinkShowsSteadyAndUnderlineLightsTheLastRow) {
  const PcFont& font = BuiltInFont();
  std::array<uint8_t, 4000> cells{};
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = 0x07;
  }
  const auto put = [&](int column, uint8_t code, uint8_t attribute) {
    cells[2 * column] = code;
    cells[2 * column + 1] = attribute;
  };
  put(0, 'A', 0x8C);  // blinking light red on black
  put(1, 'A', 0xF1);  // blinking blue on grey: the background has 8 colours
  put(2, 'g', 0x01);  // monochrome underline
  put(3, 'g', 0x09);  // monochrome intense underline
  put(4, 'A', 0x00);  // monochrome invisible
  put(5, 'A', 0x77);  // monochrome lit cell
  put(6, 0xDA, 0x87);  // monochrome blinking, line drawing
  const Picture colour = DrawScreen(cells.data(), false, font);
  EXPECT_TRUE(CellShows(colour, 0, 0, 'A', kLightRed, kBlack, false));
  EXPECT_TRUE(CellShows(colour, 0, 1, 'A', kBlue, kGrey, false));

  const Picture mono = DrawScreen(cells.data(), true, font);
  for (const auto& [column, lit] : {std::pair{2, kGrey}, std::pair{3, kWhite}}) {
    SCOPED_TRACE(column);
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 9; ++x) {
        const bool on = x < 8 && (GlyphRow('g', y) & (0x80 >> x)) != 0;
        EXPECT_EQ(mono.At(column * 9 + x, y), on ? lit : kBlack) << x << "," << y;
      }
    }
    for (int x = 0; x < 9; ++x) EXPECT_EQ(mono.At(column * 9 + x, 15), lit) << x;
  }
  EXPECT_TRUE(CellShows(mono, 0, 4, ' ', kBlack, kBlack, false));
  EXPECT_TRUE(CellShows(mono, 0, 5, ' ', kGrey, kGrey, false));
  EXPECT_TRUE(CellShows(mono, 0, 6, 0xDA, kGrey, kBlack, true));
}

// The font is the programs' own: with the machine's console fonts hidden
// (an empty folder mounted over each, in a mount namespace of the run's
// own), a run draws the very picture it draws with them.
TEST_F(ScreenPictures, APictureNeedsNoFontOfTheMachine) {
  if (std::system("unshare -Urm true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no user and mount namespaces here";
  }
  const std::string plain = testing_support::MakeTempDir("shots_plain");
  MainMenu(3, plain);
  const std::string folder = testing_support::MakeTempDir("shots_hidden");
  testing_support::WriteFile(folder + "/keys", "wait:1 Space snap:menu");
  testing_support::WriteFile(folder + "/machine.json",
                             R"({"boards": [{"io_base": "0x6100", "irq": 11}]})");
  const std::string command =
      "cd '" + folder + "' && PARVO_KEYS=keys PARVO_STATE=state PARVO_MACHINE=machine.json " +
      "PARVO_SHOTS=shots unshare -Urm sh -c 'for d in /usr/share/consolefonts "
      "/usr/share/kbd/consolefonts; do if [ -d $d ]; then mount -t tmpfs none $d || exit 99; fi; "
      "done; ls /usr/share/consolefonts 2>/dev/null | grep -q . && exit 98; exec \"$0\"' '" +
      testing_support::BinDir() + "/parvolin' > out 2> err";
  const int status = std::system(command.c_str());
  ASSERT_NE(WEXITSTATUS(status), 99) << "the fonts could not be hidden";
  ASSERT_NE(WEXITSTATUS(status), 98) << "the fonts are still there";
  Picture withFonts;
  Picture without;
  std::string problem;
  ASSERT_TRUE(ReadPng(plain + "/menu.png", &withFonts, &problem)) << problem;
  ASSERT_TRUE(ReadPng(folder + "/shots/menu.png", &without, &problem))
      << problem << ": " << testing_support::ReadFile(folder + "/err");
  EXPECT_TRUE(without.pixels == withFonts.pixels);
}

// Names a picture file cannot have (a path, or longer than a file name may
// be with its ".png"), refused before the run starts.
class UnusableSnapName : public ScreenPictures, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnusableSnapName, IsRefusedBeforeTheRun) {
  testing_support::RunRequest request;
  request.keys = "snap:" + GetParam();
  request.env = {{"PARVO_SHOTS", testing_support::MakeTempDir("shots_refused")}};
  const RunResult run = testing_support::RunProgram(request);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.dumps.empty());
  EXPECT_NE(run.standardError.find("snap:" + GetParam() + " cannot name a picture"), std::string::npos)
      << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(Names, UnusableSnapName,
                         ::testing::Values("../outside", std::string(248, 'a'), std::string(300, 'a')),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param.size() > 100 ? "Chars" + std::to_string(param.param.size())
                                                           : std::string("Path");
                         });

// The longest name a picture can have: 247 characters, as it is written as
// NAME.png.new first.
TEST_F(ScreenPictures, ASnapNameOfTheLongestFileNameIsAPicture) {
  const std::string shots = testing_support::MakeTempDir("shots_longest");
  testing_support::RunRequest request;
  request.keys = "snap:" + std::string(247, 'a');
  request.env = {{"PARVO_SHOTS", shots}};
  const RunResult run = testing_support::RunProgram(request);
  EXPECT_EQ(run.standardError.find("cannot"), std::string::npos) << run.standardError;
  EXPECT_EQ(run.exitStatus, 124) << run.standardError;
  EXPECT_TRUE(std::filesystem::exists(shots + "/" + std::string(247, 'a') + ".png"));
}

}  // namespace
}  // namespace host
