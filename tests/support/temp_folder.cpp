#include "support/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

fs::path temp_parent() {
  const char* dir = std::getenv("TMPDIR");
  std::string parent = dir && *dir ? dir : "/tmp";
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  return parent;
}

namespace {
std::vector<char> name_template(const std::string& prefix, const std::string& suffix) {
  const std::string name = (temp_parent() / (prefix + "XXXXXX")).string() + suffix;
  std::vector<char> t(name.begin(), name.end());
  t.push_back('\0');
  return t;
}
}  // namespace

fs::path make_temp_folder(const std::string& prefix) {
  std::vector<char> t = name_template(prefix, "");
  if (!::mkdtemp(t.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + std::string(t.data()));
  return t.data();
}

fs::path make_temp_file(const std::string& prefix, const std::string& suffix) {
  std::vector<char> t = name_template(prefix, suffix);
  const int fd = ::mkstemps(t.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemps " + std::string(t.data()));
  ::close(fd);
  return t.data();
}

void remove_when_process_ends(const std::vector<fs::path>& folders) {
  struct made_folder {
    fs::path path;
    dev_t device;
    ino_t inode;
  };
  std::vector<made_folder> made;
  for (const fs::path& f : folders) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) made.push_back({f, st.st_dev, st.st_ino});
  }
  if (made.empty()) return;
  // The write end stays open in this process alone (programs it starts do
  // not inherit it), so the watcher reads end-of-file when the process ends,
  // however it ends.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t first = ::fork();
  if (first < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  if (first == 0) {
    // A second fork and a session of its own, so that a run that stops the
    // test's whole process tree does not stop the watcher with it.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    ::close(ends[1]);
    // The test's output streams are pipes the test runner reads to the end:
    // the watcher must not hold them open.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (null > 2) ::close(null);
    }
    char byte;
    while (true) {
      const ssize_t n = ::read(ends[0], &byte, 1);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    for (const made_folder& m : made) {
      struct stat st {};
      if (::lstat(m.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      if (st.st_dev != m.device || st.st_ino != m.inode) continue;
      std::error_code ignored;
      fs::remove_all(m.path, ignored);
    }
    ::_exit(0);
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
}

tmpdir_setting::tmpdir_setting(const std::string& value) {
  if (const char* old = std::getenv("TMPDIR")) old_ = old;
  ::setenv("TMPDIR", value.c_str(), 1);
}

tmpdir_setting::~tmpdir_setting() {
  if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
  else ::unsetenv("TMPDIR");
}

working_folder_setting::working_folder_setting(const fs::path& folder) : old_(fs::current_path()) {
  fs::current_path(folder);
}

working_folder_setting::~working_folder_setting() {
  std::error_code ignored;
  fs::current_path(old_, ignored);
}

temp_folder::temp_folder(const std::string& prefix) : path_(make_temp_folder(prefix)) {}

temp_folder::~temp_folder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path temp_folder::write(const std::string& name, const std::string& text) const {
  const fs::path p = path_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}
