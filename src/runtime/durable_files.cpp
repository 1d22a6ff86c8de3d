#include "runtime/durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "runtime/paths.h"

namespace {
// The folder a file is in (a file under the root has "/").
std::string folder_of(const std::string& file) {
  std::string folder(path_dirname(file.c_str()));
  if (folder.empty()) folder = file.compare(0, 1, "/") == 0 ? "/" : ".";
  return folder;
}

void close_file(durable_file& file, FILE* stream, bool& ok) {
  if (stream) {
    if (std::fclose(stream) != 0) ok = false;
  } else if (file.fd >= 0 && ::close(file.fd) != 0) {
    ok = false;
  }
  file.fd = -1;
}
}  // namespace

std::string file_behind_link(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

bool open_durable_file(durable_file& file, const std::string& target) {
  file = durable_file{};
  file.target = file_behind_link(target);
  const std::string base = path_basename(file.target.c_str());
  if (base.empty()) return false;
  std::string pattern = folder_of(file.target);
  if (pattern != "/") pattern += "/";
  pattern += "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  file.fd = ::mkstemp(name.data());
  if (file.fd < 0) return false;
  file.temporary = name.data();
  return true;
}

bool commit_durable_file(durable_file& file, mode_t mode, FILE* stream) {
  bool ok = file.fd >= 0;
  if (ok && stream && (std::fflush(stream) != 0 || std::ferror(stream))) ok = false;
  if (ok && (::fsync(file.fd) != 0 || ::fchmod(file.fd, mode) != 0)) ok = false;
  close_file(file, stream, ok);
  // The folder is opened before the rename, so that a folder that cannot be
  // synced leaves the old file in place rather than a new one that may not
  // survive a crash.
  const int folder = ok ? ::open(folder_of(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (folder < 0) ok = false;
  if (ok && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) ok = false;
  if (!ok && !file.temporary.empty()) ::unlink(file.temporary.c_str());
  // Until its folder is on the disk the new name may vanish in a crash.  A
  // file system that cannot sync folders (EINVAL) keeps its names as it can.
  if (ok && ::fsync(folder) != 0 && errno != EINVAL) ok = false;
  if (folder >= 0) ::close(folder);
  file.temporary.clear();
  return ok;
}

void abandon_durable_file(durable_file& file, FILE* stream) {
  bool ignored = true;
  close_file(file, stream, ignored);
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
}
