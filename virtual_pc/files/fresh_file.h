// Files the programs write outside the virtual PC's drives (pictures, the
// screen dumps, a recording of keys, a capture): in folders where someone
// else may have left a link, a FIFO or a device under the name about to be
// written. Each is made afresh as NAME.new with O_CREAT | O_EXCL |
// O_NOFOLLOW relative to its folder's descriptor and renamed over NAME
// within that folder, so nothing is ever written through what was there;
// one a child program goes on with is opened without following a link and
// only when it is a plain file.
#pragma once
#include <string>

namespace vpc {

// A folder held by its descriptor: everything in it is reached relative to
// the descriptor, so a swap of its path for a link changes nothing.
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Opens `path` as a folder (a link as the last part is not followed when
  // `followLink` is false). False with a one-line *problem naming it.
  bool Open(const std::string& path, bool followLink, std::string* problem);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The folder as messages name it.
  const std::string& Path() const { return path_; }
  // PATH/NAME, for messages.
  std::string Shown(const std::string& name) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// The folder and the last part of a path ("dumps/screens" -> "dumps",
// "screens"; "screens" -> ".", "screens").
void SplitPath(const std::string& path, std::string* folder, std::string* name);

// A file being made: NAME.new in its folder until Commit renames it.
class FreshFile {
 public:
  FreshFile() = default;
  ~FreshFile();
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  // Makes NAME.new in `folder` (a leftover of that name, whatever it is, is
  // removed first, never followed). NAME itself, when it is there, must be a
  // plain file or a link (which the rename replaces, never its target): a
  // folder, FIFO, socket or device there is refused. False with a one-line
  // *problem naming the file.
  bool Create(const HeldFolder& folder, const std::string& name, std::string* problem);
  int Descriptor() const { return fd_; }
  // Hands the descriptor over (to a FILE*, say); Commit still renames.
  int Release();
  // Renames NAME.new over NAME within the folder (closing the descriptor if
  // still held). False with *problem, and the temporary removed.
  bool Commit(std::string* problem);
  // Removes NAME.new (closing the descriptor if still held).
  void Abandon();

 private:
  int folder_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string shown_;
  bool pending_ = false;
};

// A file written as a run goes (the screen dumps, a recording): made
// afresh as a FreshFile and renamed into place at once; the descriptor
// (O_APPEND) writes to it from then on. -1 with a one-line *problem naming
// the path.
int MakeFileInPlace(const std::string& path, std::string* problem);

// Opens `path` to write at its end (a child program going on with its
// parent's file): never through a link, and only a plain file; one that is
// not there is made as MakeFileInPlace makes it. -1 with a one-line
// *problem.
int OpenPlainFileToAppend(const std::string& path, std::string* problem);

}  // namespace vpc
