// Find first / find next: a pattern's matches are listed when the search
// starts; the find data holds the search's number, the entries stay here.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "virtual_pc/dos/dos_clock.h"
#include "virtual_pc/dos/dos_names.h"
#include "virtual_pc/dos/virtual_dos.h"

namespace vpc {

using namespace platform;

namespace {

constexpr uint8_t kSelectable = kAttrHidden | kAttrSystem | kAttrDirectory;
// Tells our search number in the find data from leftovers of something else.
constexpr uint8_t kSearchMark[4] = {'V', 'D', 'O', 'S'};

uint8_t HostAttributes(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return kAttrDirectory;
  uint8_t attribute = kAttrArchive;
  if ((status.st_mode & S_IWUSR) == 0) attribute |= kAttrReadOnly;
  return attribute;
}

uint32_t SizeOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode) || status.st_size < 0) return 0;
  return status.st_size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(status.st_size);
}

}  // namespace

uint16_t VirtualDos::CollectEntries(const Resolved& where,
                                    const std::string& pattern,
                                    uint8_t attributeMask,
                                    std::vector<FoundEntry>* entries) const {
  std::optional<FcbName> fcb = FcbPattern(pattern);
  if (pattern.empty() || !fcb) return kDosOk;
  auto add = [&](const std::string& name, uint8_t attribute,
                 const struct stat& status) {
    if (attribute & kSelectable & ~attributeMask) return;
    if (!FcbMatches(*fcb, FcbForm(name))) return;
    DosDateTime stamp = ToDosDateTime(status.st_mtime);
    entries->push_back({attribute, stamp.time, stamp.date, SizeOf(status), name});
  };

  if (attributeMask == kAttrVolume) {
    const Drive& drive = drives_[where.drive];
    struct stat status {};
    if (drive.volumeLabel.empty() || ::fstat(drive.rootFd.Get(), &status) != 0) {
      return kDosOk;
    }
    std::string name = drive.volumeLabel.substr(0, 8);
    if (drive.volumeLabel.size() > 8) name.append(".").append(drive.volumeLabel, 8);
    if (FcbMatches(*fcb, FcbForm(name))) {
      DosDateTime stamp = ToDosDateTime(status.st_mtime);
      entries->push_back({kAttrVolume, stamp.time, stamp.date, 0, name});
    }
    return kDosOk;
  }

  if (!where.parent.empty()) {
    // A subdirectory's own "." and ".." entries come first, as on a disk.
    struct stat self {}, above {};
    Fd parentFolder;
    DosDirectory up(where.parent.begin(), where.parent.end() - 1);
    if (::fstat(where.parentFd.Get(), &self) == 0) {
      add(".", kAttrDirectory, self);
      if (OpenDirectory(where.drive, up, &parentFolder) == kDosOk &&
          ::fstat(parentFolder.Get(), &above) == 0) {
        add("..", kAttrDirectory, above);
      }
    }
  }
  for (const auto& [name, entry] : VisibleEntries(where.parentFd.Get())) {
    uint8_t attribute = HostAttributes(entry.status) |
                        ExtraAttributes(where.drive, where.parent, name);
    add(name, attribute, entry.status);
  }
  return kDosOk;
}

uint16_t VirtualDos::FindFirst(const char* pattern, uint8_t attributeMask,
                               FindData* data) {
  // Until a search starts, the find data names none: a FindNext on the data
  // of a failed FindFirst must not continue an older search.
  std::memset(data->reserved, 0, sizeof data->reserved);
  Resolved where;
  if (uint16_t error = Resolve(pattern, LastName::kPattern, &where)) {
    return error;
  }
  uint32_t id = nextSearchId_++;
  if (nextSearchId_ == 0) nextSearchId_ = 1;
  // The oldest search gives up its slot: a program that abandons searches
  // (as every program that stops at the first match does) never runs out.
  Search& search = searches_[id % searches_.size()];
  search = Search{id, {}, 0};
  CollectEntries(where, where.dosName, attributeMask, &search.entries);
  if (search.entries.empty()) {
    search = Search{};
    return kDosFileNotFound;
  }
  std::memcpy(data->reserved, kSearchMark, sizeof kSearchMark);
  std::memcpy(data->reserved + sizeof kSearchMark, &id, sizeof id);
  return NextFound(search, data);
}

uint16_t VirtualDos::FindNext(FindData* data) {
  uint32_t id = 0;
  std::memcpy(&id, data->reserved + sizeof kSearchMark, sizeof id);
  if (std::memcmp(data->reserved, kSearchMark, sizeof kSearchMark) != 0 ||
      id == 0) {
    return kDosNoMoreFiles;
  }
  Search& search = searches_[id % searches_.size()];
  if (search.id != id) return kDosNoMoreFiles;
  return NextFound(search, data);
}

uint16_t VirtualDos::NextFound(Search& search, FindData* data) {
  if (search.next >= search.entries.size()) {
    search = Search{};
    return kDosNoMoreFiles;
  }
  const FoundEntry& entry = search.entries[search.next++];
  data->attribute = entry.attribute;
  data->time = entry.time;
  data->date = entry.date;
  data->size = entry.size;
  std::memset(data->name, 0, sizeof data->name);
  std::memcpy(data->name, entry.name.c_str(),
              std::min(entry.name.size(), sizeof data->name - 1));
  return kDosOk;
}

}  // namespace vpc
