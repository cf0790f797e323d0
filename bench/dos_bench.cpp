// Costs of the virtual DOS: resolving a path (the host name already upper
// case, or matched without regard to case by listing the folder), a whole
// find first/next run, and reading a text file line by line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/dos_stream.h"
#include "platform/platform.h"
#include "virtual_pc/dos/virtual_dos.h"

namespace {

constexpr int kFilesInFolder = 500;

// A drive whose folder NET holds kFilesInFolder files named in upper case
// and as many in lower case, and a 64 KB text file.
class BenchDrive {
 public:
  BenchDrive() {
    char pattern[] = "/tmp/vdos-bench-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/c/NET");
    for (int i = 0; i < kFilesInFolder; ++i) {
      std::ofstream(root_ + "/c/NET/UP" + std::to_string(i) + ".TXT") << i;
      std::ofstream(root_ + "/c/NET/low" + std::to_string(i) + ".txt") << i;
    }
    std::ofstream text(root_ + "/c/LINES.TXT", std::ios::binary);
    for (int i = 0; text.tellp() < 65536; ++i) {
      text << "DEVICE=C:\\NWCLIENT\\LINE" << i << ".SYS\r\n";
    }
    text.close();
    dos_ = std::make_unique<vpc::VirtualDos>(
        std::map<char, std::string>{{'C', root_ + "/c"}}, "C:\\",
        std::vector<std::string>{});
  }
  ~BenchDrive() {
    dos_.reset();
    std::filesystem::remove_all(root_);
  }
  vpc::VirtualDos& Dos() { return *dos_; }

 private:
  std::string root_;
  std::unique_ptr<vpc::VirtualDos> dos_;
};

void BM_MapUpperCaseName(benchmark::State& state) {
  BenchDrive drive;
  for (auto _ : state) {
    benchmark::DoNotOptimize(drive.Dos().MapToHost("C:\\NET\\UP250.TXT"));
  }
}
BENCHMARK(BM_MapUpperCaseName);

void BM_MapLowerCaseHostName(benchmark::State& state) {
  BenchDrive drive;
  for (auto _ : state) {
    benchmark::DoNotOptimize(drive.Dos().MapToHost("C:\\NET\\LOW250.TXT"));
  }
}
BENCHMARK(BM_MapLowerCaseHostName);

void BM_FindAllInFolder(benchmark::State& state) {
  BenchDrive drive;
  platform::FindData data{};
  for (auto _ : state) {
    int found = 0;
    for (uint16_t error = drive.Dos().FindFirst("C:\\NET\\*.*", 0xFF, &data);
         error == 0; error = drive.Dos().FindNext(&data)) {
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindAllInFolder);

void BM_ReadTextLines(benchmark::State& state) {
  BenchDrive drive;
  platform::Services saved = platform::Bound();
  platform::Services services;
  services.dosFiles = &drive.Dos();
  platform::Bind(services);
  char line[80];
  for (auto _ : state) {
    platform::DosStream stream;
    stream.Open("C:\\LINES.TXT", platform::DosStream::Mode::kRead, true);
    int lines = 0;
    while (stream.ReadLine(line, sizeof line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
  platform::Bind(saved);
}
BENCHMARK(BM_ReadTextLines);

}  // namespace
