// The persistent store as files in the state directory, one per key. A save
// writes a temporary file, forces it to the disk, renames it over the old
// one and forces the directory: a program killed at any moment leaves the
// old contents or the new ones, never a mixture.
#pragma once
#include <functional>
#include <string>

#include "virtual_pc/files/persistent_store.h"

namespace vpc {

class FileStore : public PersistentStore {
 public:
  // The folder is opened here, once (O_DIRECTORY | O_NOFOLLOW), or taken as
  // a copy of `folderFd` when one is given: every file is reached relative
  // to that descriptor, so swapping the folder's path for a link while the
  // program runs changes nothing. `directory` names the files in messages.
  explicit FileStore(std::string directory, int folderFd = -1);
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // A link, FIFO, device or folder in place of the file is refused with a
  // one-line std::runtime_error naming it, and never opened for reading.
  std::optional<std::vector<uint8_t>> Load(const std::string& key, size_t limit) override;
  // Throws std::runtime_error when the contents cannot be saved.
  void Save(const std::string& key, const std::vector<uint8_t>& data) override;

  // The file a key is kept in.
  std::string PathFor(const std::string& key) const;

  // Called after the first half of a save's data has been written to the
  // temporary file (tests use it to interrupt a save midway).
  std::function<void()> midwayHook;

 private:
  std::string directory_;
  int folder_ = -1;
  int openError_ = 0;  // why the folder could not be opened
};

}  // namespace vpc
