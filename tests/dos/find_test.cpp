// Find first / find next: wildcards, the attribute mask, "." and "..",
// upper case 8.3 names, sizes and DOS dates and times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/dos/dos_fixture.h"

namespace vpc::testing {
namespace {

using namespace platform;

// Searches one prepared folder, C:\NET, and compares the names, attributes, sizes and times that
// come back. SetUp fixes the time zone to UTC before the DOS is made, so that dates do not depend
// on the machine, then writes plain files from the host side and those with special attributes
// through DOS calls. FindAll runs one search to its end and flattens it into strings for
// comparison. The place of a search goes with the caller's FindData, which is what lets searches
// nest.
class FindTest : public DosFixture {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    DosFixture::SetUp();
    WriteHost("c/NET/readme.txt", "12345");
    WriteHost("c/NET/Abc.doc", "");
    WriteHost("c/NET/AXC.TXT", "");
    WriteHost("c/NET/AC.TXT", "");
    WriteHost("c/NET/NOEXT", "");
    // No 8.3 name, so it must appear in none of the results.
    WriteHost("c/NET/much-too-long-name.txt", "");
    MakeHostFolder("c/NET/DOS");
    ASSERT_EQ(WriteDos("C:\\NET\\HIDDEN.SYS", "", kAttrHidden), kDosOk);
    ASSERT_EQ(WriteDos("C:\\NET\\SYSTEM.SYS", "", kAttrSystem), kDosOk);
    ASSERT_EQ(WriteDos("C:\\NET\\LOCKED.TXT", "", kAttrReadOnly), kDosOk);
  }

  // name:attribute of every entry found, in order.
  std::vector<std::string> FindAll(const char* pattern, uint8_t mask) {
    std::vector<std::string> found;
    FindData data{};
    uint16_t error = dos_->FindFirst(pattern, mask, &data);
    while (error == kDosOk) {
      char attribute[4];
      std::snprintf(attribute, sizeof attribute, "%02X", data.attribute);
      found.push_back(std::string(data.name) + ":" + attribute);
      error = dos_->FindNext(&data);
    }
    // A search that matches nothing fails at once with file not found, while one that gave entries
    // ends with no more files. A path error fails this check in either case.
    if (found.empty()) {
      EXPECT_EQ(error, kDosFileNotFound) << pattern;
    } else {
      EXPECT_EQ(error, kDosNoMoreFiles) << pattern;
    }
    return found;
  }
};

using Names = std::vector<std::string>;

struct FindCase {
  const char* pattern;
  uint8_t mask;
  // Compared in order: "." and ".." come first, then the names sorted.
  Names expected;
};

// The mask adds hidden, system and directory entries to the normal ones and does not filter those
// out. A read-only file is therefore listed with mask 0, as 21, which is archive 20 plus read-only
// 01. Mask 0xFF includes the volume bit, yet no label appears.
TEST_F(FindTest, PatternsAndTheAttributeMaskSelectTheEntries) {
  const FindCase cases[] = {
      {"C:\\NET\\*.*", 0x00,
       {"ABC.DOC:20", "AC.TXT:20", "AXC.TXT:20", "LOCKED.TXT:21", "NOEXT:20",
        "README.TXT:20"}},
      {"C:\\NET\\*.*", kAttrDirectory,
       {".:10", "..:10", "ABC.DOC:20", "AC.TXT:20", "AXC.TXT:20", "DOS:10",
        "LOCKED.TXT:21", "NOEXT:20", "README.TXT:20"}},
      {"C:\\NET\\*.*", 0xFF,
       {".:10", "..:10", "ABC.DOC:20", "AC.TXT:20", "AXC.TXT:20", "DOS:10",
        "HIDDEN.SYS:22", "LOCKED.TXT:21", "NOEXT:20", "README.TXT:20",
        "SYSTEM.SYS:24"}},
      {"C:\\NET\\*.SYS", kAttrHidden, {"HIDDEN.SYS:22"}},
      {"C:\\NET\\*.SYS", kAttrSystem, {"SYSTEM.SYS:24"}},
      {"C:\\NET\\*.SYS", 0x00, {}},
      {"c:\\net\\*.txt", 0x00,
       {"AC.TXT:20", "AXC.TXT:20", "LOCKED.TXT:21", "README.TXT:20"}},
      {"C:\\NET\\A?C.*", 0x00, {"ABC.DOC:20", "AXC.TXT:20"}},
      {"C:\\NET\\*", 0x10, {".:10", "..:10", "DOS:10", "NOEXT:20"}},
      {"C:\\NET\\readme.TXT", 0x00, {"README.TXT:20"}},
      {"C:\\NET\\DOS", 0x00, {}},
      {"C:\\NET\\DOS", kAttrDirectory, {"DOS:10"}},
      {"C:\\NET\\DOS\\*.*", kAttrDirectory, {".:10", "..:10"}},
      {"C:\\NET\\NOTHERE.*", 0xFF, {}},
      {"C:\\NET\\", 0xFF, {}},
      {"C:\\*.*", 0xFF, {"NET:10"}},  // the root has no "." and ".."
      {"\\NET\\..\\*.*", kAttrDirectory, {"NET:10"}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(FindAll(c.pattern, c.mask), c.expected);
  }
}

TEST_F(FindTest, TheVolumeLabelIsFoundOnlyWithTheMaskExactlyVolume) {
  // The label comes from the drive's host folder name, "c".
  EXPECT_EQ(FindAll("C:\\*.*", kAttrVolume), Names{"C:08"});
  // The label belongs to the drive, so a search in a subfolder finds it too. The pattern still has
  // to match it, and "X*.*" does not match C.
  EXPECT_EQ(FindAll("C:\\NET\\*.*", kAttrVolume), Names{"C:08"});
  EXPECT_EQ(FindAll("C:\\X*.*", kAttrVolume), Names{});
  // With one more bit in the mask the search is an ordinary one, and no entry may carry the
  // label's attribute.
  for (const std::string& name : FindAll("C:\\*.*", kAttrVolume | kAttrDirectory)) {
    EXPECT_EQ(name.find(":08"), std::string::npos);
  }
}

TEST_F(FindTest, PathErrorsComeFromFindFirst) {
  FindData data{};
  EXPECT_EQ(dos_->FindFirst("C:\\NODIR\\*.*", 0xFF, &data), kDosPathNotFound);
  EXPECT_EQ(dos_->FindFirst("X:\\*.*", 0xFF, &data), kDosInvalidDrive);
  // The folder exists but the pattern has a character no name can hold, so this counts as nothing
  // found and not as a bad path.
  EXPECT_EQ(dos_->FindFirst("C:\\NET\\A+B.*", 0xFF, &data), kDosFileNotFound);
}

TEST_F(FindTest, EntriesCarrySizeAndTheHostTimeInDosForm) {
  struct timespec times[2] = {};
  // 14 March 2003, 15:09:26 UTC.
  times[0].tv_sec = times[1].tv_sec = 1047654566;
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("c/NET/readme.txt").c_str(), times, 0), 0);
  FindData data{};
  ASSERT_EQ(dos_->FindFirst("C:\\NET\\README.TXT", 0, &data), kDosOk);
  EXPECT_STREQ(data.name, "README.TXT");
  EXPECT_EQ(data.size, 5u);
  // Years since 1980 start at bit 9, the month at bit 5, and the day fills the low five bits:
  // 11776 + 96 + 14 = 11886.
  EXPECT_EQ(data.date, ((2003 - 1980) << 9) | (3 << 5) | 14);
  // Seconds are stored halved, here 13, so an odd second would be lost.
  EXPECT_EQ(data.time, (15 << 11) | (9 << 5) | (26 / 2));

  times[0].tv_sec = times[1].tv_sec = 100;  // 1970: before DOS's epoch
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("c/NET/readme.txt").c_str(), times, 0), 0);
  ASSERT_EQ(dos_->FindFirst("C:\\NET\\README.TXT", 0, &data), kDosOk);
  // Earlier times are raised to 1 January 1980 at midnight: year 0, month 1, day 1.
  EXPECT_EQ(data.date, (1 << 5) | 1);
  EXPECT_EQ(data.time, 0);
}

TEST_F(FindTest, NestedSearchesKeepTheirOwnPlace) {
  WriteHost("c/NET/DOS/INNER.TXT", "");
  FindData outer{};
  Names outerNames;
  ASSERT_EQ(dos_->FindFirst("C:\\NET\\*.*", 0xFF, &outer), kDosOk);
  do {
    outerNames.push_back(outer.name);
    if (std::string(outer.name) == "DOS") {
      EXPECT_EQ(FindAll("C:\\NET\\DOS\\*.*", 0xFF),
                (Names{".:10", "..:10", "INNER.TXT:20"}));
    }
  } while (dos_->FindNext(&outer) == kDosOk);
  // Nine entries besides "." and "..". INNER.TXT is not among them, which shows that the inner
  // search did not disturb the outer one.
  EXPECT_EQ(outerNames.size(), 11u);

  FindData garbage{};
  // Stands for a block that no FindFirst has filled; FindNext must turn it down and not follow its
  // bytes.
  std::memset(&garbage, 0x5A, sizeof garbage);
  EXPECT_EQ(dos_->FindNext(&garbage), kDosNoMoreFiles);
  // The outer search has already run out, and asking again gives the same answer.
  EXPECT_EQ(dos_->FindNext(&outer), kDosNoMoreFiles);

  // A failed FindFirst leaves data that continues no earlier search.
  FindData reused{};
  ASSERT_EQ(dos_->FindFirst("C:\\NET\\*.*", 0xFF, &reused), kDosOk);
  EXPECT_EQ(dos_->FindFirst("C:\\NET\\NONE.*", 0xFF, &reused), kDosFileNotFound);
  EXPECT_EQ(dos_->FindNext(&reused), kDosNoMoreFiles);
}

// None of the 500 searches is run to its end, so anything held for each until then would pile up.
// The latest must still continue, as four names match "*.TXT".
TEST_F(FindTest, AbandonedSearchesDoNotExhaustTheSearches) {
  FindData data{};
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(dos_->FindFirst("C:\\NET\\*.TXT", 0, &data), kDosOk);
  }
  EXPECT_EQ(dos_->FindNext(&data), kDosOk);
}

TEST_F(FindTest, HiddenAttributesFollowRenamesAndChildren) {
  // The file changes both its name and its folder, and must still show 22, hidden 02 plus archive
  // 20.
  ASSERT_EQ(dos_->Rename("C:\\NET\\HIDDEN.SYS", "C:\\NET\\DOS\\MOVED.SYS"), kDosOk);
  EXPECT_EQ(FindAll("C:\\NET\\DOS\\*.SYS", 0xFF), Names{"MOVED.SYS:22"});
  Snapshot snapshot;
  dos_->SaveTo(snapshot);
  std::unique_ptr<VirtualDos> child = MakeDos("C:\\");
  // The second DOS works on the same host folders and takes the attributes over from the snapshot.
  child->RestoreFrom(snapshot);
  FindData data{};
  ASSERT_EQ(child->FindFirst("C:\\NET\\DOS\\MOVED.SYS", kAttrHidden, &data), kDosOk);
  EXPECT_EQ(data.attribute, kAttrHidden | kAttrArchive);
  EXPECT_EQ(child->FindFirst("C:\\NET\\DOS\\MOVED.SYS", 0, &data), kDosFileNotFound);
  // A new file of the name is normal again.
  ASSERT_EQ(dos_->Delete("C:\\NET\\DOS\\MOVED.SYS"), kDosOk);
  ASSERT_EQ(WriteDos("C:\\NET\\DOS\\MOVED.SYS", ""), kDosOk);
  EXPECT_EQ(FindAll("C:\\NET\\DOS\\*.SYS", 0), Names{"MOVED.SYS:20"});
}

}  // namespace
}  // namespace vpc::testing
