// The persistent store keeps the old contents or the new ones whatever
// moment a save is interrupted at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/program_run.h"
#include "virtual_pc/core/file_store.h"

namespace {

std::vector<uint8_t> Filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

TEST(FileStoreTest, KeepsWhatWasSavedLast) {
  vpc::FileStore store(testing_support::MakeTempDir("store"));
  EXPECT_FALSE(store.Load("board0.eeprom").has_value());
  store.Save("board0.eeprom", Filled(128, 0x11));
  store.Save("board0.eeprom", Filled(64, 0x22));
  EXPECT_EQ(store.Load("board0.eeprom"), Filled(64, 0x22));
}

TEST(FileStoreTest, KeysCannotNameAPathOutsideTheDirectory) {
  const std::string folder = testing_support::MakeTempDir("store");
  vpc::FileStore store(folder);
  store.Save("../escape", Filled(4, 1));
  EXPECT_FALSE(std::filesystem::exists(folder + "/../escape.bin"));
  EXPECT_EQ(std::filesystem::path(store.PathFor("../escape")).parent_path(), folder);
  EXPECT_EQ(store.Load("../escape"), Filled(4, 1));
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
  EXPECT_EQ(vpc::FileStore(folder).Load("eeprom"), Filled(1 << 16, 0xAA));
  // The next save is not disturbed by the half-written leftover.
  vpc::FileStore(folder).Save("eeprom", Filled(8, 0x55));
  EXPECT_EQ(vpc::FileStore(folder).Load("eeprom"), Filled(8, 0x55));
}

}  // namespace
