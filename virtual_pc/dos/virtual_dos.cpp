// Construction, path resolution, the current drive and directories, the
// environment and the hand-over of that state to a child program.
#include "virtual_pc/dos/virtual_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "virtual_pc/dos/dos_names.h"

namespace vpc {

using namespace platform;

namespace {

// A label of our own for each drive: its host folder's name, cut down to
// the 11 characters a label holds.
std::string LabelFor(const std::string& hostRoot) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is used.
  // A root of "/" gives an empty base and so no label.
  std::string base = hostRoot.substr(hostRoot.find_last_of('/') + 1);
  std::string label;
  for (char c : UpperAscii(base)) {
    if (label.size() == 11) break;
    // Rejected characters are dropped before they count, so the 11 places go to usable ones.
    if (IsDosNameCharacter(c)) label += c;
  }
  return label;
}

// Resolves links and relative parts of a host path once, so the drive root may itself be given
// through a link. An empty result means the path could not be resolved.
std::string Canonical(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result = resolved;
  ::free(resolved);
  return result;
}

}  // namespace

VirtualDos::VirtualDos(const std::map<char, std::string>& drives,
                       const std::string& currentDirectory,
                       std::vector<std::string> environment)
    : environment_(std::move(environment)) {
  for (const auto& [letter, folder] : drives) {
    char upper = UpperAscii(std::string(1, letter))[0];
    if (upper < 'A' || upper > 'Z') {
      throw std::invalid_argument(std::string("drive '") + letter +
                                  "' is not a letter A-Z");
    }
    // The map treats 'c' and 'C' as different keys, but both land in slot 2 here; the mapped flag
    // catches the second.
    Drive& drive = drives_[upper - 'A'];
    if (drive.mapped) {
      throw std::invalid_argument(std::string("drive ") + upper +
                                  ": is given twice");
    }
    if (folder.empty() || folder[0] != '/') {
      throw std::invalid_argument(std::string("drive ") + upper + ": folder \"" +
                                  folder + "\" is not an absolute path");
    }
    drive.hostRoot = Canonical(folder);
    drive.rootFd = drive.hostRoot.empty() ? Fd() : OpenHostFolder(drive.hostRoot);
    if (!drive.rootFd.Valid()) {
      throw std::invalid_argument(std::string("drive ") + upper + ": folder \"" +
                                  folder + "\" is not an existing folder");
    }
    drive.mapped = true;
    drive.volumeLabel = LabelFor(drive.hostRoot);
  }

  ParsedPath parsed;
  int drive = 0;
  // The explicit drive is demanded separately, because ParseFor would silently fall back to the
  // default drive for a path without one.
  if (ParseFor(currentDirectory.c_str(), &parsed, &drive) != kDosOk ||
      parsed.drive < 0) {
    throw std::invalid_argument("current directory \"" + currentDirectory +
                                "\" is not a path with a mapped drive");
  }
  currentDrive_ = drive;
  if (ChangeDirectory(currentDirectory.c_str()) != kDosOk) {
    throw std::invalid_argument("current directory \"" + currentDirectory +
                                "\" does not exist");
  }
}

VirtualDos::~VirtualDos() = default;

// Parses a path and settles its drive: the given one, or the current one if none was written. On
// kDosOk the drive index refers to a mapped drive, so callers can index drives_ without checking
// again.
uint16_t VirtualDos::ParseFor(const char* dosPath, ParsedPath* parsed,
                              int* drive) const {
  if (uint16_t error = ParseDosPath(dosPath, parsed)) return error;
  *drive = parsed->drive < 0 ? currentDrive_ : parsed->drive;
  if (!drives_[*drive].mapped) return kDosInvalidDrive;
  return kDosOk;
}

// Walks down from the drive root one component at a time, matching each DOS name to its host entry
// and opening that folder relative to the previous one. *out is set only on success, while
// *hostPath may already hold part of the path when an error is returned.
uint16_t VirtualDos::OpenDirectory(int drive, const DosDirectory& directory,
                                   Fd* out, std::string* hostPath) const {
  // Works on a duplicate, because each step replaces and closes the folder before it; rootFd
  // itself has to stay open.
  Fd folder = DuplicateFolder(drives_[drive].rootFd.Get());
  if (hostPath) *hostPath = drives_[drive].hostRoot;
  for (const std::string& name : directory) {
    std::optional<HostEntry> entry = LookupEntry(folder.Get(), name);
    if (!entry || !S_ISDIR(entry->status.st_mode)) return kDosPathNotFound;
    folder = OpenSubfolder(folder.Get(), entry->hostName);
    if (!folder.Valid()) return kDosPathNotFound;
    if (hostPath) *hostPath += "/" + entry->hostName;
  }
  // Catches a failed duplicate when the directory is the root and the loop did not run.
  if (!folder.Valid()) return kDosPathNotFound;
  *out = std::move(folder);
  return kDosOk;
}

// Applies the components to the drive's directory: "." stays, ".." climbs
// (never above the root), a name must be a plain DOS name.
static uint16_t Walk(const std::vector<std::string>& components,
                     DosDirectory* directory) {
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      // Climbing is done on the list of names alone, without looking at the host: "NONE\..\A"
      // leaves just A, whether or not NONE exists.
      if (!directory->empty()) directory->pop_back();
      continue;
    }
    std::optional<std::string> name = CanonicalDosName(component);
    if (!name || IsDeviceName(*name)) return kDosPathNotFound;
    directory->push_back(*name);
  }
  return kDosOk;
}

// Splits off the last component, applies the others to the starting directory, opens the resulting
// parent and then looks the last name up in it. Callers must check both the return value and the
// exists and blocked flags, and should not use *out after an error, since it may be partly filled.
uint16_t VirtualDos::Resolve(const char* dosPath, LastName lastName,
                             Resolved* out, std::string* hostPath) const {
  ParsedPath parsed;
  int drive = 0;
  if (uint16_t error = ParseFor(dosPath, &parsed, &drive)) {
    return error;
  }
  *out = Resolved{};
  out->drive = drive;
  // A path without a leading separator starts from the current directory of its own drive, so
  // "A:X" depends on drive A even while C is current.
  DosDirectory directory =
      parsed.fromRoot ? DosDirectory{} : drives_[drive].current;

  std::vector<std::string> inner = parsed.components;
  std::string last;
  bool lastIsName = false;
  if (!inner.empty()) {
    const std::string& tail = inner.back();
    // A final "." or ".." is left in inner for Walk to apply, since it has no name to look up in a
    // parent.
    if (tail != "." && tail != "..") {
      last = tail;
      lastIsName = true;
      inner.pop_back();
    }
  }
  if (uint16_t error = Walk(inner, &directory)) return error;

  // A pattern leaves before the name checks below, because wildcards would not pass as a plain DOS
  // name.
  if (lastName == LastName::kPattern) {
    // The pattern is whatever follows the last separator; "C:\SUB\" and
    // "C:\SUB\.." leave none.
    out->parent = directory;
    out->dosName = parsed.trailingSeparator ? std::string() : last;
    return OpenDirectory(drive, directory, &out->parentFd, hostPath);
  }

  if (!lastIsName) {
    // The path names a directory reached through "." or ".." (or the current
    // directory itself): resolve it as its parent plus its own name.
    if (directory.empty()) {
      out->isRoot = true;
      out->exists = true;
      out->isDirectory = true;
      return OpenDirectory(drive, directory, &out->parentFd, hostPath);
    }
    // For "C:\A\B\.." the walk leaves {A}; this turns it into the name A with the root as its
    // parent, the same result as for "C:\A".
    last = directory.back();
    directory.pop_back();
  }
  std::optional<std::string> name = CanonicalDosName(last);
  // The parent is opened before the name is judged, so a missing parent reports kDosPathNotFound
  // even when the last name is also unacceptable.
  if (uint16_t error = OpenDirectory(drive, directory, &out->parentFd, hostPath)) {
    return error;
  }
  out->parent = directory;
  if (!name) return kDosFileNotFound;
  if (IsDeviceName(*name)) return kDosAccessDenied;
  out->dosName = *name;
  out->hostName = *name;
  if (std::optional<HostEntry> entry = LookupEntry(out->parentFd.Get(), *name)) {
    out->exists = true;
    out->hostName = entry->hostName;
    out->isDirectory = S_ISDIR(entry->status.st_mode);
  } else {
    struct stat status {};
    // LookupEntry found nothing usable, yet a successful stat of the upper case name shows that
    // the slot is taken, for example by a link.
    out->blocked = ::fstatat(out->parentFd.Get(), name->c_str(), &status,
                             AT_SYMLINK_NOFOLLOW) == 0;
  }
  // "C:\NAME\" names a directory: never a file, never one to be made.
  if (parsed.trailingSeparator && !out->isDirectory) return kDosPathNotFound;
  if (hostPath) *hostPath += "/" + out->hostName;
  return kDosOk;
}

// A blocked name resolves without an error, so it is turned into kDosAccessDenied here rather than
// handing out a host path to an unusable entry.
std::optional<std::string> VirtualDos::MapToHost(const char* dosPath,
                                                 uint16_t* error) const {
  Resolved resolved;
  std::string hostPath;
  uint16_t status = Resolve(dosPath, LastName::kPlain, &resolved, &hostPath);
  if (status == kDosOk && resolved.blocked) status = kDosAccessDenied;
  if (error) *error = status;
  if (status != kDosOk) return std::nullopt;
  return hostPath;
}

std::string VirtualDos::CurrentPath() const {
  return std::string(1, char('A' + currentDrive_)) + ":\\" +
         JoinDirectory(drives_[currentDrive_].current);
}

// True when the directory is a leading part of the drive's current one: with {A, B} current, {},
// {A} and {A, B} match but {A, C} does not. The size test comes first because std::equal would
// otherwise read past the end of current.
bool VirtualDos::IsCurrentOrAbove(int drive,
                                  const DosDirectory& directory) const {
  const DosDirectory& current = drives_[drive].current;
  return directory.size() <= current.size() &&
         std::equal(directory.begin(), directory.end(), current.begin());
}

uint16_t VirtualDos::MakeDirectory(const char* path) {
  Resolved where;
  uint16_t error = Resolve(path, LastName::kPlain, &where);
  // A last name DOS refuses is reported as access denied for this call, whereas removing or
  // changing directory reports path not found.
  if (error == kDosFileNotFound) return kDosAccessDenied;
  if (error) return error;
  if (where.exists || where.blocked) return kDosAccessDenied;
  DosDirectory full = where.parent;
  full.push_back(where.dosName);
  // Measured on the full path below the root, separators included, the same limit ChangeDirectory
  // applies; a longer directory could not be made current.
  if (JoinDirectory(full).size() > kMaxDirectoryLength) return kDosPathNotFound;
  if (::mkdirat(where.parentFd.Get(), where.dosName.c_str(), 0777) != 0) {
    return kDosAccessDenied;
  }
  return kDosOk;
}

uint16_t VirtualDos::RemoveDirectory(const char* path) {
  Resolved where;
  uint16_t error = Resolve(path, LastName::kPlain, &where);
  if (error == kDosFileNotFound) return kDosPathNotFound;
  if (error) return error;
  if (where.isRoot) return kDosAccessDenied;
  if (!where.exists || !where.isDirectory) return kDosPathNotFound;
  DosDirectory full = where.parent;
  full.push_back(where.dosName);
  // Neither the drive's current directory nor one above it may go, or that drive's stored
  // directory would name a missing folder. Other drives' directories are not compared.
  if (IsCurrentOrAbove(where.drive, full)) return kDosCurrentDirectory;
  // Uses the host's spelling, which may differ in case from the DOS name. AT_REMOVEDIR refuses a
  // folder that is not empty, which ends as access denied.
  if (::unlinkat(where.parentFd.Get(), where.hostName.c_str(), AT_REMOVEDIR) !=
      0) {
    return kDosAccessDenied;
  }
  // Otherwise a later entry of the same name would inherit the hidden or system attribute.
  extraAttributes_.erase(AttributeKey(where.drive, where.parent, where.dosName));
  return kDosOk;
}

// Sets the directory of the drive the path names and leaves the current drive alone. The stored
// list changes only after the checks pass, so a failed call keeps the old directory.
uint16_t VirtualDos::ChangeDirectory(const char* path) {
  Resolved where;
  uint16_t error = Resolve(path, LastName::kPlain, &where);
  if (error == kDosFileNotFound || error == kDosAccessDenied) {
    return kDosPathNotFound;
  }
  if (error) return error;
  if (!where.exists || !where.isDirectory) return kDosPathNotFound;
  DosDirectory full = where.parent;
  // The root has an empty dosName; pushing it would store an empty component instead of an empty
  // list.
  if (!where.isRoot) full.push_back(where.dosName);
  if (JoinDirectory(full).size() > kMaxDirectoryLength) return kDosPathNotFound;
  drives_[where.drive].current = std::move(full);
  return kDosOk;
}

uint8_t VirtualDos::GetCurrentDrive() { return uint8_t(currentDrive_); }

uint16_t VirtualDos::SetCurrentDrive(uint8_t drive) {
  // Counts drives from 0 = A, unlike GetCurrentDirectory below.
  if (drive >= drives_.size() || !drives_[drive].mapped) return kDosInvalidDrive;
  currentDrive_ = drive;
  return kDosOk;
}

uint16_t VirtualDos::GetCurrentDirectory(uint8_t drive, char* buffer) {
  // Here 0 means the current drive and 1 is A, so 3 selects index 2, drive C.
  int index = drive == 0 ? currentDrive_ : drive - 1;
  if (index >= int(drives_.size()) || !drives_[index].mapped) {
    return kDosInvalidDrive;
  }
  // ChangeDirectory keeps every current directory within the 64 bytes.
  std::string joined = JoinDirectory(drives_[index].current);
  // Copies the terminator as well: at most 63 characters plus one. The root gives an empty string,
  // with no drive or leading backslash.
  std::memcpy(buffer, joined.c_str(), joined.size() + 1);
  return kDosOk;
}

// Compares names without regard to case and returns the first match. The pointer leads into the
// stored entry, so it is valid only as long as environment_ is unchanged: for "PATH=C:\DOS" it
// points 5 characters in.
const char* VirtualDos::GetEnvironment(const char* name) {
  if (name == nullptr) return nullptr;
  std::string wanted = UpperAscii(name);
  for (const std::string& entry : environment_) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    if (UpperAscii(std::string_view(entry).substr(0, equals)) == wanted) {
      return entry.c_str() + equals + 1;
    }
  }
  return nullptr;
}

// Builds the key from DOS names, not host names, so the spelling on the host does not matter.
// Saving and restoring rely on this same form.
std::string VirtualDos::AttributeKey(int drive, const DosDirectory& parent,
                                     const std::string& name) const {
  DosDirectory full = parent;
  full.push_back(name);
  return std::string(1, char('A' + drive)) + ":\\" + JoinDirectory(full);
}

uint8_t VirtualDos::ExtraAttributes(int drive, const DosDirectory& parent,
                                    const std::string& name) const {
  auto found = extraAttributes_.find(AttributeKey(drive, parent, name));
  return found == extraAttributes_.end() ? 0 : found->second;
}

// The state a child program shares: one line per item,
//   drive <letter>
//   cwd <letter> <directory>
//   attr <value> <path>
void VirtualDos::SaveTo(Snapshot& snapshot) const {
  std::ostringstream text;
  text << "drive " << char('A' + currentDrive_) << '\n';
  for (size_t i = 0; i < drives_.size(); ++i) {
    if (!drives_[i].mapped) continue;
    text << "cwd " << char('A' + i) << ' ' << JoinDirectory(drives_[i].current)
         << '\n';
  }
  // The path goes last on its line, so that reading can take everything after the value.
  for (const auto& [path, value] : extraAttributes_) {
    text << "attr " << int(value) << ' ' << path << '\n';
  }
  std::string blob = text.str();
  snapshot["dos"] = std::vector<uint8_t>(blob.begin(), blob.end());
}

// Without a "dos" entry the state stays as it is. Otherwise directories are applied line by line,
// while the current drive and the attributes are gathered first and put in place at the end.
void VirtualDos::RestoreFrom(const Snapshot& snapshot) {
  auto found = snapshot.find("dos");
  if (found == snapshot.end()) return;
  std::istringstream text(std::string(found->second.begin(), found->second.end()));
  std::string line;
  std::map<std::string, uint8_t> attributes;
  int drive = currentDrive_;
  while (std::getline(text, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "drive") {
      char letter = 0;
      fields >> letter;
      int index = letter - 'A';
      // An unmapped or invalid letter is ignored and the present drive kept.
      if (index >= 0 && index < int(drives_.size()) && drives_[index].mapped) {
        drive = index;
      }
    } else if (kind == "cwd") {
      char letter = 0;
      std::string directory;
      fields >> letter;
      // For a drive at its root nothing follows the letter, so directory stays empty and the path
      // becomes for example "C:\", which selects the root.
      std::getline(fields >> std::ws, directory);
      // Through ChangeDirectory, so that a directory that no longer exists
      // leaves the drive where it is.
      std::string path = std::string(1, letter) + ":\\" + directory;
      ChangeDirectory(path.c_str());
    } else if (kind == "attr") {
      int value = 0;
      std::string path;
      fields >> value;
      std::getline(fields >> std::ws, path);
      // Keeps only the two bits this map is meant to hold, whatever the text says.
      attributes[path] = uint8_t(value & (kAttrHidden | kAttrSystem));
    }
  }
  currentDrive_ = drive;
  // Replaces the whole map, so attributes missing from the snapshot are cleared rather than merged
  // with the old ones.
  extraAttributes_ = std::move(attributes);
}

}  // namespace vpc
