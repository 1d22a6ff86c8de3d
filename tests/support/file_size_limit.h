// The disk refusing bytes, as a test meets it: for the life of the object the
// process's files may be made to stop growing at a size, and a write past it
// fails (the signal that would end the process is ignored).  Only the soft
// limit is lowered, so that the object can raise it again.
#pragma once

#include <sys/resource.h>

#include <csignal>

class file_size_limit {
 public:
  file_size_limit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

  // Writes that would take a file past the size fail from now on.
  void lower(rlim_t bytes) {
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = nullptr;
};
