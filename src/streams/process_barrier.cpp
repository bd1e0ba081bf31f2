#include "ombrix/streams/detail/delivery_slot.hpp"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ombrix::detail {

bool processWideBarrier() noexcept {
#if defined(__linux__) && defined(SYS_membarrier)
  // Registered once per process; the expedited barrier interrupts only the CPUs that run one of
  // its threads at that moment (the others pass a barrier when they are scheduled again).
  static const bool registered =
      syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  return registered && syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
  return false;
#endif
}

}  // namespace ombrix::detail
