/*
 * Makes folders with short paths under /tmp and, unless told to keep them, removes them when their
 * level ends. A folder belongs to the innermost level open when it is made, so enter and leave
 * calls must pair up.
 */
#include "tests/support/short_folders.h"

#include <stdlib.h>

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temporary_folders.h"

namespace testing_support {
namespace {

// One list per level: the program's, a suite's, a test's.
std::vector<std::vector<std::string>>& Levels() {
  static std::vector<std::vector<std::string>> levels(1);
  return levels;
}

}  // namespace

std::string MakeShortFolder(const std::string& hint) {
  // With the hint cut to 8 characters the path has at most 26, which leaves room for a file name
  // within a Unix socket address.
  std::string pattern = "/tmp/parvo-" + hint.substr(0, 8) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no short folder for a socket: " << pattern;
    return "/nonexistent";
  }
  Levels().back().push_back(pattern);
  return pattern;
}

void EnterShortFolderLevel() { Levels().emplace_back(); }

void LeaveShortFolderLevel(bool keep) {
  for (const std::string& folder : Levels().back()) {
    if (keep) {
      std::printf("[   KEPT   ] and its sockets' folder %s\n", folder.c_str());
    } else {
      RemoveTree(folder);
    }
  }
  std::fflush(stdout);
  // The bottom level is emptied but not popped, so Levels().back() stays valid.
  if (Levels().size() > 1) {
    Levels().pop_back();
  } else {
    Levels().back().clear();
  }
}

}  // namespace testing_support
