// The programs' DOS file services over one file in memory, bound for the
// targets that feed a program's file reader (the configuration file, the
// installer's lists).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "tests/support/one_file_dos.h"

namespace fuzz {

class MemoryDos {
 public:
  MemoryDos() {
    platform::Services services;
    services.dosFiles = &dos_;
    platform::Bind(services);
  }
  // Every name now opens this file.
  void Holds(const uint8_t* data, size_t size) {
    dos_.contents.assign(reinterpret_cast<const char*>(data), size);
    dos_.exists = true;
  }
  const std::string& Contents() const { return dos_.contents; }

 private:
  testing_support::OneFileDos dos_;
};

}  // namespace fuzz
