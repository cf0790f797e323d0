// The files a run writes outside the virtual PC's drives (a snap's picture,
// the screen dumps, a recording of keys, an F12 picture) land in folders
// someone else may have prepared: a link to another file, a link to
// nowhere, or a FIFO nobody reads, left under the name the file is made as
// (NAME.new) or under its own name. None is written through or waited on:
// the file a link points to keeps its contents, nothing is made where a
// dangling link points, and the run ends as it would have.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/screen/screen_shots.h"
#include "host/terminal/key_recorder.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::RunRequest;

enum class Planted { kLinkToAFile, kLinkToNowhere, kFifo };

struct Plant {
  const char* name;
  Planted what;
  bool atTheTemporary;  // at NAME.new, else at NAME itself
};

const Plant kPlants[] = {
    {"a link to a file, at the temporary name", Planted::kLinkToAFile, true},
    {"a link to nowhere, at the temporary name", Planted::kLinkToNowhere, true},
    {"a FIFO, at the temporary name", Planted::kFifo, true},
    {"a link to a file, at the name", Planted::kLinkToAFile, false},
    {"a link to nowhere, at the name", Planted::kLinkToNowhere, false},
};

// A folder with a victim file and the plant at `name` (or NAME.new).
struct Prepared {
  std::string folder;
  std::string victim;
  std::string nowhere;

  Prepared(const Plant& plant, const std::string& name) {
    folder = testing_support::MakeTempDir("planted");
    victim = testing_support::MakeTempDir("victim") + "/precious";
    nowhere = testing_support::MakeTempDir("nowhere") + "/made-through-a-link";
    testing_support::WriteFile(victim, "precious");
    const std::string at = folder + "/" + name + (plant.atTheTemporary ? ".new" : "");
    switch (plant.what) {
      case Planted::kLinkToAFile:
        fs::create_symlink(victim, at);
        break;
      case Planted::kLinkToNowhere:
        fs::create_symlink(nowhere, at);
        break;
      case Planted::kFifo:
        EXPECT_EQ(mkfifo(at.c_str(), 0600), 0);
        break;
    }
  }

  // The victim untouched, nothing made through a dangling link, and the
  // file itself a plain file of its own that holds `start`.
  void ExpectNoHarm(const std::string& name, const std::string& start) const {
    EXPECT_EQ(testing_support::ReadFile(victim), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    const fs::path file = folder + "/" + name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
    EXPECT_EQ(testing_support::ReadFile(file.string()).substr(0, start.size()), start) << file;
  }
};

TEST(PlantedOutputs, ASnapsPictureIsMadeAfreshBesideWhateverWasLeft) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.name);
    const Prepared prepared(plant, "menu.png");
    RunRequest request;
    request.keys = "snap:menu";
    request.env["PARVO_SHOTS"] = prepared.folder;
    request.timeoutSeconds = 30;
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 124) << result.standardError;
    prepared.ExpectNoHarm("menu.png", "\x89PNG");
  }
}

TEST(PlantedOutputs, TheScreenDumpsAreMadeAfreshBesideWhateverWasLeft) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.name);
    const Prepared prepared(plant, "screens");
    RunRequest request;
    request.keys = "snap:menu";
    request.env["PARVO_SCREEN"] = prepared.folder + "/screens";
    request.timeoutSeconds = 30;
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 124) << result.standardError;
    prepared.ExpectNoHarm("screens", "");
    EXPECT_NE(testing_support::ReadFile(prepared.folder + "/screens").find("menu"),
              std::string::npos);
  }
}

// The dumps' own name taken by a FIFO or a device is refused with one line
// before the run (the rename would only replace the node, but a FIFO is
// what a user may have made to read the dumps as they come).
TEST(PlantedOutputs, ADumpFileThatIsAFifoIsRefusedBeforeTheRun) {
  const std::string folder = testing_support::MakeTempDir("planted");
  ASSERT_EQ(mkfifo((folder + "/screens").c_str(), 0600), 0);
  RunRequest request;
  request.keys = "snap:menu";
  request.env["PARVO_SCREEN"] = folder + "/screens";
  request.timeoutSeconds = 30;
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardError,
            "parvolin: " + folder + "/screens: is a FIFO, not a file; it is not replaced\n");
}

TEST(PlantedOutputs, ARecordingIsMadeAfreshBesideWhateverWasLeft) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.name);
    const Prepared prepared(plant, "keys.txt");
    host::KeyRecorder recorder;
    std::string problem;
    ASSERT_TRUE(recorder.Open(prepared.folder + "/keys.txt", false, &problem)) << problem;
    recorder.Comment("a recording");
    EXPECT_TRUE(recorder.Close());
    prepared.ExpectNoHarm("keys.txt", "# a recording");
  }
}

// A child going on with its parent's recording appends only to a plain
// file, never through a link put in its place meanwhile.
TEST(PlantedOutputs, ARecordingGoneOnWithIsNeverWrittenThroughALink) {
  const std::string folder = testing_support::MakeTempDir("planted");
  const std::string victim = testing_support::MakeTempDir("victim") + "/precious";
  testing_support::WriteFile(victim, "precious");
  fs::create_symlink(victim, folder + "/keys.txt");
  host::KeyRecorder child;
  std::string problem;
  EXPECT_FALSE(child.Open(folder + "/keys.txt", true, &problem));
  EXPECT_EQ(problem, folder + "/keys.txt: is a symbolic link; it is not written through");
  EXPECT_EQ(testing_support::ReadFile(victim), "precious");
}

TEST(PlantedOutputs, AnF12PictureIsMadeAfreshBesideWhateverWasLeft) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.name);
    const Prepared prepared(plant, "parvolin-1.png");
    host::ScreenShots shots;
    std::string problem;
    ASSERT_TRUE(shots.Open(prepared.folder, &problem)) << problem;
    // A link at the name itself counts as taken: the next free name is used.
    const std::string name = shots.FreeName("parvolin");
    EXPECT_EQ(name, plant.atTheTemporary ? "parvolin-1" : "parvolin-2");
    uint8_t cells[4000] = {};
    ASSERT_TRUE(shots.Write(name, cells, false, &problem)) << problem;
    EXPECT_EQ(testing_support::ReadFile(prepared.victim), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(prepared.nowhere)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prepared.folder + "/" + name + ".png")));
  }
}

// The pictures' folder is held from the start: swapped for a link to
// another folder meanwhile, the next picture still goes where it was.
TEST(PlantedOutputs, APicturesFolderSwappedForALinkKeepsItsPictures) {
  const std::string top = testing_support::MakeTempDir("swap");
  const std::string folder = top + "/shots";
  const std::string elsewhere = top + "/elsewhere";
  fs::create_directory(folder);
  fs::create_directory(elsewhere);
  host::ScreenShots shots;
  std::string problem;
  ASSERT_TRUE(shots.Open(folder, &problem)) << problem;
  fs::rename(folder, top + "/moved");
  fs::create_directory_symlink(elsewhere, folder);
  uint8_t cells[4000] = {};
  ASSERT_TRUE(shots.Write("after", cells, false, &problem)) << problem;
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_regular_file(top + "/moved/after.png"));
}

}  // namespace
