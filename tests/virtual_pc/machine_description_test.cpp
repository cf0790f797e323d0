// Machine descriptions a user may write wrongly, and what they are told.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "virtual_pc/machine/machine.h"
#include "virtual_pc/machine/machine_description.h"
#include "tests/support/case_names.h"

namespace {

// One row of the table below. The name becomes the last part of the generated test's name, so it
// must be unique and made of letters, digits or underscores, or GoogleTest refuses it. The fields
// point at string literals, so a row owns nothing.
struct BadDescription {
  const char* name;
  const char* json;
  const char* message;  // after "m.json: "
};

class BadDescriptionTest : public ::testing::TestWithParam<BadDescription> {};

// Three outcomes are told apart: acceptance fails by hand, a DescriptionError has its text
// checked, and an exception of another type leaves the body and is reported by GoogleTest as a
// failure.
TEST_P(BadDescriptionTest, IsRefusedWithOneLineNamingFileKeyAndProblem) {
  const BadDescription& c = GetParam();
  const std::string folder = testing_support::MakeTempDir("desc");
  try {
    vpc::ParseMachineDescription(c.json, "m.json", folder);
    // FAIL() records the failure and returns from the body; it throws nothing, so the handler
    // below runs only for a real refusal.
    FAIL() << "accepted: " << c.json;
  } catch (const vpc::DescriptionError& e) {
    // The whole text is compared, not just its start, so rewording a message in the parser means
    // changing its row here as well.
    EXPECT_EQ(std::string(e.what()), std::string("m.json: ") + c.message);
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
}

// Several rows sit right at a limit. The text of NotJson is 17 characters long, so the parser
// stops at column 18. TicksPastMidnight uses 1573040, one more than 0x1800AF (1573039). In
// IoDevicePastTheEnd, 0xFFF0 leaves room for 16 ports up to 0xFFFF and the row asks for 32.
// ModeHuge still fits a double and gets the ordinary range message, though without its figure,
// while 1e400 does not fit one and is quoted as it was written. The drive rows look at the host's
// file system, so /dev/null must exist there.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, BadDescriptionTest,
    ::testing::Values(
        BadDescription{"NotJson", "{\"video_mode\": 3,", "not valid JSON: parse error at line 1, "
                       "column 18: syntax error while parsing object key - unexpected end of "
                       "input; expected string literal"},
        BadDescription{"NotAnObject", "[1, 2]", "the description must be a JSON object"},
        BadDescription{"UnknownKey", R"({"colour": true})", "colour: unknown key"},
        BadDescription{"ModeOutOfRange", R"({"video_mode": 300})",
                       "video_mode: 300 is out of range (0-19)"},
        BadDescription{"ModeNegative", R"({"video_mode": -1})", "video_mode: must not be negative"},
        BadDescription{"ModeFraction", R"({"video_mode": 2.5})", "video_mode: must be a whole number"},
        BadDescription{"ModeText", R"({"video_mode": "three"})",
                       "video_mode: \"three\" is not a number"},
        BadDescription{"ModeWrongType", R"({"video_mode": [3]})", "video_mode: must be a number"},
        BadDescription{"PciNotObject", R"({"pci_bios": true})", "pci_bios: must be an object"},
        BadDescription{"PciPresentType", R"({"pci_bios": {"present": 1}})",
                       "pci_bios.present: must be true or false"},
        BadDescription{"PciMechanismRange", R"({"pci_bios": {"mechanism": "0x100"}})",
                       "pci_bios.mechanism: 256 is out of range (0-255)"},
        BadDescription{"PciUnknown", R"({"pci_bios": {"version": 2}})",
                       "pci_bios.version: unknown key"},
        BadDescription{"IoDeviceOnSystemPorts", R"({"io_devices": [{"base": "0x60", "size": 4}]})",
                       "io_devices[0].base: ports below 0x100 belong to the system board"},
        BadDescription{"IoDevicesNotList", R"({"io_devices": {}})", "io_devices: must be a list"},
        BadDescription{"IoDeviceWithoutSize", R"({"io_devices": [{"base": 768}]})",
                       "io_devices[0].size: missing"},
        BadDescription{"IoDevicePastTheEnd", R"({"io_devices": [{"base": "0xFFF0", "size": 32}]})",
                       "io_devices[0].size: the range runs past port 0xFFFF"},
        BadDescription{"IoDeviceUnknown", R"({"io_devices": [{"base": 256, "size": 1, "value": 0}]})",
                       "io_devices[0].value: unknown key"},
        BadDescription{"IoValuesNotList", R"({"io_devices": [{"base": 768, "size": 2, "values": 7}]})",
                       "io_devices[0].values: must be a list"},
        BadDescription{"IoValuesEmpty", R"({"io_devices": [{"base": 768, "size": 2, "values": []}]})",
                       "io_devices[0].values: must hold at least one value"},
        BadDescription{"IoValueNotAByte",
                       R"({"io_devices": [{"base": 768, "size": 2, "values": [1, "0x100"]}]})",
                       "io_devices[0].values[1]: 256 is out of range (0-255)"},
        BadDescription{"IoValuesMoreThanPorts",
                       R"({"io_devices": [{"base": 768, "size": 2, "values": [1, 2, 3]}]})",
                       "io_devices[0].values: 3 values for 2 ports"},
        BadDescription{"DriveLetter", R"({"drives": {"CD": "."}})", "drives.CD: a drive is a letter A-Z"},
        BadDescription{"DriveMissingFolder", R"({"drives": {"D": "/nonexistent/parvo"}})",
                       "drives.D: \"/nonexistent/parvo\" does not exist"},
        BadDescription{"DriveOnAFile", R"({"drives": {"D": "/dev/null"}})",
                       "drives.D: \"/dev/null\" is not a folder"},
        BadDescription{"CwdType", R"({"cwd": 3})", "cwd: must be a string"},
        BadDescription{"EnvValueType", R"({"env": {"PATH": 1}})", "env.PATH: must be a string"},
        BadDescription{"EnvName", R"({"env": {"A=B": "x"}})",
                       "env.A=B: a variable name must be non-empty and without '='"},
        BadDescription{"TicksPastMidnight", R"({"ticks": 1573040})",
                       "ticks: 1573040 is out of range (0x0-0x1800AF)"},
        BadDescription{"BoardsNotList", R"({"boards": {"io_base": 1}})", "boards: must be a list"},
        BadDescription{"ModeHuge", R"({"video_mode": 1e30})", "video_mode: is out of range (0-19)"},
        BadDescription{"SchemaNotText", R"({"$schema": 7})", "$schema: must be a string"},
        // Numbers the JSON library cannot hold are named by their key too.
        BadDescription{"TicksBeyondDouble", R"({"ticks": 1e400})", "ticks: 1e400 is out of range"},
        BadDescription{"NestedBeyondDouble",
                       R"({"boards": [{"io_base": 768, "irq": 9}, {"io_base": 1, "irq": -1e999}]})",
                       "boards[1].irq: -1e999 is out of range"},
        BadDescription{"ListBeyondDouble", R"({"io_devices": [{"base": 256, "size": 1}, 2e308]})",
                       "io_devices[1]: 2e308 is out of range"},
        // What came from the file never reaches the terminal raw.
        BadDescription{"KeyWithLineFeed", "{\"bad\\nkey\": 1}", "bad\\x0Akey: unknown key"},
        BadDescription{"KeyWithEscape", "{\"\\u001b[7mX\": 1}", "\\x1B[7mX: unknown key"},
        BadDescription{"NestedKeyWithControl", "{\"pci_bios\": {\"a\\tb\\u009b\": 1}}",
                       "pci_bios.a\\x09b\\xC2\\x9B: unknown key"},
        BadDescription{"ValueWithEscape", "{\"video_mode\": \"\\u001b[2J\"}",
                       "video_mode: \"\\x1B[2J\" is not a number"}),
    [](const ::testing::TestParamInfo<BadDescription>& param) { return param.param.name; });

// Text is read by its own form: a 0x prefix makes it hexadecimal and bare digits are decimal. The
// key it stands under makes no difference.
TEST(MachineDescriptionTest, NumbersMayBeWrittenAsTextInDecimalOrHex) {
  const std::string folder = testing_support::MakeTempDir("desc");
  const vpc::MachineDescription d = vpc::ParseMachineDescription(
      R"({"video_mode": "7", "ticks": "0xFFF0", "pci_bios": {"mechanism": "0x02"},
          "io_devices": [{"base": "0x300", "size": "16"}]})",
      "m.json", folder);
  EXPECT_EQ(d.videoMode, 7);
  EXPECT_EQ(d.ticks, 0xFFF0u);
  EXPECT_EQ(d.pciMechanism, 0x02);
  ASSERT_EQ(d.ioDevices.size(), 1u);
  EXPECT_EQ(d.ioDevices[0].base, 0x300);
  // The text "16" has no prefix, so it gives 16 ports; read as hexadecimal it would give 22.
  EXPECT_EQ(d.ioDevices[0].size, 16u);
}

// JSON has one kind of number, as editors and schema validators see it.
TEST(MachineDescriptionTest, AWholeNumberWithAFractionPartIsThatNumber) {
  // The value counts, not the spelling: 1e3 is 1000, 1E1 is 10 and 6.5e1 is 65, which is whole
  // although its mantissa is not. The -0 passes as 0 and does not meet the "must not be negative"
  // refusal. The ModeFraction row above holds the other side, where 2.5 is refused.
  const vpc::MachineDescription d = vpc::ParseMachineDescription(
      R"({"video_mode": 7.0, "ticks": 1e3, "pci_bios": {"mechanism": -0},
          "boards": [{"io_base": 768.0, "irq": 1E1, "eeprom": [6.5e1]}]})",
      "m.json", "/");
  EXPECT_EQ(d.videoMode, 7);
  EXPECT_EQ(d.ticks, 1000u);
  EXPECT_EQ(d.pciMechanism, 0);
  // This has to be an ASSERT: indexing an empty list in the next lines would be undefined
  // behaviour, not a failed check.
  ASSERT_EQ(d.boards.size(), 1u);
  EXPECT_EQ(d.boards[0]->ioBase, 768);
  EXPECT_EQ(d.boards[0]->irq, 10);
  EXPECT_EQ(d.boards[0]->eepromWords, std::vector<uint16_t>{65});
}

TEST(MachineDescriptionTest, ASchemaKeyIsLeftToTheEditor) {
  // The key is accepted at the top level and its content is not looked at beyond its type; the
  // SchemaNotText row shows that a number there is refused.
  EXPECT_NO_THROW(vpc::ParseMachineDescription(
      R"({"$schema": "file:///usr/share/parvo/machine.schema.json", "video_mode": 3})", "m.json",
      "/"));
}

TEST(MachineDescriptionTest, RelativeFoldersCountFromTheDescriptionsFolder) {
  const std::string folder = testing_support::MakeTempDir("desc");
  // The test relies on this write to bring the folder disk into being, because a drive whose
  // folder does not exist is refused before any path could be compared.
  testing_support::WriteFile(folder + "/disk/README", "x");
  const vpc::MachineDescription d =
      vpc::ParseMachineDescription(R"({"drives": {"d": "disk"}})", "m.json", folder);
  // The description says "d" and the map is asked for 'D', so this also pins that drive letters
  // are stored in upper case. It stops the test if the key is absent, since at() would then throw.
  ASSERT_EQ(d.drives.count('D'), 1u);
  EXPECT_EQ(d.drives.at('D'), folder + "/disk");
}

// These are the parser's defaults. A changed default shows up here first, and descriptions that
// leave the key out then get a different machine.
TEST(MachineDescriptionTest, OmittedKeysGiveAPlainMachineWithoutBoards) {
  const vpc::MachineDescription d = vpc::ParseMachineDescription("{}", "m.json", "/");
  EXPECT_EQ(d.videoMode, 3);
  EXPECT_TRUE(d.pciBiosPresent);
  EXPECT_EQ(d.pciMechanism, 0x01);
  EXPECT_TRUE(d.boards.empty());
  EXPECT_TRUE(d.drives.empty()) << "the machine then uses the state directory's hard disk";
  EXPECT_EQ(d.cwd, "C:\\");
}

// Unlike a parsed "{}", whose board list is empty, this machine comes with one occupied PCI slot.
// The same fresh folder serves as both directories passed to Create.
TEST(MachineDescriptionTest, TheBuiltInMachineHasOneBoardAndADiskOfItsOwn) {
  const std::string state = testing_support::MakeTempDir("state");
  auto machine = vpc::Machine::Create("", "built-in machine", state, state);
  const platform::Services s = machine->Services();
  EXPECT_EQ(s.video->GetVideoMode(), 3);
  EXPECT_EQ(s.pciBios->InstallationCheck().mechanism, 0x01);
  EXPECT_EQ(machine->GetPciBus().Slots().size(), 1u);
  platform::DosHandle handle = 0;
  // The test puts nothing into the state folder itself, so these three files can be opened only if
  // creating the machine provided them.
  EXPECT_EQ(s.dosFiles->Open("C:\\AUTOEXEC.BAT", platform::kOpenRead, &handle), platform::kDosOk);
  EXPECT_EQ(s.dosFiles->Open("C:\\CONFIG.SYS", platform::kOpenRead, &handle), platform::kDosOk);
  EXPECT_EQ(s.dosFiles->Open("C:\\COMMAND.COM", platform::kOpenRead, &handle), platform::kDosOk);
  EXPECT_STREQ(s.dosFiles->GetEnvironment("COMSPEC"), "C:\\COMMAND.COM");
  // The name is asked for in lower case on purpose: the lookup must find the variable whichever
  // way a program spells it.
  EXPECT_STREQ(s.dosFiles->GetEnvironment("path"), "C:\\");
  EXPECT_EQ(s.dosFiles->GetEnvironment("HOME"), nullptr) << "the host's environment stays out";
}

TEST(MachineDescriptionTest, ABadBoardEntryIsNamedByItsPlaceInTheList) {
  try {
    // The first entry is well formed, so the refusal has to come from the second. Places count
    // from zero, which makes that one boards[1].
    vpc::ParseMachineDescription(R"({"boards": [{"io_base": "0x6100", "irq": 5}, {"colour": 1}]})",
                                 "m.json", "/");
    FAIL();
  } catch (const vpc::DescriptionError& e) {
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. What follows it, the wording for the board itself, is left open.
    EXPECT_EQ(std::string(e.what()).rfind("m.json: boards[1]: ", 0), 0u) << e.what();
  }
}

}  // namespace

namespace {

TEST(MachineDescriptionTest, ACurrentDirectoryTheDrivesDoNotHoldIsNamedAsCwd) {
  const std::string folder = testing_support::MakeTempDir("desc");
  for (const char* json : {R"({"cwd": "C:\\NOPE"})", R"({"drives": {"A": "."}})"}) {
    try {
      vpc::Machine::Create(json, "m.json", folder, folder);
      FAIL() << json;
    } catch (const vpc::DescriptionError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("m.json: cwd: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace

namespace {

TEST(MachineDescriptionTest, ABoardOnASegmentPutsTheMachineOnAnExternalWire) {
  const std::string folder = testing_support::MakeTempDir("desc");
  // The folder is pasted into the JSON unescaped, which works as long as its path holds no quote
  // or backslash.
  const std::string drives = "\"drives\": {\"C\": \"" + folder + "\"}";
  // Both machines get the same board at the same port and IRQ; the segment key is the one
  // difference, so it alone must decide the answer.
  auto alone = vpc::Machine::Create("{" + drives + R"(, "boards": [{"io_base": "0x6100", "irq": 11}]})",
                                    "m.json", folder, folder);
  auto wired = vpc::Machine::Create(
      "{" + drives +
          R"(, "boards": [{"io_base": "0x6100", "irq": 11, "segment": "ptp:///tmp/parvo-unused"}]})",
      "m.json", folder, folder);
  EXPECT_FALSE(alone->OnExternalWire());
  EXPECT_TRUE(wired->OnExternalWire());
}

}  // namespace

namespace {

// One number rule for every key: the machine's own, io_devices' and each
// board's take the same forms, with the same limit of digits, and a wrong
// one is told alike wherever it stands.
struct NumberForm {
  const char* name;
  const char* json;
  const char* problem;  // empty: accepted; else the message after "m.json: "
};

class NumberRuleTest : public ::testing::TestWithParam<NumberForm> {};

// One body serves both kinds of row. An accepted form must reach the comparison with "" and a
// refused one must throw. A row that goes the other way fails in either branch, because its
// problem text then does not match.
TEST_P(NumberRuleTest, HoldsForEveryKey) {
  const NumberForm& form = GetParam();
  try {
    vpc::ParseMachineDescription(form.json, "m.json", "/");
    EXPECT_STREQ(form.problem, "") << form.json;
  } catch (const vpc::DescriptionError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("m.json: ") + form.problem) << form.json;
  }
}

// The limit of sixteen counts digits only: "0x0000000000006100" and "000000000000000Bh" each have
// sixteen beside their prefix or suffix and pass, while seventeen digits are refused even when the
// value is just 7. The wording of a problem is shared but the path before it is not: devices are
// named as io_devices[0].base, boards as boards[0]: "irq":.
INSTANTIATE_TEST_SUITE_P(
    Forms, NumberRuleTest,
    ::testing::Values(
        // An h suffix at every level.
        NumberForm{"HSuffixTopLevel", R"({"video_mode": "7h", "ticks": "FFF0h", "pci_bios": {"mechanism": "1H"}})", ""},
        NumberForm{"HSuffixInDevices", R"({"io_devices": [{"base": "300h", "size": "20h", "values": ["0FFh"]}]})", ""},
        NumberForm{"HSuffixInBoards", R"({"boards": [{"io_base": "6100h", "irq": "0Bh", "eeprom": ["1234h"],
                       "faults": {"stuck_bit": {"page": "1h", "offset": "0Fh", "mask": "80h"},
                                  "ram_bit": {"address": "7F00h", "mask": "1h"},
                                  "wire": {"drop_every": "5h"}}}]})", ""},
        // Sixteen digits at most, at every level.
        NumberForm{"SixteenDigitsTopLevel", R"({"video_mode": "0000000000000007"})", ""},
        NumberForm{"SixteenDigitsInBoards", R"({"boards": [{"io_base": "0x0000000000006100", "irq": "000000000000000Bh"}]})", ""},
        NumberForm{"SeventeenDigitsTopLevel", R"({"video_mode": "00000000000000007"})",
                   "video_mode: \"00000000000000007\" is not a number"},
        NumberForm{"SeventeenDigitsInBoards", R"({"boards": [{"io_base": 768, "irq": "00000000000000011"}]})",
                   "boards[0]: \"irq\": \"00000000000000011\" is not a number"},
        // The same words for the same slip.
        NumberForm{"BadDigitInDevices", R"({"io_devices": [{"base": "300g", "size": 1}]})",
                   "io_devices[0].base: \"300g\" is not a number"},
        NumberForm{"BadDigitInBoards", R"({"boards": [{"io_base": "6100g", "irq": 11}]})",
                   "boards[0]: \"io_base\": \"6100g\" is not a number"},
        NumberForm{"IrqOutOfRange", R"({"boards": [{"io_base": 768, "irq": "100h"}]})",
                   "boards[0]: \"irq\": 256 is out of range (0-255)"},
        NumberForm{"EepromNegative", R"({"boards": [{"io_base": 768, "irq": 5, "eeprom": [-1]}]})",
                   "boards[0]: \"eeprom[0]\": must not be negative"}),
    testing_support::NamedCase());

}  // namespace

namespace {

// What ParseMachineDescription says of a description ("" when it takes it).
std::string Refusal(const std::string& json) {
  try {
    vpc::ParseMachineDescription(json, "m.json", "/");
    return "";
  } catch (const vpc::DescriptionError& e) {
    // The text is copied into the returned string, since the pointer from what() is good only
    // while the exception lives.
    return e.what();
  }
}

// The bounds themselves: 32 levels of nesting are read (and then refused
// for what they hold), 33 are refused as they are read; 16 boards and 64
// port ranges are taken, one more of either is not.
TEST(MachineDescriptionTest, TheBoundsAreWhatIsTaken) {
  // With 32 levels the object holds 31 pairs of brackets. That text is read to its end and fails
  // on its unknown key, whereas one more pair fails on the depth itself.
  auto nested = [](size_t levels) {
    // The top object is the first level.
    return "{\"x\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_EQ(Refusal(nested(32)), "m.json: x: unknown key");
  EXPECT_EQ(Refusal(nested(33)), "m.json: nested more than 32 levels deep");
  auto boards = [](size_t count) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
      // Each board gets its own base, 0x100 apart: sixteen run from 0x6100 to 0x7000. Thus only
      // the count can be at fault in the seventeenth. The std::string is needed in the sum because
      // two plain character pointers cannot be added.
      list += (i ? "," : "") + std::string("{\"io_base\": ") + std::to_string(0x6100 + 0x100 * i) +
              ", \"irq\": 11}";
    }
    return "{\"boards\": [" + list + "]}";
  };
  EXPECT_EQ(Refusal(boards(16)), "");
  EXPECT_EQ(Refusal(boards(17)), "m.json: boards: 17 boards; a PC has room for 16 (PCI devices 10h-1Fh)");
  auto ranges = [](size_t count) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
      // Ranges of 16 ports start 0x10 apart, so they touch without overlapping. Sixty-four cover
      // 0x1000 to 0x13FF and the next ends at 0x140F, clear of both the system board's ports and
      // the end of the port space.
      list += (i ? "," : "") + std::string("{\"base\": ") + std::to_string(0x1000 + 0x10 * i) +
              ", \"size\": 16}";
    }
    return "{\"io_devices\": [" + list + "]}";
  };
  EXPECT_EQ(Refusal(ranges(64)), "");
  EXPECT_EQ(Refusal(ranges(65)), "m.json: io_devices: 65 port ranges; at most 64 are taken");
}

}  // namespace
