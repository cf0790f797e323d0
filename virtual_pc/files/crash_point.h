// Chosen moments at which a test can have the process killed, to show what
// a kill there leaves (the kill test). PARVO_CRASH_AT=NAME:N makes the
// process send itself SIGKILL the N-th time it passes the point NAME; unset,
// a point costs one test of a flag. The points:
//   store.opened    a save's temporary file created (empty)
//   store.half      half of the new contents written to it
//   store.written   all of it written, not yet forced to the disk
//   store.synced    forced to the disk, not yet renamed over the old file
//   store.renamed   renamed, the directory not yet forced to the disk
//   state.made      the state directory made, no lock yet
//   lock.taken      the lock held, its process id not yet written
//   disk.filled     the virtual hard disk's files written, not yet in place
#pragma once

namespace vpc {

void CrashPoint(const char* name);

}  // namespace vpc
