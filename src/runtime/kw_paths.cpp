#include "runtime/kw_paths.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/kw_memory.h"
#include "runtime/kw_posix.h"

namespace {
constexpr const char* kRootMarker = "tools/bin/qvd_root";

bool paths_initialised = false;
std::string program_name;
std::string executable_path;
bool root_searched = false;
bool root_found = false;
std::string install_root;

// A new heap copy, or null with the utility's message.
char* new_text(const std::string& s) {
  char* p = static_cast<char*>(kwMalloc(s.size() + 1));
  if (!p) {
    std::fprintf(stderr, "ERROR! Failed to allocate %ld bytes of space\n", static_cast<long>(s.size() + 1));
    return nullptr;
  }
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

char* into_buffer(const std::string& s, char* buffer) {
  if (!buffer) {
    buffer = static_cast<char*>(kwMalloc(kKwPathMax));
    if (!buffer) {
      std::fprintf(stderr, "ERROR! Failed to allocate %ld bytes of space\n", static_cast<long>(kKwPathMax));
      return nullptr;
    }
  }
  std::snprintf(buffer, kKwPathMax, "%s", s.c_str());
  return buffer;
}

bool executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string paths_current_directory() {
  char here[kKwPathMax];
  return ::getcwd(here, sizeof here) ? std::string(here) : std::string();
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string drop_dots(const std::string& path) {
  std::vector<char> b(path.begin(), path.end());
  b.push_back(0);
  qvdDropDotComponents(b.data());
  return b.data();
}

// The fifth field of the stream table's line for the executable, when
// the table redirects it to another rooted path.
bool stream_table_target(const std::string& executable, std::string* target) {
  if (!std::getenv("QVD_STRM_ACTIVE")) return false;
  std::string table = directory_of(executable) + "/.command_table.dat";
  FILE* f = std::fopen(table.c_str(), "r");
  if (!f) return false;
  std::string base = base_of(executable);
  std::string other = base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0 ? base.substr(0, base.size() - 4)
                                                                                       : base + ".exe";
  char line[kKwPathMax];
  bool found = false;
  while (!found && qvdReadLine(line, sizeof line, f)) {
    std::vector<std::string> fields;
    char* cursor = line;
    while (char* t = kwStrTok(&cursor, " \t\r\n")) fields.push_back(t);
    if (fields.empty() || (fields[0] != base && fields[0] != other)) continue;
    // Only the first matching line counts; a relative target is not taken.
    if (fields.size() >= 5 && qvdIsRooted(fields[4].c_str())) {
      *target = fields[4];
      found = true;
    }
    break;
  }
  std::fclose(f);
  return found;
}

// The running program's path from its recorded name.
bool resolve_executable(const std::string& name, std::string* path) {
  std::string resolved;
  if (name.find('/') == std::string::npos) {
    const char* search = std::getenv("PATH");
    if (!search) {
      std::fprintf(stderr, "ERROR! unable to determine search path - check PATH setting\n");
      return false;
    }
    std::string all = search;
    size_t start = 0;
    for (;;) {
      size_t colon = all.find(':', start);
      std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (dir.empty()) dir = ".";
      std::string candidate = dir + "/" + name;
      if (executable_file(candidate)) {
        resolved = candidate;
        break;
      }
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    if (resolved.empty()) return false;
  } else {
    resolved = name;
  }
  if (!qvdIsRooted(resolved.c_str())) {
    std::string here = paths_current_directory();
    if (here.empty()) {
      std::fprintf(stderr, "Unable to get working directory.\n");
      here = "/UNKNOWN";
    }
    resolved = here + "/" + resolved;
  }
  *path = drop_dots(resolved);
  std::string redirected;
  if (stream_table_target(*path, &redirected)) *path = redirected;
  return true;
}

bool find_root(const std::string& name, std::string* executable, std::string* root) {
  executable->clear();
  if (!resolve_executable(name, executable)) return false;
  std::string dir = directory_of(*executable);
  for (;;) {
    std::string marker = (dir == "/" ? "" : dir) + "/" + kRootMarker;
    if (executable_file(marker)) {
      *root = dir;
      return true;
    }
    if (dir == "/" || dir == ".") return false;
    dir = directory_of(dir);
  }
}

bool have_root() {
  if (!paths_initialised) {
    std::fprintf(stderr, "ERROR! qvdInit has not been called\n");
    return false;
  }
  if (!root_searched) {
    root_searched = true;
    root_found = find_root(program_name, &executable_path, &install_root);
  }
  return root_found;
}

qvd_doc_init_function doc_init = nullptr;
}  // namespace

int qvdInit(int* argc, char** argv) {
  if (paths_initialised) return 0;
  return qvdInitName(argc && argv && *argc > 0 && argv[0] ? argv[0] : "");
}

int qvdInitName(const char* name) {
  if (paths_initialised) return 0;
  paths_initialised = true;
  program_name = name ? std::string(name).substr(0, kKwPathMax - 1) : "";
  root_searched = false;
  return 0;
}

bool qvdIsInitialised() { return paths_initialised; }

char* qvdInstallPath(const char* relative) {
  if (!have_root()) {
    if (!paths_initialised) return nullptr;
    const char* search = std::getenv("PATH");
    if (qvdIsRooted(program_name.c_str()))
      std::fprintf(stderr,
                   "ERROR: can't determine installation root.\n       can't find %s in any parent directory of %s\n",
                   kRootMarker, program_name.c_str());
    else if (!executable_path.empty())
      std::fprintf(stderr,
                   "ERROR: can't determine installation root.\n       can't find %s in any parent directory of "
                   "executable %s\n       (found using arg0 \"%s\" and current working dir or\n        $PATH %s)\n",
                   kRootMarker, executable_path.c_str(), program_name.c_str(), search ? search : "<UNSET>");
    else
      std::fprintf(stderr,
                   "ERROR: can't determine installation root.\n       can't create rooted path to arg0 \"%s\"\n       "
                   "using current working directory or $PATH: %s\n",
                   program_name.c_str(), search ? search : "<UNSET>");
    return nullptr;
  }
  if (!relative || !*relative) return new_text(install_root);
  std::string joined = install_root;
  if (relative[0] != '/') joined += "/";
  return new_text(joined + relative);
}

char* qvdGetInstallRoot() { return have_root() ? new_text(install_root) : nullptr; }

bool qvdHasInstallRoot() { return paths_initialised && have_root(); }

char* qvdFindRootFor(const char* program) {
  std::string executable, root;
  if (!program || !find_root(program, &executable, &root)) return nullptr;
  return new_text(root);
}

char* qvdGetTmpDir(char* buffer) {
  for (const char* candidate : {"$QVD_TMP_DIR", "$TMPDIR", "$TMP", "$TEMP", "/tmp", "."}) {
    const char* dir = candidate[0] == '$' ? std::getenv(candidate + 1) : candidate;
    if (dir && *dir && qvdIsWritable(dir)) return into_buffer(dir, buffer);
  }
  return nullptr;
}

char* qvdGetTmpFileName(const char* directory, const char* prefix, char* buffer) {
  std::string name = std::string(directory && *directory ? directory : ".") + "/" + (prefix ? prefix : "") + "XXXXXX";
  std::vector<char> t(name.begin(), name.end());
  t.push_back(0);
  int fd = ::mkstemp(t.data());
  if (fd < 0) {
    std::fprintf(stderr, "qvdGetTmpDir: %s\n", std::strerror(errno));
    return nullptr;
  }
  ::close(fd);
  return into_buffer(t.data(), buffer);
}

bool qvdIsWritable(const char* path) {
  if (!path || !*path) return false;
  struct stat st;
  if (::stat(path, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    // A name of our own: a fixed name could be a link planted by someone else.
    std::string probe = std::string(path) + "/qvdFileWritableTestXXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int qvdFsCaseSensitivity(const char* path) {
  if (!path) return 1;
  std::string dir = path;
  struct stat st;
  while (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (dir == "/" || dir == ".") return 1;
    dir = directory_of(dir);
  }
  if (::access(dir.c_str(), W_OK) != 0) return 1;
  // The two probe files go into a private directory, so that nothing another
  // user placed can be written through or removed.
  std::string scratch = (dir == "/" ? "" : dir) + "/.qvdcaseXXXXXX";
  if (!::mkdtemp(scratch.data())) return 1;
  auto probe = [&](const char* text) {
    char name[kKwPathMax];
    std::snprintf(name, sizeof name, "%s%s%s.%d", scratch.c_str(), "/", text, static_cast<int>(::getpid()));
    return std::string(name);
  };
  std::string lower = probe("qvdfscasesensitivity"), mixed = probe("qvdFsCaseSensitivity");
  int result = 1;
  auto write_text = [](const std::string& file, const char* text) {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    bool ok = std::fprintf(f, "%s\n", text) > 0;
    return std::fclose(f) == 0 && ok;
  };
  if (write_text(lower, "qvdfscasesensitivity") && write_text(mixed, "qvdFsCaseSensitivity")) {
    char line[64] = {0};
    if (FILE* f = std::fopen(lower.c_str(), "r")) {
      if (qvdReadLine(line, sizeof line, f)) {
        line[std::strcspn(line, "\n")] = 0;
        if (std::strcmp(line, "qvdfscasesensitivity") == 0)
          result = 2;
        else if (std::strcmp(line, "qvdFsCaseSensitivity") == 0)
          result = 3;
      }
      std::fclose(f);
    }
  }
  ::unlink(lower.c_str());
  ::unlink(mixed.c_str());
  ::rmdir(scratch.c_str());
  return result;
}

char* qvdFullPath(const char* path, char* buffer) {
  if (!path) return nullptr;
  if (qvdIsRooted(path)) return into_buffer(path, buffer);
  std::string here = paths_current_directory();
  if (here.empty()) return nullptr;
  return into_buffer(here + "/" + path, buffer);
}

bool qvdIsRooted(const char* path) { return path && path[0] == '/'; }

bool qvdIsRootDir(const char* path) {
  if (!qvdIsRooted(path)) return false;
  for (const char* c = path; *c;) {
    if (*c == '/') {
      ++c;
      continue;
    }
    size_t n = std::strcspn(c, "/");
    if (!(n == 1 && c[0] == '.') && !(n == 2 && c[0] == '.' && c[1] == '.')) return false;
    c += n;
  }
  return true;
}

char* qvdToBackslashes(char* path) {
  if (!path) return nullptr;
  char* c = path;
  for (; *c; ++c)
    if (*c == '/') *c = '\\';
  return c;
}

void qvdDropDotComponents(char* path) {
  if (!path || !*path) return;
  std::string in = path;
  bool rooted = !in.empty() && in[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= in.size()) {
    size_t slash = in.find('/', i);
    if (slash == std::string::npos) slash = in.size();
    std::string part = in.substr(i, slash - i);
    i = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  if (out.empty()) out = ".";
  std::memcpy(path, out.c_str(), out.size() + 1);
}

char* qvdReadLine(char* buffer, int size, FILE* file) {
  if (!buffer || size <= 0 || !file || !std::fgets(buffer, size, file)) return nullptr;
  size_t n = std::strlen(buffer);
  if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
    buffer[n - 2] = '\n';
    buffer[n - 1] = 0;
  }
  return buffer;
}

struct qvd_dir {
  long position;
  std::vector<std::string> names;
};

qvd_dir* qvdOpenDir(const char* path, const char* pattern) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  DIR* d = ::opendir(path);
  if (!d) return nullptr;
  qvd_dir* dir = new qvd_dir{0, {}};
  while (dirent* e = ::readdir(d))
    if (!pattern || ::fnmatch(pattern, e->d_name, 0) == 0) dir->names.push_back(e->d_name);
  ::closedir(d);
  std::sort(dir->names.begin(), dir->names.end());
  return dir;
}

qvd_dir* qvdOpenDirAll(const char* path) { return qvdOpenDir(path, "*"); }

qvd_dir_entry* qvdReadDir(qvd_dir* dir) {
  static qvd_dir_entry entry;
  if (!dir || dir->position < 0 || dir->position >= static_cast<long>(dir->names.size())) return nullptr;
  const std::string& name = dir->names[dir->position];
  ++dir->position;
  entry.number = dir->position;
  entry.name = name.c_str();
  entry.length = name.size();
  return &entry;
}

void qvdSeekDir(qvd_dir* dir, long position) {
  if (dir) dir->position = position;
}

long qvdTellDir(qvd_dir* dir) { return dir ? dir->position : -1; }

void qvdCloseDir(qvd_dir* dir) { delete dir; }

void qvdSetDocInit(qvd_doc_init_function function) { doc_init = function; }

bool qvdDocInit(int argc, char** argv, int* status) {
  if (doc_init) return doc_init(&argc, argv, status);
  // The documentation client registers its start-up; a program without it
  // has no documentation directory.
  if (status) *status = 17;
  return false;
}

// ---- Foundation path services ----------------------------------------------------------

namespace {
char simplified[kKwPathMax];
std::string home_directory;

// The name made rooted, or "" when it cannot be.
bool full_path(const char* name, const char* directory, std::string* out) {
  if (!name || !*name || std::strlen(name) >= static_cast<size_t>(kKwPathMax)) return false;
  if (kwIsRooted(name)) {
    *out = name;
    return true;
  }
  if (name[0] == '~') {
    char b[kKwPathMax];
    std::snprintf(b, sizeof b, "%s", name);
    if (kwExpandTilde(b) != 0) return false;
    *out = b;
    return true;
  }
  std::string base;
  if (directory && *directory) {
    if (!full_path(directory, nullptr, &base)) return false;
  } else {
    base = paths_current_directory();
    if (!kwIsRooted(base.c_str())) return false;
  }
  *out = base + (base.size() && base.back() == '/' ? "" : "/") + name;
  return out->size() < static_cast<size_t>(kKwPathMax);
}

const char* home() {
  if (!home_directory.empty()) return home_directory.c_str();
  const char* h = std::getenv("HOME");
  if (!h || !*h) h = std::getenv("home");
  if (!h || !*h) {
    const passwd* pw = ::getpwuid(::geteuid());
    h = pw ? pw->pw_dir : nullptr;
  }
  if (!h || !*h) return nullptr;
  home_directory = h;
  return home_directory.c_str();
}

struct stat last_stat;
}  // namespace

int kwExpandTilde(char* text) {
  if (!text || text[0] != '~') return 0;
  size_t user_length = std::strcspn(text + 1, "/");
  std::string dir;
  if (user_length == 0) {
    const char* h = home();
    if (!h) {
      kwWarn("kwSimplifyFileName cannot get user's home directory\n");
      kwFlushWarning();
      return -1;
    }
    dir = h;
  } else {
    std::string user(text + 1, user_length);
    const passwd* pw = ::getpwnam(user.c_str());
    if (!pw || !pw->pw_dir) {
      kwWarn("kwSimplifyFileName cannot get home directory of user '%s'\n", user.c_str());
      kwFlushWarning();
      return -1;
    }
    dir = pw->pw_dir;
  }
  const char* rest = text + 1 + user_length;
  if (dir == "/" && *rest) dir.clear();
  std::string result = dir + rest;
  if (result.size() >= static_cast<size_t>(kKwPathMax)) return -1;
  std::memcpy(text, result.c_str(), result.size() + 1);
  return 0;
}

const char* kwFullPath(const char* name, const char* directory) {
  std::string out;
  if (!full_path(name, directory, &out)) return nullptr;
  std::snprintf(simplified, sizeof simplified, "%s", out.c_str());
  return simplified;
}

const char* kwSimplifyFileName(const char* name, const char* directory) {
  if (!name) {
    kwWarn("kwSimplifyFileName called with NULL name\n");
    kwFlushWarning();
    errno = EINVAL;
    return nullptr;
  }
  if (std::strlen(name) >= static_cast<size_t>(kKwPathMax)) return nullptr;
  if (!*name) {
    simplified[0] = 0;
    return simplified;
  }
  std::string full;
  if (!full_path(name, directory, &full) || !kwIsRooted(full.c_str())) return nullptr;
  std::vector<std::string> parts;
  size_t i = 1;
  while (i <= full.size()) {
    size_t slash = full.find('/', i);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(i, slash - i);
    if (part == "..") {
      if (parts.empty()) {
        kwWarn("kwSimplifyFileName - '%s' cannot use '../' on root\n", name);
        kwFlushWarning();
        errno = ENOTDIR;
        return nullptr;
      }
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty()) out = "/";
  std::snprintf(simplified, sizeof simplified, "%s", out.c_str());
  return simplified;
}

int kwReplaceString(char* buffer, int old_length, const char* new_text, int new_length) {
  if (old_length != new_length) {
    size_t rest = std::strlen(buffer + old_length) + 1;
    std::memmove(buffer + new_length, buffer + old_length, rest);
  }
  if (new_length > 0) std::memcpy(buffer, new_text, static_cast<size_t>(new_length));
  return 0;
}

bool kwIsRooted(const char* path) { return qvdIsRooted(path); }

bool kwIsExplicitPath(const char* path) {
  if (!path) return false;
  return kwIsRooted(path) || std::strncmp(path, "./", 2) == 0 || std::strncmp(path, "../", 3) == 0 ||
         path[0] == '/' || path[0] == '~';
}

void kwToSlashes(char* path) {
  for (char* c = path; c && *c; ++c)
    if (*c == '\\') *c = '/';
}

void kwToBackslashes(char* path) {
  for (char* c = path; c && *c; ++c)
    if (*c == '/') *c = '\\';
}

const char* kwLastSeparator(const char* text) {
  if (!text) return nullptr;
  const char* slash = std::strrchr(text, '/');
  const char* back = std::strrchr(text, '\\');
  return slash > back ? slash : back;
}

const char* kwFirstSeparator(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strcspn(text, "/\\");
  return text[n] ? text + n : nullptr;
}

const char* kwResolvePath(const char* path) {
  if (!path || kwIsRooted(path)) return path;
  const char* s = kwSimplifyFileName(path, nullptr);
  return s ? s : path;
}

bool kwStat(const char* path) {
  const char* p = kwResolvePath(path);
  return p && ::stat(p, &last_stat) == 0;
}

bool kwIsDir(const char* path) { return kwStat(path) && S_ISDIR(last_stat.st_mode); }
bool kwIsFile(const char* path) { return kwStat(path) && S_ISREG(last_stat.st_mode); }

bool kwIsLink(const char* path) {
  const char* p = kwResolvePath(path);
  struct stat st;
  return p && ::lstat(p, &st) == 0 && S_ISLNK(st.st_mode);
}

bool kwIsReadable(const char* path) {
  const char* p = kwResolvePath(path);
  return p && ::access(p, R_OK) == 0;
}

bool kwIsWritable(const char* path) {
  const char* p = kwResolvePath(path);
  if (!p || ::access(p, W_OK) != 0) return false;
  std::string target = p;
  if (!kwIsDir(target.c_str())) return true;
  kw_utsname u;
  kwUname(&u);
  std::string t = target + "/" + u.nodename + "XXXXXX";
  FILE* f = kwMkstemp(t.data());
  if (!f) return false;
  std::fclose(f);
  ::unlink(t.c_str());
  return true;
}

bool kwIsWritableDir(const char* path) { return kwIsDir(path) && kwIsWritable(path); }

bool kwIsExecutable(const char* path) {
  const char* p = kwResolvePath(path);
  return p && kwIsFile(p) && ::access(p, X_OK) == 0;
}

bool kwIsEmptyFile(const char* path) { return kwStat(path) && last_stat.st_size == 0; }
long long kwFileSize(const char* path) { return kwStat(path) ? static_cast<long long>(last_stat.st_size) : -1; }
time_t kwFileMtime(const char* path) { return kwStat(path) ? last_stat.st_mtime : static_cast<time_t>(-1); }

namespace {
std::string hier_executable;
char* inst_path = nullptr;
std::string yarb_root;
char* config_found = nullptr;
}  // namespace

void kwHierInit(const char* program) {
  if (!program || !*program) kwFatal("cannot register a NULL or empty program name.\n");
  char exe[kKwPathMax];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) kwFatal("Unable to find the location of the %s executable.\n", program);
  exe[n] = 0;
  const char* s = kwSimplifyFileName(exe, nullptr);
  hier_executable = s ? s : exe;
}

const char* kwExecutablePath() { return hier_executable.c_str(); }

const char* kwGetInstPath(const char* relative) {
  auto fail = [](const char* text) -> const char* {
    kwWarn("%s", text);
    kwFlushWarning();
    return nullptr;
  };
  if (!qvdIsInitialised()) return fail("kw Interface not initialized. Returning NULL !!\n");
  if (yarb_root.empty()) {
    char* root = qvdGetInstallRoot();
    if (!root) return fail("qvdGetInstPath failed. Invalid malvory hierarchy !!\n");
    std::string joined = std::string(root) + "/tools/yarb";
    kwFree(root);
    const char* s = kwSimplifyFileName(joined.c_str(), nullptr);
    if (!s) return fail("kwSimplifyFileName failed. Invalid malvory hierarchy !!\n");
    yarb_root = s;
  }
  std::string path = yarb_root;
  if (relative && *relative) path += std::string("/") + relative;
  kwFree(inst_path);
  inst_path = kwStrdup(path.c_str());
  return inst_path;
}

const char* kwFindConfigFile(const char* name) {
  if (!name || !*name) return nullptr;
  std::vector<std::string> candidates = {name};
  char home_name[kKwPathMax];
  std::snprintf(home_name, sizeof home_name, "~/%s", name);
  if (kwExpandTilde(home_name) == 0) candidates.push_back(home_name);
  for (const char* below : {"local/", "etc/"}) {
    if (!qvdIsInitialised() || !qvdHasInstallRoot()) break;
    const char* p = kwGetInstPath((std::string(below) + name).c_str());
    if (p) candidates.push_back(p);
  }
  for (const std::string& c : candidates) {
    if (!kwIsFile(c.c_str())) continue;
    kwFree(config_found);
    config_found = kwStrdup(c.c_str());
    return config_found;
  }
  return nullptr;
}

// ---- Temporary names and files ---------------------------------------------------------------

namespace {
char temp_counter[4] = "aaa";
char temp_template[kKwPathMax];

// The descriptor of a new file named from the template's last run of at
// least six "X", or -1 (errno EINVAL when there is no such run).
int create_from_template(char* name_template) {
  if (!name_template) {
    errno = EINVAL;
    return -1;
  }
  const char* last_x = std::strrchr(name_template, 'X');
  if (!last_x) {
    errno = EINVAL;
    return -1;
  }
  const char* run = last_x;
  while (run > name_template && run[-1] == 'X') --run;
  if (last_x - run + 1 < 6) {
    errno = EINVAL;
    return -1;
  }
  int suffix = static_cast<int>(std::strlen(last_x + 1));
  return ::mkstemps(name_template, suffix);
}
}  // namespace

char* kwMktemp(char* name_template) {
  int fd = create_from_template(name_template);
  if (fd < 0) return nullptr;
  ::close(fd);
  return name_template;
}

FILE* kwMkstemp(char* name_template) {
  int fd = create_from_template(name_template);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "r+");
  if (!f) {
    ::close(fd);
    ::unlink(name_template);
  }
  return f;
}

char* kwTempTemplate(char* name_template) {
  char* result = name_template;
  if (!result) {
    std::snprintf(temp_template, sizeof temp_template, "%s/%sXXXXXX", kwGetTempPath(), temp_counter);
    result = temp_template;
  }
  // aaa, baa ... zaa, aba ...: the first letter fastest.
  for (int i = 0; i < 3; ++i) {
    if (temp_counter[i] < 'z') {
      ++temp_counter[i];
      break;
    }
    temp_counter[i] = 'a';
  }
  return result;
}

FILE* kwTmpFile(char* name_template, bool use_template) {
  if (use_template) {
    FILE* f = kwMkstemp(kwTempTemplate(name_template));
    if (!f) kwErrorExit("Cannot get file stream\n");
    return f;
  }
  FILE* f = std::tmpfile();
  if (!f) kwErrorExit("Cannot open tmpfile, error code :%d\n", -1);
  return f;
}
