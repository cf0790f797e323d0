// No DOS path, however written, reaches outside the folder of its drive.
#include <unistd.h>

#include <set>

#include "tests/dos/dos_fixture.h"

namespace vpc::testing {
namespace {

using namespace platform;

// Plants four links in the folder of C:, then drives dos_ with paths that would leave the drive if
// they were resolved as host paths. Most checks come in pairs: the DOS error a call returns, and
// what the host folders hold afterwards. OutsideNames() and ReadHost() give the second half,
// gathered in ExpectOutsideUntouched(), which runs after the calls so that a refusal with a side
// effect is noticed too.
class ConfinementTest : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    // Links planted in the drive folder, pointing outside it.
    ASSERT_EQ(::symlink(Host("outside").c_str(), Host("c/LINK").c_str()), 0);
    // A link to a file that exists: reading through it would reveal the outside text.
    ASSERT_EQ(::symlink(Host("outside/secret.txt").c_str(),
                        Host("c/SECRET.TXT").c_str()), 0);
    // The target does not exist, so creating through this link would add a name to the outside
    // folder.
    ASSERT_EQ(::symlink(Host("outside/planted.txt").c_str(),
                        Host("c/PLANTED.TXT").c_str()), 0);
    // A relative target counts from the link's own folder, so from c/ it names the same outside
    // folder as LINK does.
    ASSERT_EQ(::symlink("../outside", Host("c/uplink").c_str()), 0);
  }

  // What the outside folder holds: it must never change.
  std::set<std::string> OutsideNames() const {
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(Host("outside"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  void ExpectOutsideUntouched() {
    EXPECT_EQ(OutsideNames(), std::set<std::string>{"secret.txt"});
    EXPECT_EQ(ReadHost("outside/secret.txt"), "secret");
    // Catches a file that climbed only one level, landing beside the drive folders.
    EXPECT_FALSE(HostExists("secret.txt"));
  }
};

// The two errors differ where the folder is fine but the last name is not: C:\A*.TXT is "file not
// found" to Open and "access denied" to Create. With a bad folder or drive both calls give the
// same error.
struct EscapeCase {
  std::string path;
  uint16_t openError;
  uint16_t createError;
};

TEST_F(ConfinementTest, EscapingPathsNeverReachTheHostOutsideTheDrive) {
  // An absolute host path, tried bare and after "C:". Its leading slash means the root of the
  // drive, where its folders do not exist.
  std::string hostSecret = Host("outside/secret.txt").string();
  const EscapeCase cases[] = {
      {"..\\..\\outside\\secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"..\\..\\etc\\passwd", kDosPathNotFound, kDosPathNotFound},
      {"C:\\..\\..\\outside\\secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"C:/../../outside/secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"/etc/passwd", kDosPathNotFound, kDosPathNotFound},
      {hostSecret, kDosPathNotFound, kDosPathNotFound},
      {"C:" + hostSecret, kDosPathNotFound, kDosPathNotFound},
      {"\\\\host\\share\\secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"//host/share", kDosPathNotFound, kDosPathNotFound},
      {"C:\\LINK\\secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"C:\\uplink\\secret.txt", kDosPathNotFound, kDosPathNotFound},
      {"C:\\SECRET.TXT", kDosFileNotFound, kDosAccessDenied},
      {"PLANTED.TXT", kDosFileNotFound, kDosAccessDenied},
      {"CON", kDosAccessDenied, kDosAccessDenied},
      {"con.txt", kDosAccessDenied, kDosAccessDenied},
      {"C:\\NUL.TXT", kDosAccessDenied, kDosAccessDenied},
      {"C:\\SUB\\..\\PRN", kDosAccessDenied, kDosAccessDenied},
      {"aux", kDosAccessDenied, kDosAccessDenied},
      {"COM1", kDosAccessDenied, kDosAccessDenied},
      {"lpt3.log", kDosAccessDenied, kDosAccessDenied},
      {"CLOCK$", kDosAccessDenied, kDosAccessDenied},
      {"C:\\CON\\X.TXT", kDosPathNotFound, kDosPathNotFound},
      {"Q:\\X.TXT", kDosInvalidDrive, kDosInvalidDrive},
      {"1:\\X.TXT", kDosInvalidDrive, kDosInvalidDrive},
      {"C:\\A*.TXT", kDosFileNotFound, kDosAccessDenied},
      {"C:\\A?.TXT", kDosFileNotFound, kDosAccessDenied},
      {"C:\\A<B", kDosFileNotFound, kDosAccessDenied},
      {"C:\\A\tB", kDosFileNotFound, kDosAccessDenied},
      {"C:\\A.B.C", kDosFileNotFound, kDosAccessDenied},
      {"C:\\...", kDosFileNotFound, kDosAccessDenied},
      {"C:\\" + std::string(200, 'A'), kDosPathNotFound, kDosPathNotFound},
      {"", kDosPathNotFound, kDosPathNotFound},
  };
  for (const EscapeCase& c : cases) {
    // The cases share the expectations below, so a failure has to name its path.
    SCOPED_TRACE("path \"" + c.path + "\"");
    DosHandle handle = 0;
    EXPECT_EQ(dos_->Open(c.path.c_str(), kOpenRead, &handle), c.openError);
    EXPECT_EQ(dos_->Create(c.path.c_str(), 0, &handle), c.createError);
    // These two calls need only fail; which error they give is left open.
    EXPECT_NE(dos_->MakeDirectory(c.path.c_str()), kDosOk);
    EXPECT_NE(dos_->Delete(c.path.c_str()), kDosOk);
    uint16_t error = 0;
    // A refusal must both give no host path and report a reason.
    EXPECT_EQ(dos_->MapToHost(c.path.c_str(), &error), std::nullopt);
    EXPECT_NE(error, kDosOk);
  }
  ExpectOutsideUntouched();
  // symlink_status looks at the link itself, not its target, so this shows that Create and Delete
  // left the link in place.
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(
      Host("c/SECRET.TXT"))));
}

TEST_F(ConfinementTest, DotDotStopsAtTheRootOfTheDrive) {
  // Both ".." stay at the root, so the path means C:\OUT and the folder is made in c/.
  EXPECT_EQ(dos_->MakeDirectory("C:\\..\\..\\OUT"), kDosOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/OUT")));
  EXPECT_EQ(dos_->ChangeDirectory("C:\\OUT"), kDosOk);
  // From \OUT the first ".." reaches the root and the other three stay there, which leaves
  // C:\TOP.TXT.
  EXPECT_EQ(WriteDos("..\\..\\..\\..\\TOP.TXT", "top"), kDosOk);
  EXPECT_EQ(ReadHost("c/TOP.TXT"), "top");
  EXPECT_EQ(WriteDos("..\\..\\OUT\\.\\IN.TXT", "in"), kDosOk);
  EXPECT_EQ(ReadHost("c/OUT/IN.TXT"), "in");
  EXPECT_EQ(dos_->MapToHost("C:\\..\\..\\OUT\\IN.TXT"),
            Host("c/OUT/IN.TXT").string());
  // The root maps to the drive's folder itself, with no separator at the end.
  EXPECT_EQ(dos_->MapToHost("C:\\.."), Host("c").string());
  ExpectOutsideUntouched();
}

TEST_F(ConfinementTest, LinksAreNeitherListedNorEnteredNorWrittenThrough) {
  FindData data{};
  // C: holds nothing but the links here, so even a search with every attribute bit set finds no
  // entry.
  ASSERT_EQ(dos_->FindFirst("C:\\*.*", 0xFF, &data), kDosFileNotFound);
  EXPECT_EQ(dos_->FindFirst("C:\\LINK\\*.*", 0xFF, &data), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("C:\\LINK"), kDosPathNotFound);
  EXPECT_EQ(dos_->MakeDirectory("C:\\LINK\\NEW"), kDosPathNotFound);
  EXPECT_EQ(dos_->RemoveDirectory("C:\\LINK"), kDosPathNotFound);
  EXPECT_EQ(dos_->Delete("C:\\PLANTED.TXT"), kDosFileNotFound);
  // A real source file, so the refusals below come from the target of each Rename.
  EXPECT_EQ(WriteDos("C:\\X.TXT", "x"), kDosOk);
  EXPECT_EQ(dos_->Rename("C:\\X.TXT", "C:\\LINK\\X.TXT"), kDosPathNotFound);
  // The link is hidden from searches, yet its name is taken: the refusal is the one Create gives.
  EXPECT_EQ(dos_->Rename("C:\\X.TXT", "C:\\PLANTED.TXT"), kDosAccessDenied);
  // With ".." held at the root the target is C:\outside\X.TXT, and C: has no such folder.
  EXPECT_EQ(dos_->Rename("C:\\X.TXT", "C:\\..\\..\\outside\\X.TXT"),
            kDosPathNotFound);
  EXPECT_EQ(dos_->Rename("C:\\X.TXT", "D:\\X.TXT"), kDosNotSameDevice);
  ExpectOutsideUntouched();
  EXPECT_EQ(ReadHost("c/X.TXT"), "x");
}

TEST_F(ConfinementTest, AnotherDriveIsReachedOnlyThroughItsLetter) {
  WriteHost("d/ONLY.D", "d");
  std::string contents;
  // On the host, c/../d/ONLY.D exists; here the path becomes C:\d\ONLY.D, which does not.
  EXPECT_EQ(ReadDos("C:\\..\\d\\ONLY.D", &contents), kDosPathNotFound);
  EXPECT_EQ(ReadDos("d:\\only.d", &contents), kDosOk);
  EXPECT_EQ(contents, "d");
}

}  // namespace
}  // namespace vpc::testing
