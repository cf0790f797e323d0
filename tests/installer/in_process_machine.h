// A small in-process stand-in for the PC Parvoset runs on: the real virtual
// DOS over two temporary folders (A: the driver disk copy, C: the hard
// disk), a text screen in memory, scripted keys, and a command interpreter
// that records what it was asked to run. For the pieces whose faults a
// headless run cannot provoke (a short write, an interpreter that fails).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/program_run.h"
#include "virtual_pc/dos/virtual_dos.h"

namespace parvoset_test {

class MemoryVideo : public platform::Video {
 public:
  uint8_t* TextMemory(uint16_t segment) override {
    return segment == 0xB800 ? cells : nullptr;
  }
  uint8_t GetVideoMode() override { return 3; }
  void SetCursorShape(uint8_t, uint8_t) override {}
  void SetCursorPosition(uint8_t, uint8_t r, uint8_t c) override {
    row = r;
    column = c;
  }
  platform::CursorState GetCursor(uint8_t) override { return {0x0A, 0x0B, row, column}; }
  void ScrollUp(uint8_t, uint8_t attribute, uint8_t, uint8_t, uint8_t, uint8_t) override {
    for (int i = 0; i < 2000; ++i) {
      cells[2 * i] = ' ';
      cells[2 * i + 1] = attribute;
    }
  }
  uint16_t ReadCharAttrAtCursor(uint8_t) override { return 0; }
  void WriteCharAttr(uint8_t, uint8_t, uint8_t, uint16_t) override {}
  void WriteChar(uint8_t, uint8_t, uint16_t) override {}

  std::string Text(int r, int c, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(cells[(r * 80 + c + i) * 2]);
    return out;
  }
  // Whether any row holds the text.
  bool Shows(const std::string& text) const {
    for (int r = 0; r < 25; ++r) {
      if (Text(r, 0, 80).find(text) != std::string::npos) return true;
    }
    return false;
  }

  uint8_t cells[4000] = {};
  uint8_t row = 0;
  uint8_t column = 0;
};

// Keys for both the BIOS and the DOS console; Enter when the script is out.
class ScriptedKeys : public platform::Keyboard, public platform::Console {
 public:
  uint16_t ReadKey() override {
    ++keysRead;
    if (bios.empty()) return 0x1C0D;
    const uint16_t key = bios.front();
    bios.pop_front();
    return key;
  }
  bool KeyAvailable(uint16_t*) override { return true; }
  uint8_t DirectInput() override {
    if (console.empty()) return 0x0D;
    const uint8_t byte = console.front();
    console.pop_front();
    return byte;
  }
  void DirectOutput(uint8_t character) override { echoed += static_cast<char>(character); }

  std::deque<uint16_t> bios;
  std::deque<uint8_t> console;
  std::string echoed;
  int keysRead = 0;
};

class RecordingCommands : public platform::Commands {
 public:
  uint16_t Execute(const char* interpreter, const char* commandLine, uint8_t* exitCode) override {
    calls.push_back(std::string(interpreter) + " /c " + commandLine);
    if (exitCode != nullptr) *exitCode = 0;
    return working.count(interpreter) != 0 ? platform::kDosOk : platform::kDosFileNotFound;
  }
  std::set<std::string> working;  // interpreters that start
  std::vector<std::string> calls;
};

// The virtual DOS, except that writes to files whose DOS path contains
// `shortWritesTo` stop after half of the data (a full disk), and that with
// `killAtChange` = N the program is as good as killed at the N-th call that
// changes the disk (a create, write, delete, rename or new folder): that
// call and every later one reach nothing, as nothing of a killed process
// reaches the disk.
class DiskFullDos : public platform::DosFiles {
 public:
  explicit DiskFullDos(vpc::VirtualDos& dos) : dos_(dos) {}
  uint16_t Create(const char* path, uint8_t attributes, platform::DosHandle* handle) override {
    if (Killed()) return platform::kDosAccessDenied;
    const uint16_t rc = dos_.Create(path, attributes, handle);
    if (rc == platform::kDosOk && !shortWritesTo.empty() &&
        std::string(path).find(shortWritesTo) != std::string::npos) {
      full_.insert(*handle);
    }
    return rc;
  }
  uint16_t Open(const char* path, uint8_t mode, platform::DosHandle* handle) override {
    if (dead_) return platform::kDosAccessDenied;
    return dos_.Open(path, mode, handle);
  }
  uint16_t Close(platform::DosHandle handle) override {
    full_.erase(handle);
    const uint16_t rc = dos_.Close(handle);
    return dead_ ? uint16_t{platform::kDosInvalidHandle} : rc;
  }
  uint16_t Read(platform::DosHandle h, void* b, uint16_t n, uint16_t* done) override {
    return dos_.Read(h, b, n, done);
  }
  uint16_t Write(platform::DosHandle h, const void* b, uint16_t n, uint16_t* done) override {
    if (Killed()) {
      *done = 0;
      return platform::kDosWriteFault;
    }
    if (full_.count(h) != 0) n = static_cast<uint16_t>(n / 2);
    return dos_.Write(h, b, n, done);
  }
  uint16_t Seek(platform::DosHandle h, uint8_t o, int32_t off, uint32_t* pos) override {
    return dos_.Seek(h, o, off, pos);
  }
  uint16_t Commit(platform::DosHandle h) override { return dos_.Commit(h); }
  uint16_t FindFirst(const char* p, uint8_t m, platform::FindData* d) override {
    return dos_.FindFirst(p, m, d);
  }
  uint16_t FindNext(platform::FindData* d) override { return dos_.FindNext(d); }
  uint16_t MakeDirectory(const char* p) override {
    return Killed() ? uint16_t{platform::kDosAccessDenied} : dos_.MakeDirectory(p);
  }
  uint16_t RemoveDirectory(const char* p) override { return dos_.RemoveDirectory(p); }
  uint16_t ChangeDirectory(const char* p) override { return dos_.ChangeDirectory(p); }
  uint16_t Delete(const char* p) override {
    return Killed() ? uint16_t{platform::kDosAccessDenied} : dos_.Delete(p);
  }
  uint16_t Rename(const char* a, const char* b) override {
    return Killed() ? uint16_t{platform::kDosAccessDenied} : dos_.Rename(a, b);
  }
  uint8_t GetCurrentDrive() override { return dos_.GetCurrentDrive(); }
  uint16_t SetCurrentDrive(uint8_t d) override { return dos_.SetCurrentDrive(d); }
  uint16_t GetCurrentDirectory(uint8_t d, char* b) override { return dos_.GetCurrentDirectory(d, b); }
  const char* GetEnvironment(const char* n) override { return dos_.GetEnvironment(n); }

  // Back to life, with the count of changes made so far started afresh.
  void Revive(int killAt) {
    killAtChange = killAt;
    changes = 0;
    dead_ = false;
  }

  std::string shortWritesTo;
  int killAtChange = 0;  // 0: never
  int changes = 0;       // calls that changed (or were to change) the disk

 private:
  bool Killed() {
    ++changes;
    if (killAtChange != 0 && changes >= killAtChange) dead_ = true;
    return dead_;
  }

  bool dead_ = false;
  vpc::VirtualDos& dos_;
  std::set<platform::DosHandle> full_;
};

class InProcessMachine : public ::testing::Test {
 protected:
  void SetUp() override { Boot({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\"}); }
  void TearDown() override { platform::Bind({}); }

  void Boot(std::vector<std::string> environment) {
    root = testing_support::MakeTempDir("installer");
    std::filesystem::create_directories(root + "/A");
    std::filesystem::create_directories(root + "/C");
    dos = std::make_unique<vpc::VirtualDos>(
        std::map<char, std::string>{{'A', root + "/A"}, {'C', root + "/C"}}, "A:\\",
        std::move(environment));
    files = std::make_unique<DiskFullDos>(*dos);
    platform::Services services;
    services.video = &video;
    services.keyboard = &keys;
    services.console = &keys;
    services.dosFiles = files.get();
    services.commands = &commands;
    platform::Bind(services);
  }

  void PutA(const std::string& path, const std::string& text) {
    testing_support::WriteFile(root + "/A/" + path, text);
  }
  void PutC(const std::string& path, const std::string& text) {
    testing_support::WriteFile(root + "/C/" + path, text);
  }
  std::string ReadC(const std::string& path) const {
    return testing_support::ReadFile(root + "/C/" + path);
  }
  bool ExistsC(const std::string& path) const {
    return std::filesystem::exists(root + "/C/" + path);
  }

  std::string root;
  MemoryVideo video;
  ScriptedKeys keys;
  RecordingCommands commands;
  std::unique_ptr<vpc::VirtualDos> dos;
  std::unique_ptr<DiskFullDos> files;
};

}  // namespace parvoset_test
