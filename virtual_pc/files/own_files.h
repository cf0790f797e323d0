// Files and folders the programs make in the state directory, where someone
// else may have planted a link or a folder of theirs: nothing there is
// written through a link, and a folder others can write to is not used.
#pragma once
#include <cstddef>
#include <string>

namespace vpc {

// Writes all of it; false (errno set) when a write fails.
bool WriteAll(int fd, const void* data, size_t size);

// "" when `path` is a folder of this user's that nobody else can write to;
// else a one-line problem naming it.
std::string OwnFolderProblem(const std::string& path);
// The same for the folder open as `folderFd` (`path` names it).
std::string OwnFolderProblem(const std::string& path, int folderFd);

// Makes a file that must not exist yet (never through a link), writes all
// of `bytes`, forces it to the disk and closes it, checking each step.
// Throws std::runtime_error naming the file; a file left half-made is
// removed.
void WriteNewFile(const std::string& path, const std::string& bytes);

}  // namespace vpc
