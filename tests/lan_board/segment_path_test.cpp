// Segments named by a relative path: a socket in the user's runtime folder,
// which is $XDG_RUNTIME_DIR or a private folder made for the user.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "virtual_pc/network/segment_path.h"
#include "virtual_pc/lan_board/wire.h"

namespace lan_board {
namespace {

namespace fs = std::filesystem;

TEST(SegmentPath, ARelativePathOfAPtpOrVdeUrlGoesIntoTheRuntimeFolder) {
  struct Case {
    const char* url;
    const char* onHost;
  };
  const Case cases[] = {
      {"ptp://parvo-wire", "ptp:///run/user/7/parvo-wire"},
      {"vde://parvo-switch", "vde:///run/user/7/parvo-switch"},
      {"ptp://pair/two[x]", "ptp:///run/user/7/pair/two[x]"},
      {"ptp:///tmp/parvo-wire", "ptp:///tmp/parvo-wire"},
      {"vde:///tmp/parvo-switch", "vde:///tmp/parvo-switch"},
      {"ptp://", "ptp://"},
      {"parvo-switch", "parvo-switch"},  // libvdeplug's bare path, as written
      {"udp://127.0.0.1:5000/127.0.0.1:5001", "udp://127.0.0.1:5000/127.0.0.1:5001"},
      {"vxvde://239.0.0.1", "vxvde://239.0.0.1"},
      {"tap://tap0", "tap://tap0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentOnHost(c.url, "/run/user/7"), c.onHost) << c.url;
    EXPECT_EQ(SegmentInRuntimeFolder(c.url), std::string(c.url) != c.onHost) << c.url;
  }
}

// Sets the variables for the test's life and puts them back after it.
class Environment {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = getenv(name);
    saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string FreshFolder(const std::string& hint) {
  std::string pattern = testing::TempDir() + "/" + hint + "XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const char* made = mkdtemp(path.data());
  return made != nullptr ? made : "/nonexistent";
}

TEST(SegmentPath, TheRuntimeFolderIsTheUsersAlone) {
  enum class Before { kNothing, kPrivate, kOpen, kLink };
  struct Case {
    const char* what;
    const char* runtime;  // XDG_RUNTIME_DIR; nullptr: unset
    Before before;        // what is at TMPDIR/parvo-UID before
    bool fallback;        // the folder is TMPDIR/parvo-UID (else XDG_RUNTIME_DIR)
    bool refused;
  };
  const Case cases[] = {
      {"runtime folder set", "/run/user/4242", Before::kNothing, false, false},
      {"unset: made", nullptr, Before::kNothing, true, false},
      {"relative: ignored", "run", Before::kNothing, true, false},
      {"empty: ignored", "", Before::kNothing, true, false},
      {"made before", nullptr, Before::kPrivate, true, false},
      {"open to others", nullptr, Before::kOpen, true, true},
      {"a link to a private folder", nullptr, Before::kLink, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tmp = FreshFolder("runtime");
    const std::string fallback = tmp + "/parvo-" + std::to_string(getuid());
    if (c.before == Before::kPrivate || c.before == Before::kOpen) {
      ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
      chmod(fallback.c_str(), c.before == Before::kOpen ? 0755 : 0700);
    }
    if (c.before == Before::kLink) {
      const std::string elsewhere = FreshFolder("elsewhere");
      ASSERT_EQ(symlink(elsewhere.c_str(), fallback.c_str()), 0);
    }
    Environment environment;
    environment.Set("TMPDIR", tmp);
    environment.Set("XDG_RUNTIME_DIR",
                    c.runtime != nullptr ? std::optional<std::string>(c.runtime) : std::nullopt);
    std::string problem;
    const std::string folder = UserRuntimeFolder(&problem);
    if (c.refused) {
      EXPECT_EQ(folder, "");
      EXPECT_EQ(problem, fallback + ": not a folder of this user's alone (mode 0700)");
      continue;
    }
    EXPECT_EQ(folder, c.fallback ? fallback : c.runtime) << problem;
    if (c.fallback) {
      struct stat info{};
      ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
  }
}

std::vector<uint8_t> Frame(uint8_t fill) { return std::vector<uint8_t>(60, fill); }

// Whether `to` gets a frame `from` sends, within a second.
bool Hears(Wire& from, Wire& to, uint8_t fill) {
  std::vector<uint8_t> got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    from.Send(Frame(fill));
    for (int i = 0; i < 20; ++i) {
      if (to.Receive(got) && got == Frame(fill)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return false;
}

// Two stations of "ptp://wire" meet when they have one runtime folder, and
// not when each has its own (two users, or two sessions given their own).
TEST(SegmentPath, StationsOfOneRuntimeFolderMeetThereAndNoOthers) {
  const std::string mine = FreshFolder("mine");
  const std::string theirs = FreshFolder("theirs");
  Environment environment;
  // Each wire takes the folder when it is first used.
  const auto station = [&](const std::string& runtime) {
    environment.Set("XDG_RUNTIME_DIR", runtime);
    std::unique_ptr<Wire> wire = OpenVdeWire("ptp://wire", "test station");
    std::vector<uint8_t> nothing;
    wire->Receive(nothing);
    return wire;
  };
  std::unique_ptr<Wire> first = station(mine);
  EXPECT_TRUE(fs::exists(mine + "/wire"));
  EXPECT_FALSE(fs::exists("wire"));
  std::unique_ptr<Wire> other = station(theirs);
  EXPECT_TRUE(fs::exists(theirs + "/wire"));
  EXPECT_FALSE(Hears(*other, *first, 0x5A));
  std::unique_ptr<Wire> second = station(mine);
  EXPECT_TRUE(Hears(*second, *first, 0xA5));
  EXPECT_TRUE(Hears(*first, *second, 0x3C));
}

}  // namespace
}  // namespace lan_board
