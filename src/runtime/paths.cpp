#include "runtime/paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

std::string expand_file_name(const char* name) { return name ? name : ""; }

std::string temporary_directory() {
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  return "/tmp";
}

int make_temporary_file(const char* suffix, std::string& path) {
  std::string s = suffix && *suffix ? std::string(".") + suffix : std::string();
  path = temporary_directory() + "/kestroveXXXXXX" + s;
  std::string buf = path;
  int fd = mkstemps(buf.data(), static_cast<int>(s.size()));
  if (fd >= 0) path = buf;
  return fd;
}
