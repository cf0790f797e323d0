// The 8.3 name rules and the wildcard matching of find first.
#include <gtest/gtest.h>

#include "virtual_pc/dos/dos_names.h"
#include "virtual_pc/dos/dos_path.h"
#include "platform/dos_files.h"

namespace vpc {
namespace {

// Runs the name and path functions over tables of input and expected result, without a drive or a
// host file. A written name either becomes its stored 8.3 form or is refused, while a host name is
// judged on whether it already is such a name apart from case. Search patterns and names are both
// brought into fixed-width fields before they are compared. Path parsing only splits the text, and
// leaves the components in the case they were written in.
struct NameCase {
  const char* written;
  const char* stored;  // nullptr: refused
};

// Overlong parts are cut, not refused: "LongFileName.Text" keeps eight and three characters and
// becomes LONGFILE.TEX. Blanks at the end of either part are dropped, but a blank at the start or
// inside refuses the name.
TEST(DosNames, ComponentsBecomeUpperCaseEightDotThree) {
  const NameCase cases[] = {
      {"readme.txt", "README.TXT"},
      {"LongFileName.Text", "LONGFILE.TEX"},
      {"abc.", "ABC"},
      {"a", "A"},
      {"net$cfg.~1", "NET$CFG.~1"},
      {"K731Log", "K731LOG"},
      {"x-y_z(1).{}", "X-Y_Z(1).{}"},
      {".txt", nullptr},
      {"", nullptr},
      {"a.b.c", nullptr},
      {"my dir", nullptr},
      {"board.cfg   ", "BOARD.CFG"},  // blanks at the end are padding
      {"abc   .txt", "ABC.TXT"},
      {" lead", nullptr},
      {"   ", nullptr},
      {"a+b", nullptr},
      {"a,b", nullptr},
      {"a;b", nullptr},
      {"a=b", nullptr},
      {"a[1]", nullptr},
      {"a|b", nullptr},
      {"a\"b", nullptr},
      {"what?", nullptr},
      {"*.*", nullptr},
      {"caf\xe9", nullptr},
      {"tab\there", nullptr},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.written);
    std::optional<std::string> stored = CanonicalDosName(c.written);
    // A null stored name has to be handled first, because building a std::string from a null
    // pointer is undefined.
    if (c.stored == nullptr) {
      EXPECT_EQ(stored, std::nullopt);
    } else {
      EXPECT_EQ(stored, std::string(c.stored));
    }
  }
}

// This is stricter than the conversion above: "abc." typed by a program becomes ABC, yet a host
// file called "name." stays invisible. Cutting host names would let two host files share one DOS
// name.
TEST(DosNames, OnlyHostNamesThatAreDosNamesAreVisible) {
  EXPECT_TRUE(IsHostNameVisible("readme.txt"));
  EXPECT_TRUE(IsHostNameVisible("StartNet.bat"));
  EXPECT_FALSE(IsHostNameVisible("longfilename.txt"));  // would need cutting
  EXPECT_FALSE(IsHostNameVisible("archive.tar.gz"));
  EXPECT_FALSE(IsHostNameVisible(".hidden"));
  EXPECT_FALSE(IsHostNameVisible("name."));
  EXPECT_FALSE(IsHostNameVisible("two words"));
  EXPECT_FALSE(IsHostNameVisible("trailing "));
}

// The whole part before the dot must equal a device name, so CONFIG.SYS and XCON are plain. COM5
// and LPT4 lie one past the last numbered devices.
TEST(DosNames, DeviceNamesAreRecognisedWithAnyExtension) {
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1",
                             "COM4", "LPT1", "LPT3", "NUL.TXT", "CON.X"}) {
    EXPECT_TRUE(IsDeviceName(device)) << device;
  }
  for (const char* plain : {"CONFIG.SYS", "COM5", "LPT4", "NULL", "XCON"}) {
    EXPECT_FALSE(IsDeviceName(plain)) << plain;
  }
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosNames, PatternsMatchAsDosComparesEightDotThreeFields) {
  const MatchCase cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.TXT", "README.TXT", true},
      {"*.txt", "README.TXT", true},
      {"*.TXT", "README.DOC", false},
      {"*.TXT", "README", false},
      {"A?C.*", "ABC.DOC", true},
      {"A?C.*", "AC.DOC", false},
      {"A?C.*", "ABCD.DOC", false},
      {"A??", "A", true},  // "?" also matches the blank padding
      {"A??", "ABCD", false},
      {"*", "README", true},
      {"*", "README.TXT", false},  // no extension in the pattern: none
      {"R*ME.TXT", "README.TXT", true},  // after "*" the field is all "?"
      {"R*ME.TXT", "RX.TXT", true},
      {"README.TXT", "README.TXT", true},
      {"README.TX?", "README.TX", true},
      {"LONGFILENAME.*", "LONGFILE.C", true},  // cut to 8 like a name
      {"?.*", "..", false},
      {"*.TXT  ", "A.TXT", true},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    std::optional<FcbName> pattern = FcbPattern(c.pattern);
    // Stops here on a refused pattern, since the next line dereferences it.
    ASSERT_TRUE(pattern);
    EXPECT_EQ(FcbMatches(*pattern, FcbForm(c.name)), c.matches);
  }
  EXPECT_FALSE(FcbPattern("A+B.*"));
  EXPECT_FALSE(FcbPattern("A.B.C"));
}

struct ParseCase {
  const char* path;
  uint16_t error;
  // Counted from A: as 0, so C: is 2; -1 means that the path names no drive.
  int drive;
  bool fromRoot;
  std::vector<std::string> components;
};

// Both slashes separate, and one at the end adds no component, but an empty component between two
// separators refuses the path. "." and ".." are handed on unresolved.
TEST(DosPaths, SyntaxOfDriveSeparatorsAndComponents) {
  const ParseCase cases[] = {
      {"C:\\", 0, 2, true, {}},
      {"c:", 0, 2, false, {}},
      {"a:x\\y", 0, 0, false, {"x", "y"}},
      {"\\NETCFG\\SUB\\", 0, -1, true, {"NETCFG", "SUB"}},
      {"/etc/passwd", 0, -1, true, {"etc", "passwd"}},
      {"..\\.\\x", 0, -1, false, {"..", ".", "x"}},
      {"\\\\host\\share", platform::kDosPathNotFound, -1, false, {}},
      {"A\\\\B", platform::kDosPathNotFound, -1, false, {}},
      {"", platform::kDosPathNotFound, -1, false, {}},
      {"1:\\X", platform::kDosInvalidDrive, -1, false, {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.path);
    ParsedPath parsed;
    ASSERT_EQ(ParseDosPath(c.path, &parsed), c.error);
    // In the refused rows the remaining expected values are fillers and are not compared.
    if (c.error != 0) continue;
    EXPECT_EQ(parsed.drive, c.drive);
    EXPECT_EQ(parsed.fromRoot, c.fromRoot);
    EXPECT_EQ(parsed.components, c.components);
  }
  ParsedPath parsed;
  EXPECT_EQ(ParseDosPath(nullptr, &parsed), platform::kDosPathNotFound);
  // One character over the limit, so the length alone is reason enough to refuse it.
  EXPECT_EQ(ParseDosPath(std::string(kMaxDosPathLength + 1, 'A').c_str(), &parsed),
            platform::kDosPathNotFound);
}

}  // namespace
}  // namespace vpc
