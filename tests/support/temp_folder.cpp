#include "support/temp_folder.h"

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
