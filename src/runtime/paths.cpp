#include "runtime/paths.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/home.h"
#include "runtime/kw.h"
#include "runtime/messages.h"

namespace {

constexpr int kPathBuffers = 10;
constexpr size_t kPathBytes = 1026;
char path_buffers[kPathBuffers][kPathBytes];
int next_path_buffer = 0;

// Paths longer than a buffer are cut, never overrun.
const char* keep(const std::string& s) {
  char* b = path_buffers[next_path_buffer];
  next_path_buffer = (next_path_buffer + 1) % kPathBuffers;
  std::snprintf(b, kPathBytes, "%s", s.c_str());
  return b;
}

std::string out_dir = ".";
std::string design_file_fact, design_base_fact, design_id_fact;
unsigned rand_seed = 1;

bool is_sep(char c) { return c == '/'; }

}  // namespace

const char* output_directory() { return out_dir.c_str(); }
void set_output_directory(const char* dir) { out_dir = dir && *dir ? dir : "."; }

void set_design_name_facts(const char* file, const char* base_name, const char* design_id) {
  design_file_fact = file ? file : "";
  design_base_fact = base_name ? base_name : "";
  design_id_fact = design_id ? design_id : "";
}

const char* expand_file_name_in(const char* base, const char* name) {
  if (!base || !name || !*name) return nullptr;
  std::string r;
  if (name[0] == '~' && (name[1] == '/' || name[1] == '\\')) {
    r = home_relative_path(name);
  } else if (name[0] == '$' && (name[1] == '/' || name[1] == '\\')) {
    r = std::string(base) + "/" + (name + 2);
  } else if (std::strncmp(name, "/tmp", 4) == 0 && (name[4] == '\0' || name[4] == '/' || name[4] == '\\')) {
    if (is_directory("/tmp")) {
      r = name;
    } else {
      const char* t = std::getenv("TEMP");
      if (!t) t = std::getenv("TMP");
      if (!t) t = std::getenv("TMPDIR");
      r = t ? std::string(t) + (name + 4) : std::string(name);
    }
  } else {
    r = name;
  }
  // Design placeholders, scanned once from the start.
  static const char* const kHolders[] = {"$dsn", "$designFile", "$designID"};
  const std::string* values[] = {&design_base_fact, &design_file_fact, &design_id_fact};
  size_t pos = 0;
  while ((pos = r.find('$', pos)) != std::string::npos) {
    bool replaced = false;
    for (int i = 0; i < 3; ++i) {
      size_t n = std::strlen(kHolders[i]);
      if (r.compare(pos, n, kHolders[i]) == 0 &&
          !(i == 1 && r.compare(pos, 9, "$designID") == 0)) {
        r.replace(pos, n, *values[i]);
        pos += values[i]->size();
        replaced = true;
        break;
      }
    }
    if (!replaced) ++pos;
  }
  return keep(r);
}

std::string expand_file_name(const char* name) {
  const char* r = expand_file_name_in(out_dir.c_str(), name);
  return r ? r : "";
}

const char* path_dirname(const char* path) {
  if (!path) return nullptr;
  std::string p = path;
  size_t end = p.size();
  while (end > 0 && is_sep(p[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !is_sep(p[start - 1])) --start;
  if (start == 0) return keep(".");
  size_t cut = start;
  while (cut > 0 && is_sep(p[cut - 1])) --cut;
  return keep(p.substr(0, cut));
}

const char* path_basename(const char* path) {
  if (!path) return nullptr;
  const char* last = std::strrchr(path, '/');
  return keep(last ? last + 1 : path);
}

const char* path_first_component(const char* path) {
  if (!path) return nullptr;
  std::string p = path;
  size_t i = 0;
  while (i < p.size() && is_sep(p[i])) ++i;
  if (i > 0) return keep(p.substr(0, i));
  size_t e = p.find('/');
  return keep(e == std::string::npos ? p : p.substr(0, e));
}

const char* path_join(const char* directory, const char* name) {
  if (!directory) return name ? keep(name) : nullptr;
  if (!name) return keep(directory);
  std::string d = directory;
  if (d.empty() || d.back() != '/') d += '/';
  return keep(d + name);
}

const char* make_path(const char* directory, const char* name) {
  if (!directory || !*directory) return name ? keep(name) : nullptr;
  if (!name || !*name) return keep(directory);
  std::string d = directory;
  if (!std::strchr(":\\/", d.back())) d += '/';
  return keep(d + name);
}

bool path_is_absolute(const char* path) { return path && path[0] == '/'; }

bool is_explicit_path(const char* path) {
  if (!path) return false;
  return path[0] == '/' || std::strncmp(path, "./", 2) == 0 || std::strncmp(path, "../", 3) == 0;
}

bool is_directory(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string quote_if_blank(const char* path) {
  if (path && std::strchr(path, ' ')) return std::string("\"") + path + "\"";
  return path ? path : "";
}

std::string temporary_directory() {
  for (const char* v : {"TEMP", "TMP", "TMPDIR"}) {
    const char* t = std::getenv(v);
    if (!t || !*t) continue;
    if (is_directory(t)) return t;
    emit_message("twoStringShow", t, "is not a directory.");
    break;
  }
  return "/tmp";
}

int ensure_temp_dir() {
  std::string t = temporary_directory();
  if (is_directory(t.c_str())) return 1;
  ::mkdir(t.c_str(), 0700);
  return is_directory(t.c_str()) ? 1 : 0;
}

int make_temporary_file(const char* suffix, std::string& path) {
  if (!ensure_temp_dir()) {
    emit_message("unableCreateTmp");
    path.clear();
    return -1;
  }
  std::string s = suffix && *suffix ? std::string(".") + suffix : std::string();
  std::string buf = temporary_directory() + "/kestroveXXXXXX" + s;
  int fd = mkstemps(buf.data(), static_cast<int>(s.size()));
  path = buf;
  return fd;
}

namespace {

// The run's folder, held by descriptors as well as by name: the program may
// change its working folder after making it under a relative $TMPDIR, and a
// signal handler cannot build paths.
constexpr size_t kRunFolderBytes = 4096;
char run_folder[kRunFolderBytes] = "";
char run_folder_leaf[64] = "";
int run_folder_fd = -1;
int run_folder_parent_fd = -1;
pid_t run_folder_owner = 0;

// Every file of the folder, by its descriptor.  A directory listing moves
// under the removals, so the scan repeats until a pass removes nothing.
// Only files are written there: a folder found in it is not the run's and
// stays (and so does the run's folder around it).
void remove_run_folder_files() {
  struct entry64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
  };
  alignas(8) char buffer[4096];
  bool removed = true;
  while (removed) {
    removed = false;
    if (::lseek(run_folder_fd, 0, SEEK_SET) != 0) return;
    long n;
    while ((n = ::syscall(SYS_getdents64, run_folder_fd, buffer, sizeof buffer)) > 0) {
      for (long at = 0; at < n;) {
        const entry64* e = reinterpret_cast<const entry64*>(buffer + at);
        at += e->d_reclen;
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(run_folder_fd, name, 0) == 0) removed = true;
      }
    }
  }
}

}  // namespace

std::string run_temporary_path(const char* name) {
  if (!run_folder[0]) {
    if (!ensure_temp_dir()) {
      emit_message("unableCreateTmp");
      return {};
    }
    const std::string parent = temporary_directory();
    std::string templ = parent + "/kestrove-run.XXXXXX";
    if (templ.size() >= kRunFolderBytes || !::mkdtemp(templ.data())) {
      emit_message("unableCreateTmp");
      return {};
    }
    run_folder_fd = ::open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    run_folder_parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (run_folder_fd < 0 || run_folder_parent_fd < 0) {
      ::rmdir(templ.c_str());
      for (int* fd : {&run_folder_fd, &run_folder_parent_fd})
        if (*fd >= 0) ::close(*fd), *fd = -1;
      emit_message("unableCreateTmp");
      return {};
    }
    std::snprintf(run_folder, sizeof run_folder, "%s", templ.c_str());
    std::snprintf(run_folder_leaf, sizeof run_folder_leaf, "%s", std::strrchr(templ.c_str(), '/') + 1);
    run_folder_owner = ::getpid();
    kwAtExit(remove_run_temporary_folder, 50);
  }
  std::string path = run_folder;
  if (name && *name) {
    // Names can carry what a user typed (a list's name): a separator in one
    // stays part of the file's name and never leads out of the folder.
    std::string leaf = name;
    std::replace(leaf.begin(), leaf.end(), '/', '_');
    path += "/" + leaf;
  }
  return path;
}

void remove_run_temporary_folder() { remove_run_temporary_folder_in_signal(); }

void remove_run_temporary_folder_in_signal() {
  if (run_folder_fd < 0) return;
  // A child of a fork has the descriptors but not the folder: it is the
  // run's, and goes when the run does.
  if (::getpid() == run_folder_owner) {
    remove_run_folder_files();
    ::unlinkat(run_folder_parent_fd, run_folder_leaf, AT_REMOVEDIR);
  }
  ::close(run_folder_fd);
  ::close(run_folder_parent_fd);
  run_folder_fd = run_folder_parent_fd = -1;
  run_folder[0] = '\0';
}

std::string user_settings_dir(bool create) {
  const char* v = std::getenv("user_zor_dir");
  if (v && *v) return v;
  std::string d = user_home_dir_value() + "/.zor";
  if (is_directory(d.c_str())) return d;
  if (create && ::mkdir(d.c_str(), 0700) == 0) return d;
  return std::string();
}

std::string install_dir() {
  static std::string found;
  static bool looked = false;
  if (looked) return found;
  looked = true;
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir = path_dirname(self);
    std::string up = dir + "/..";
    if (is_directory(up.c_str())) found = up;
  }
  if (found.empty()) {
    const char* home = std::getenv("ZOR_HOME");
    if (home && is_directory(home)) found = home;
  }
  return found;
}

std::string install_subdir(const char* name) {
  const char* env = std::strcmp(name, "help") == 0 ? std::getenv("ZOR_HELP")
                    : std::strcmp(name, "bin") == 0 ? std::getenv("ZOR_BIN")
                                                     : nullptr;
  std::string r;
  if (env && *env && is_directory(env)) {
    r = env;
  } else {
    std::string base = install_dir();
    if (!base.empty()) {
      std::string d = base + "/" + name;
      if (is_directory(d.c_str())) r = d;
    }
  }
  if (!r.empty() && std::strcmp(name, "bin") == 0) ::setenv("ZOR_BIN", r.c_str(), 1);
  return r;
}

bool file_exists(const char* name) {
  if (!name || !*name) return false;
  std::string base = expand_file_name(name);
  for (const char* suffix : {"", ".Z", ".z", ".gz", "-gz"}) {
    struct stat st;
    if (::stat((base + suffix).c_str(), &st) == 0) return true;
  }
  return false;
}

bool can_create_file(const char* name) {
  std::string path = expand_file_name(name);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string timestamp_file_name(const char* directory, const char* suffix) {
  std::time_t now = std::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                t.tm_sec);
  std::string name = std::string(stamp) + (suffix ? suffix : "");
  return make_path(directory, name.c_str());
}

std::string current_directory() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool change_directory(const char* path) { return path && ::chdir(path) == 0; }

void reset_char_set(char_set& s) { std::memset(s.member, 0, sizeof s.member); }
void add_char_set(char_set& s, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) s.member[*p] = true;
}
void merge_char_set(char_set& into, const char_set& from) {
  for (int i = 0; i < 256; ++i) into.member[i] = into.member[i] || from.member[i];
}
void intersect_char_set(char_set& into, const char_set& from) {
  for (int i = 0; i < 256; ++i) into.member[i] = into.member[i] && from.member[i];
}
std::string punctuation_not_in(const char_set& s) {
  std::string r;
  for (int c = 0; c < 256; ++c) {
    if (c < 128 && std::ispunct(c) && !s.member[c]) {
      if (!r.empty()) r += ' ';
      r += static_cast<char>(c);
    }
  }
  return r;
}

void runtime_srand(unsigned seed) { rand_seed = seed; }
int runtime_rand() {
  rand_seed = rand_seed * 1103303245u + 12343u;
  return static_cast<int>((rand_seed >> 16) & 0x7FFF);
}
