// The persistent store keeps the old contents or the new ones whatever
// moment a save is interrupted at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/program_run.h"
#include "virtual_pc/files/bounded_file.h"
#include "virtual_pc/files/file_store.h"

namespace {

constexpr size_t kBound = 1 << 16;

std::vector<uint8_t> Filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

TEST(FileStoreTest, KeepsWhatWasSavedLast) {
  vpc::FileStore store(testing_support::MakeTempDir("store"));
  EXPECT_FALSE(store.Load("board0.eeprom", kBound).has_value());
  store.Save("board0.eeprom", Filled(128, 0x11));
  store.Save("board0.eeprom", Filled(64, 0x22));
  EXPECT_EQ(store.Load("board0.eeprom", kBound), Filled(64, 0x22));
}

TEST(FileStoreTest, KeysCannotNameAPathOutsideTheDirectory) {
  const std::string folder = testing_support::MakeTempDir("store");
  vpc::FileStore store(folder);
  store.Save("../escape", Filled(4, 1));
  EXPECT_FALSE(std::filesystem::exists(folder + "/../escape.bin"));
  EXPECT_EQ(std::filesystem::path(store.PathFor("../escape")).parent_path(), folder);
  EXPECT_EQ(store.Load("../escape", kBound), Filled(4, 1));
}

TEST(FileStoreTest, ASaveKilledMidwayLeavesTheOldContents) {
  const std::string folder = testing_support::MakeTempDir("store");
  vpc::FileStore(folder).Save("eeprom", Filled(1 << 16, 0xAA));
  const pid_t pid = fork();
  if (pid == 0) {
    vpc::FileStore store(folder);
    store.midwayHook = [] { raise(SIGKILL); };
    store.Save("eeprom", Filled(1 << 16, 0x55));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was to be interrupted";
  EXPECT_EQ(vpc::FileStore(folder).Load("eeprom", kBound), Filled(1 << 16, 0xAA));
  // The next save is not disturbed by the half-written leftover.
  vpc::FileStore(folder).Save("eeprom", Filled(8, 0x55));
  EXPECT_EQ(vpc::FileStore(folder).Load("eeprom", kBound), Filled(8, 0x55));
}

// What someone else may have put where the store keeps a key, and what a
// load then says. None of it is opened for reading, and nothing is read
// beyond the bound (a link to /dev/zero would grow the process for ever).
struct Planted {
  const char* name;
  std::function<void(const std::string& file)> plant;
  const char* problem;  // after "FILE: "
};

void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }

class PlantedInTheStore : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedInTheStore, IsRefusedWithOneLine) {
  const std::string folder = testing_support::MakeTempDir("store");
  vpc::FileStore store(folder);
  const std::string file = store.PathFor("board0.eeprom");
  GetParam().plant(file);
  try {
    store.Load("board0.eeprom", 128);
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), file + ": " + GetParam().problem);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedInTheStore,
    ::testing::Values(
        Planted{"LinkToAnEndlessDevice",
                [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); },
                "is a symbolic link, not a file of the machine's state"},
        Planted{"LinkToAFile",
                [](const std::string& f) {
                  std::ofstream(f + ".elsewhere") << std::string(128, 'x');
                  std::filesystem::create_symlink(f + ".elsewhere", f);
                },
                "is a symbolic link, not a file of the machine's state"},
        Planted{"Fifo", [](const std::string& f) { mkfifo(f.c_str(), 0600); },
                "is a FIFO, not a file of the machine's state"},
        Planted{"Folder", [](const std::string& f) { std::filesystem::create_directory(f); },
                "is a directory, not a file of the machine's state"},
        Planted{"OneByteTooMany", [](const std::string& f) { std::ofstream(f) << std::string(129, 'x'); },
                "larger than 128 bytes, too large for a file of the machine's state"}),
    [](const ::testing::TestParamInfo<Planted>& param) { return std::string(param.param.name); });

TEST(FileStoreTest, ABoundIsTheLargestFileThatLoads) {
  const std::string folder = testing_support::MakeTempDir("store");
  vpc::FileStore store(folder);
  store.Save("eeprom", Filled(128, 0x5A));
  EXPECT_EQ(store.Load("eeprom", 128), Filled(128, 0x5A));
  EXPECT_THROW(store.Load("eeprom", 127), std::runtime_error);
}

// A link planted in place of the save's temporary file or of the file
// itself is replaced, never written through: the file it points to keeps
// its contents.
TEST(FileStoreTest, ASaveNeverWritesThroughAPlantedLink) {
  const std::string folder = testing_support::MakeTempDir("store");
  const std::string victim = testing_support::MakeTempDir("victim") + "/precious";
  std::ofstream(victim) << "precious";
  vpc::FileStore store(folder);
  for (const std::string& name : {store.PathFor("eeprom") + ".new", store.PathFor("eeprom")}) {
    std::filesystem::remove(store.PathFor("eeprom") + ".new");
    std::filesystem::remove(store.PathFor("eeprom"));
    std::filesystem::create_symlink(victim, name);
    store.Save("eeprom", Filled(16, 0x11));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << name;
    EXPECT_EQ(store.Load("eeprom", 16), Filled(16, 0x11)) << name;
  }
}

// The folder is held from the store's start: its path swapped for a link to
// another folder while the program runs (someone who could rename it)
// does not move the next save there.
TEST(FileStoreTest, AFolderSwappedForALinkMidRunKeepsItsFiles) {
  const std::string top = testing_support::MakeTempDir("swap");
  const std::string folder = top + "/state";
  const std::string elsewhere = top + "/elsewhere";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(elsewhere);
  vpc::FileStore store(folder);
  store.Save("board0.eeprom", Filled(16, 0x11));
  std::filesystem::rename(folder, top + "/moved");
  std::filesystem::create_directory_symlink(elsewhere, folder);
  store.Save("board0.eeprom", Filled(16, 0x22));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing is written in the link's target";
  EXPECT_EQ(store.Load("board0.eeprom", 16), Filled(16, 0x22));
  EXPECT_EQ(vpc::FileStore(top + "/moved").Load("board0.eeprom", 16), Filled(16, 0x22));
  // A store started on the link itself refuses it rather than follow it.
  EXPECT_THROW(vpc::FileStore(folder).Save("board0.eeprom", Filled(16, 0x33)), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// The bound holds while a file is read, not only by the size it gives:
// a file of /proc says it is empty and then gives more.
TEST(BoundedFile, AFileGivingMoreThanItsSizeSaysIsStoppedAtTheBound) {
  std::string problem;
  struct stat status {};
  ASSERT_EQ(stat("/proc/self/status", &status), 0);
  ASSERT_EQ(status.st_size, 0) << "a file of /proc gives no size";
  EXPECT_FALSE(vpc::ReadBoundedFile("/proc/self/status", vpc::BoundedFile{"test file", 16, true},
                                    &problem)
                   .has_value());
  EXPECT_EQ(problem, "/proc/self/status: larger than 16 bytes, too large for a test file");
  EXPECT_TRUE(vpc::ReadBoundedFile("/proc/self/status", vpc::BoundedFile{"test file", 1 << 20, true},
                                   &problem)
                  .has_value())
      << problem;
}

}  // namespace
