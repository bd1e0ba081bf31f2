#pragma once
// Whether this thread is the only one in the process, so that a lock or a handover needs no
// read-modify-write. The C library sets this to false before a first thread starts, on the
// thread that starts it, and that start orders everything done before it for the new thread;
// so a lock taken while it is true, and given back before any user code runs, is consistent
// for threads started later. The platform's mutex does the same.
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define OMBRIX_HAS_LIBC_SINGLE_THREADED 1
#endif

namespace ombrix::detail {

[[nodiscard]] inline bool processIsSingleThreaded() noexcept {
#if defined(OMBRIX_HAS_LIBC_SINGLE_THREADED)
  return __libc_single_threaded != 0;
#else
  return false;
#endif
}

}  // namespace ombrix::detail
