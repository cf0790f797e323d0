// The state directory of a virtual PC (PARVO_STATE): where its EEPROMs, its
// virtual hard disk and its lock live.
#pragma once
#include <string>

#include "virtual_pc/files/fresh_file.h"

namespace host {

// PARVO_STATE, else $XDG_STATE_HOME/parvo, else ~/.local/state/parvo, as an
// absolute path (a relative one counts from the current directory).
std::string StateDirectoryFromEnvironment();

// Creates the directory (and its parents) and opens it once into *folder
// (never through a link). False with a one-line *problem when it cannot be
// made, or when it is not fit to hold the state: another's, open to others,
// in a folder others could swap it in (open to them without the sticky
// bit, or another user's), or already holding files that are not a state
// directory's (an empty folder, or one a run made, is taken).
bool MakeStateDirectory(const std::string& path, vpc::HeldFolder* folder, std::string* problem);
bool MakeStateDirectory(const std::string& path, std::string* problem);

// Holds the state directory for one running program at a time. A child
// program started by the holder inherits the lock's open file (the
// descriptor named in PARVO_LOCK_FD) and shares it with its parent.
class StateLock {
 public:
  StateLock() = default;
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

  // Takes the lock, or adopts the one the parent handed over. False with a
  // one-line *problem when another program holds it.
  bool Acquire(const vpc::HeldFolder& folder, std::string* problem);
  bool Acquire(const std::string& directory, std::string* problem);
  // The lock's descriptor (closed on exec; the one child that shares the
  // lock is given a copy explicitly).
  int Descriptor() const { return fd_; }
  // Whether the lock was handed over by a parent program.
  bool Inherited() const { return inherited_; }

 private:
  int fd_ = -1;
  bool inherited_ = false;
};

}  // namespace host
