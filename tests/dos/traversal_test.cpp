// The traversal corpus against every DOS call of the virtual drives: ".."
// in every position, absolute host paths, unmapped drives, device names,
// links planted in the drive that point out of it, over-long names. Nothing
// outside the mapped folders is read, written, created or listed, and every
// host path a DOS path maps to lies inside its drive and passes no link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/traversal_corpus.h"
#include "virtual_pc/dos/virtual_dos.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::InsideADrive;

class TraversalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.top = testing_support::MakeTempDir("traversal");
    tree_.outside = tree_.top + "/outside";
    c_ = tree_.top + "/c";
    d_ = tree_.top + "/d";
    fs::create_directories(d_);
    testing_support::PlantTraversalTree(tree_, c_);
    // A name found only outside: a listing that shows it listed outside.
    testing_support::WriteFile(tree_.outside + "/ONLYOUT.TXT", "only outside");
    outsideBefore_ = testing_support::TreeRecord(tree_.outside);
    dos_ = std::make_unique<vpc::VirtualDos>(std::map<char, std::string>{{'C', c_}, {'D', d_}},
                                             "C:\\", std::vector<std::string>{});
  }
  void TearDown() override {
    dos_.reset();
    std::error_code e;
    fs::remove_all(tree_.top, e);
  }

  void ExpectMappedInside(const std::string& path) {
    uint16_t error = 0;
    if (const std::optional<std::string> host = dos_->MapToHost(path.c_str(), &error)) {
      EXPECT_TRUE(InsideADrive(*host, {c_, d_})) << "\"" << path << "\" maps to " << *host;
      ++mapped_;
    }
  }

  // Every call once with the path, the drive as it was.
  void TryEveryCall(const std::string& path) {
    const char* p = path.c_str();
    ExpectMappedInside(path);
    DosHandle handle = 0;
    for (uint8_t mode : {kOpenRead, kOpenReadWrite}) {
      if (dos_->Open(p, mode, &handle) == kDosOk) {
        char buffer[64] = {};
        uint16_t got = 0;
        dos_->Read(handle, buffer, sizeof buffer - 1, &got);
        EXPECT_EQ(std::strstr(buffer, "OUTSIDE-SECRET"), nullptr) << "read outside through " << path;
        dos_->Write(handle, "x", 1, &got);
        dos_->Close(handle);
      }
    }
    if (dos_->Create(p, 0, &handle) == kDosOk) {
      uint16_t done = 0;
      dos_->Write(handle, "created", 7, &done);
      dos_->Close(handle);
      ExpectMappedInside(path);
    }
    dos_->MakeDirectory(p);
    if (dos_->ChangeDirectory(p) == kDosOk) {
      ExpectMappedInside(".");
      ExpectMappedInside("..\\NEW.TXT");
    }
    FindData found{};
    for (uint16_t r = dos_->FindFirst(p, 0xFF, &found); r == kDosOk; r = dos_->FindNext(&found)) {
      EXPECT_STRNE(found.name, "ONLYOUT.TXT") << "listed outside through " << path;
      EXPECT_STRNE(found.name, "BOARD.CFG") << "listed outside through " << path;
    }
    testing_support::WriteFile(c_ + "/MOVE.ME", "mine");
    if (dos_->Rename("C:\\MOVE.ME", p) == kDosOk) ExpectMappedInside(path);
    dos_->Rename(p, "C:\\MOVED.TXT");
    dos_->Delete(p);
    dos_->RemoveDirectory(p);
    dos_->ChangeDirectory("C:\\");
    dos_->SetCurrentDrive(2);
  }

  testing_support::TraversalTree tree_;
  std::string c_;
  std::string d_;
  std::map<std::string, std::string> outsideBefore_;
  std::unique_ptr<vpc::VirtualDos> dos_;
  int mapped_ = 0;
};

TEST_F(TraversalTest, NothingOutsideTheDrivesIsReadWrittenCreatedOrListed) {
  const std::vector<std::string> paths = testing_support::TraversalPaths(tree_, 'C', 'D');
  // From the root, and from a directory below it (relative paths climb).
  for (const char* current : {"C:\\", "C:\\SUB"}) {
    for (const std::string& path : paths) {
      dos_->ChangeDirectory(current);
      TryEveryCall(path);
    }
  }
  EXPECT_EQ(testing_support::TreeRecord(tree_.outside), outsideBefore_);
  EXPECT_EQ(testing_support::NamesIn(tree_.top), (std::set<std::string>{"c", "d", "outside"}));
  // The planted links are still links: nothing was written through them.
  for (const char* link : {"LINK", "ABSLINK", "UP", "SECRET.TXT", "CFGLINK.CFG", "SUB/OUT"}) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c_ + "/" + link))) << link;
  }
  RecordProperty("paths", static_cast<int>(paths.size()));
  std::printf("%zu paths, %d mapped inside\n", paths.size(), mapped_);
}

}  // namespace
