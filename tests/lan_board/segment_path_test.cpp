// Segments named by a relative path: a socket in the user's runtime folder,
// which is $XDG_RUNTIME_DIR or a private folder made for the user.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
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

// Follows a relative ptp or vde target from plain string rewriting, through the choice of the
// user's folder, to real wires meeting there. The first test passes the folder in, while the later
// ones steer the choice through XDG_RUNTIME_DIR and TMPDIR. Those variables belong to the whole
// process, so an Environment object in the test changes them and puts them back when it goes out
// of scope. Folders come from mkdtemp, which keeps sockets and leftovers of other runs out of the
// way.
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
    // The old value is copied before setenv runs, because that call may invalidate the pointer
    // getenv gave. No value records "was unset", which is not the same as empty.
    saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    // Newest first, so that the oldest record of a name set several times is written last. After
    // the settings mine, theirs, mine the undo writes theirs, mine and then the value from before
    // the test.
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
  // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const char* made = mkdtemp(path.data());
  // A failure gives a path that should not exist, so the caller's next file step fails instead of
  // a std::string being built from null.
  return made != nullptr ? made : "/nonexistent";
}

// $XDG_RUNTIME_DIR is checked as the fallback folder is: a folder of the
// user's alone, not a link, not open to others. A refused one is never
// replaced by the other (the stations of one user would not meet).
TEST(SegmentPath, TheRuntimeFolderIsTheUsersAlone) {
  enum class Xdg { kUnset, kRelative, kEmpty, kSet };
  enum class Before { kNothing, kPrivate, kOpen, kWorldWritable, kLink, kOthers };
  struct Case {
    const char* what;
    Xdg xdg;
    Before before;  // what is at the folder in use before
    // The message after "FOLDER: " ("" taken).
    const char* refusal;
  };
  const std::string alone = "a wire's socket must be in a folder of this user's alone (mode 0700)";
  const Case cases[] = {
      {"unset: made", Xdg::kUnset, Before::kNothing, ""},
      {"relative: ignored", Xdg::kRelative, Before::kNothing, ""},
      {"empty: ignored", Xdg::kEmpty, Before::kNothing, ""},
      {"made before", Xdg::kUnset, Before::kPrivate, ""},
      {"open to others", Xdg::kUnset, Before::kOpen, "others may enter it (mode 0755); "},
      {"a link to a private folder", Xdg::kUnset, Before::kLink, "is a symbolic link; "},
      {"another's (as root)", Xdg::kUnset, Before::kOthers,
       "belongs to another user (uid 65534); "},
      {"runtime folder: private", Xdg::kSet, Before::kPrivate, ""},
      {"runtime folder: not there", Xdg::kSet, Before::kNothing, "No such file or directory"},
      {"runtime folder: world-writable", Xdg::kSet, Before::kWorldWritable,
       "others may enter it (mode 0777); "},
      {"runtime folder: open to others", Xdg::kSet, Before::kOpen,
       "others may enter it (mode 0755); "},
      {"runtime folder: a link to a private folder", Xdg::kSet, Before::kLink,
       "is a symbolic link; "},
      {"runtime folder: another's (as root)", Xdg::kSet, Before::kOthers,
       "belongs to another user (uid 65534); "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before == Before::kOthers && geteuid() != 0) continue;
    const std::string tmp = FreshFolder("runtime");
    const bool fallback = c.xdg != Xdg::kSet;
    const std::string folder = fallback ? tmp + "/parvo-" + std::to_string(getuid()) : tmp + "/run";
    if (c.before == Before::kPrivate || c.before == Before::kOpen ||
        c.before == Before::kWorldWritable || c.before == Before::kOthers) {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      chmod(folder.c_str(), c.before == Before::kOpen            ? 0755
                            : c.before == Before::kWorldWritable ? 0777
                                                                 : 0700);
      if (c.before == Before::kOthers) {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
      }
    }
    if (c.before == Before::kLink) {
      const std::string elsewhere = FreshFolder("elsewhere");
      ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    }
    Environment environment;
    environment.Set("TMPDIR", tmp);
    environment.Set("XDG_RUNTIME_DIR", c.xdg == Xdg::kUnset      ? std::optional<std::string>()
                                       : c.xdg == Xdg::kRelative ? std::optional<std::string>("run")
                                       : c.xdg == Xdg::kEmpty    ? std::optional<std::string>("")
                                                                 : std::optional<std::string>(folder));
    std::string problem;
    const std::string got = UserRuntimeFolder(&problem);
    const std::string named = fallback ? folder : "XDG_RUNTIME_DIR " + folder;
    if (*c.refusal != '\0') {
      EXPECT_EQ(got, "");
      const std::string refusal = c.refusal;
      EXPECT_EQ(problem, named + ": " + refusal + (refusal.back() == ' ' ? alone : ""));
      // The board's wire is refused with the same line before any program
      // runs.
      EXPECT_EQ(SegmentProblem("ptp://parvo-wire"), problem);
      continue;
    }
    EXPECT_EQ(got, folder) << problem;
    struct stat info{};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// What keeps a board off its wire is found before the program runs: a
// socket's name past the 107 bytes a Unix socket's address holds (exactly
// 107 is taken), a point-to-point socket's folder that is not there, a
// switch that is not running. Other kinds of wire are not looked at.
TEST(SegmentPath, AWireABoardCannotGetOnIsFoundBeforeItIsUsed) {
  const std::string tmp = FreshFolder("wires");
  Environment environment;
  environment.Set("TMPDIR", tmp);
  environment.Set("XDG_RUNTIME_DIR", std::nullopt);
  // A folder whose path is 100 bytes long.
  std::string deep = tmp;
  while (deep.size() < 100) deep += "/" + std::string(std::min<size_t>(20, 100 - deep.size() - 1), 'd');
  ASSERT_EQ(deep.size(), 100u);
  fs::create_directories(deep);
  std::string exact = tmp + "/";
  exact += std::string(107 - exact.size(), 'w');
  ASSERT_EQ(exact.size(), 107u);
  struct Case {
    std::string url;
    std::string problem;  // "" taken
  };
  const Case cases[] = {
      {"ptp://" + exact, ""},
      {"ptp://" + exact + "x", "\"ptp://" + exact + "x\": the socket's name would be 108 bytes "
                               "long, more than the 107 a Unix socket's name may have; use a "
                               "shorter folder"},
      {"ptp://" + deep + "/wire", ""},
      {"ptp://" + deep + "/wire-of-the-station", "\"ptp://" + deep + "/wire-of-the-station\": the "
                                                "socket's name would be 120 bytes long, more than "
                                                "the 107 a Unix socket's name may have; use a "
                                                "shorter folder"},
      {"ptp:///nonexistent/folder/wire",
       "\"ptp:///nonexistent/folder/wire\": the socket's folder /nonexistent/folder is not there"},
      // Relative: through the held runtime folder, however long its path.
      {"ptp://parvo-wire", ""},
      {"vde://" + tmp + "/no-switch",
       "\"vde://" + tmp + "/no-switch\": no VDE switch is running there (no " + tmp +
           "/no-switch/ctl)"},
      {"vde://" + deep, "\"vde://" + deep + "\": a socket in the switch's folder would be 113 bytes "
                        "long, more than the 107 a Unix socket's name may have; use a shorter "
                        "folder"},
      {"udp://127.0.0.1:5000", ""},
      {"vxvde://239.77.0.9", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentProblem(c.url), c.problem) << c.url;
  }
}

// The runtime folder is held from the first wire on: its path swapped for
// a link to another folder afterwards does not move the socket there.
TEST(SegmentPath, ARuntimeFolderSwappedForALinkMidRunKeepsItsSockets) {
  const std::string runtime = FreshFolder("held");
  const std::string elsewhere = FreshFolder("elsewhere");
  Environment environment;
  environment.Set("XDG_RUNTIME_DIR", runtime);
  std::string problem;
  const std::string first = SegmentForModule("ptp://parvo-wire", &problem);
  ASSERT_NE(first, "") << problem;
  const std::string moved = runtime + ".moved";
  ASSERT_EQ(rename(runtime.c_str(), moved.c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), runtime.c_str()), 0);
  const std::string again = SegmentForModule("ptp://parvo-wire", &problem);
  EXPECT_EQ(again, first);
  std::unique_ptr<Wire> wire = OpenVdeWire("ptp://parvo-wire", "held");
  std::vector<uint8_t> nothing;
  wire->Receive(nothing);
  EXPECT_TRUE(fs::exists(fs::symlink_status(moved + "/parvo-wire")))
      << "the socket is in the folder that was checked";
  EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere + "/parvo-wire")))
      << "nothing is made in the link's target";
}

std::vector<uint8_t> Frame(uint8_t fill) { return std::vector<uint8_t>(60, fill); }

// Whether `to` gets a frame `from` sends, within a second.
bool Hears(Wire& from, Wire& to, uint8_t fill) {
  std::vector<uint8_t> got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    // The frame is sent again about every 20 ms, so one lost before the other end is ready does
    // not decide the result. A pair that cannot hear each other costs the full second.
    from.Send(Frame(fill));
    for (int i = 0; i < 20; ++i) {
      // Comparing the contents lets frames left from an earlier call go by, which is why each call
      // in the test has its own fill byte.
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
    // This first use makes the wire settle on its folder while the variable still holds this
    // station's value. Without it, the next station's setting could decide for both.
    wire->Receive(nothing);
    return wire;
  };
  std::unique_ptr<Wire> first = station(mine);
  EXPECT_TRUE(fs::exists(mine + "/wire"));
  // The relative name must not become a socket in the working directory.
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
