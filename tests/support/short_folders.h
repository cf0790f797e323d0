// Folders for sockets. A socket's path holds at most 107 bytes, and the
// tests' temporary folders lie under whatever TMPDIR the suite was started
// with (a packaging script's scratch folder may be 60 characters and more),
// so a tmux server's socket or a wire's there may not fit. These folders are
// short, under /tmp, each fresh, and they go with the test (or the suite,
// or the program) that made them, as its temporary folder does.
#pragma once
#include <string>

namespace testing_support {

// A fresh empty folder "/tmp/parvo-HINT-XXXXXX" (HINT cut to 8 characters),
// or a failed test and "/nonexistent" when none can be made.
std::string MakeShortFolder(const std::string& hint);

// Called by the temporary folders (tests/support/temporary_folders.h) as
// they go one level down and up: the short folders made on the level being
// left are removed, or kept and named when `keep`.
void EnterShortFolderLevel();
void LeaveShortFolderLevel(bool keep);

}  // namespace testing_support
