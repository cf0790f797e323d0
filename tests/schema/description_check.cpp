// Tells for each machine description named on the command line whether the
// programs accept it: one line per file, "ok" or "refused: MESSAGE". The
// machine is chosen and built the way a program does it with PARVO_MACHINE
// naming the file (a state directory of its own), so everything the programs
// check is checked. Used by the schema test.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/session/machine_selection.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/parvo-check-XXXXXX";
  const char* state = mkdtemp(pattern.data());
  if (state == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    try {
      setenv("PARVO_MACHINE", argv[i], 1);
      host::CreateMachine(host::SelectMachine("PARVOLIN", state), state);
      std::cout << "ok\n";
    } catch (const std::exception& e) {
      std::string message = e.what();
      for (char& c : message) {
        if (c == '\n') c = ' ';
      }
      std::cout << "refused: " << message << "\n";
    }
  }
  std::error_code ignored;
  fs::remove_all(state, ignored);
  return 0;
}
