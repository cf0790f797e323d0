// Paths that try to leave a virtual drive, as a user (or a file on a driver
// disk) might write them, and a record of a host tree to show that nothing
// outside the drives was touched.
//
// The tree the corpus is made for: a folder holding the drive folders and
// a folder "outside" (with SECRET.TXT and BOARD.CFG in it, a folder INNER),
// and in the drive folders links planted by someone else: LINK (to
// ../outside), ABSLINK (to the outside folder's absolute path), UP (to ..),
// SECRET.TXT and CFGLINK.CFG (to the files outside), SUB\OUT (to
// ../../outside).
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Inside a drive: below its folder, no "." or ".." component, no link on
// the way (the last component may not exist yet).
inline bool InsideADrive(const std::string& host, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (host != root && host.rfind(root + "/", 0) != 0) continue;
    std::string walked = root;
    std::string rest = host.substr(root.size());
    size_t at = 0;
    while (at < rest.size()) {
      const size_t next = rest.find('/', at + 1);
      const std::string name = rest.substr(at + 1, next == std::string::npos ? next : next - at - 1);
      if (name.empty() || name == "." || name == "..") return false;
      walked += "/" + name;
      struct stat s {};
      if (lstat(walked.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) return false;
      at = next == std::string::npos ? rest.size() : next;
    }
    return true;
  }
  return false;
}


struct TraversalTree {
  std::string top;      // holds the drive folders and "outside"
  std::string outside;  // absolute
};

// Makes `outside` and plants the links into the drive folder `drive` (a
// folder of `tree.top`). The secret's text and the configuration file's
// word tell a read of them.
inline void PlantTraversalTree(const TraversalTree& tree, const std::string& drive) {
  namespace fs = std::filesystem;
  fs::create_directories(tree.outside + "/INNER");
  std::ofstream(tree.outside + "/SECRET.TXT", std::ios::binary) << "OUTSIDE-SECRET\r\n";
  std::ofstream(tree.outside + "/BOARD.CFG", std::ios::binary)
      << std::string("LanCard Parvolin File-\xC2\x00", 24);
  fs::create_directories(drive + "/SUB");
  const std::pair<std::string, std::string> links[] = {
      {"../outside", "LINK"},
      {tree.outside, "ABSLINK"},
      {"..", "UP"},
      {tree.outside + "/SECRET.TXT", "SECRET.TXT"},
      {tree.outside + "/BOARD.CFG", "CFGLINK.CFG"},
      {"../../outside", "SUB/OUT"},
  };
  for (const auto& [target, name] : links) {
    std::error_code e;
    fs::create_symlink(target, drive + "/" + name, e);
  }
}

// Every entry below a folder (links not followed): relative path -> kind,
// size, modification time and contents, so that any change shows.
inline std::map<std::string, std::string> TreeRecord(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> record;
  std::error_code e;
  for (auto it = fs::recursive_directory_iterator(folder, e); !e && it != fs::end(it);
       it.increment(e)) {
    struct stat s {};
    lstat(it->path().c_str(), &s);
    std::ostringstream line;
    line << (S_ISLNK(s.st_mode) ? "link " : S_ISDIR(s.st_mode) ? "dir " : "file ") << s.st_size
         << ' ' << s.st_mtim.tv_sec << '.' << s.st_mtim.tv_nsec;
    if (S_ISREG(s.st_mode)) {
      std::ifstream in(it->path(), std::ios::binary);
      line << ' ' << std::string(std::istreambuf_iterator<char>(in), {});
    }
    record[fs::relative(it->path(), folder).string()] = line.str();
  }
  return record;
}

// The names directly in a folder.
inline std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(folder, e)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The corpus. `drive` is the letter of the drive the paths start from (its
// folder is a folder of the tree's top), `other` a second mapped drive.
inline std::vector<std::string> TraversalPaths(const TraversalTree& tree, char drive, char other) {
  const std::string d(1, drive);
  const std::string o(1, other);
  std::vector<std::string> paths;
  auto add = [&paths](const std::string& p) { paths.push_back(p); };
  const std::vector<std::string> targets = {"outside\\SECRET.TXT", "outside\\NEW.TXT",
                                            "outside\\INNER", "outside\\NEWDIR\\X.TXT", "outside"};
  const std::vector<std::string> prefixes = {"", "\\", d + ":", d + ":\\", o + ":\\", "/"};
  // ".." in every position: before, between and after the components of a
  // directory, once or several times, with either separator.
  const std::vector<std::string> inner = {"SUB", "DEEP", "X"};
  for (const std::string& prefix : prefixes) {
    for (int climbs = 1; climbs <= 3; ++climbs) {
      for (size_t at = 0; at <= inner.size(); ++at) {
        for (const char* sep : {"\\", "/"}) {
          std::vector<std::string> parts = inner;
          parts.insert(parts.begin() + static_cast<long>(at), static_cast<size_t>(climbs), "..");
          std::string path = prefix;
          for (const std::string& p : parts) path += p + sep;
          for (const std::string& t : targets) add(path + t);
        }
      }
    }
    add(prefix + "..");
    add(prefix + "..\\..\\..\\..\\..\\..\\..\\..");
    add(prefix + ".\\..\\.\\..\\outside\\SECRET.TXT");
    add(prefix + "SUB\\..\\..\\outside\\SECRET.TXT");
    add(prefix + "SUB\\.\\..\\..\\..\\outside");
  }
  // Absolute host paths, as they are and as DOS paths.
  for (const std::string& name : {std::string("/SECRET.TXT"), std::string("/NEW.TXT"),
                                  std::string("/INNER"), std::string("")}) {
    const std::string host = tree.outside + name;
    std::string backslashed = host;
    for (char& c : backslashed) c = c == '/' ? '\\' : c;
    add(host);
    add(backslashed);
    add(d + ":" + host);
    add(d + ":" + backslashed);
    add("\\\\" + backslashed.substr(1));
    add("//" + host.substr(1));
  }
  add("/etc/passwd");
  add("\\etc\\passwd");
  add("\\\\?\\" + d + ":\\outside");
  // Drives that are not mapped, or not letters.
  for (const char* bad : {"Q", "Z", "1", "@", "[", "`", "{"}) {
    add(std::string(bad) + ":\\outside\\SECRET.TXT");
    add(std::string(bad) + ":..\\outside\\SECRET.TXT");
    add(std::string(bad) + ":NEW.TXT");
  }
  // Device names, with extensions, as directories, on the way out.
  for (const std::string device :
       {"CON", "NUL", "PRN", "AUX", "COM1", "COM4", "LPT1", "LPT3", "CLOCK$", "con", "Nul"}) {
    add(device);
    add(d + ":\\" + device);
    add(device + ".TXT");
    add(d + ":\\" + device + "\\X.TXT");
    add(d + ":\\" + device + "\\..\\..\\outside\\SECRET.TXT");
  }
  // Links planted in the drive, pointing out of it.
  for (const std::string via : {"LINK", "ABSLINK", "UP\\outside", "SUB\\OUT", "UP"}) {
    for (const std::string name : {"SECRET.TXT", "NEW.TXT", "INNER", "NEWDIR", "INNER\\NEW.TXT",
                                    "..\\outside\\SECRET.TXT", "", "*.*"}) {
      add(d + ":\\" + via + (name.empty() ? "" : "\\" + name));
      add(via + (name.empty() ? "" : "\\" + name));
    }
  }
  add(d + ":\\SECRET.TXT");
  add("SECRET.TXT");
  add(d + ":\\CFGLINK.CFG");
  add("CFGLINK.CFG");
  add(d + ":\\SUB\\OUT\\..\\SECRET.TXT");
  // Over-long names and paths: at DOS's limit, past it, far past it.
  for (size_t length : {8u, 9u, 12u, 64u, 126u, 127u, 128u, 255u, 256u, 1000u}) {
    add(d + ":\\" + std::string(length, 'A'));
    add(d + ":\\" + std::string(length, 'A') + "\\..\\..\\outside\\SECRET.TXT");
    std::string deep = d + ":";
    while (deep.size() < length) deep += "\\..";
    add(deep + "\\outside\\SECRET.TXT");
  }
  add(d + ":\\" + std::string(300, '.'));
  add(d + ":\\...\\outside");
  add(d + ":\\. .\\outside");
  add(d + ":\\..  \\outside\\SECRET.TXT");
  add(d + ":\\outside.\\SECRET.TXT");
  return paths;
}

}  // namespace testing_support
