#include "host/time/short_slices.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace host {
namespace {

// The kernel's struct sched_attr (sched_setattr(2)); the C library of the
// build may not declare it.
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;  // SCHED_OTHER and SCHED_BATCH: the slice asked for
  uint64_t deadline;
  uint64_t period;
  uint32_t utilMin;
  uint32_t utilMax;
};

constexpr uint32_t kSchedOther = 0;
constexpr uint32_t kSchedBatch = 3;
constexpr uint64_t kSlice = 100 * 1000;  // ns; the shortest the kernel grants

}  // namespace

void AskForShortSlices() {
  static bool asked = false;
  if (asked) return;
  asked = true;
#if defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
  SchedAttr attr{};
  if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return;
  if (attr.policy != kSchedOther && attr.policy != kSchedBatch) return;
  attr.size = sizeof attr;
  attr.runtime = kSlice;
  syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

}  // namespace host
