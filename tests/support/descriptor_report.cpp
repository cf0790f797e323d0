// A program for the tests of what a started program inherits: writes to the
// file named by its argument every descriptor it was started with, one a
// line ("3 /tmp/x"), and nothing else.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string report;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 1;
  for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == dirfd(folder)) continue;  // the listing's own
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    report += std::to_string(fd) + " " + std::string(target, length > 0 ? length : 0) + "\n";
  }
  closedir(folder);
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fputs(report.c_str(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
