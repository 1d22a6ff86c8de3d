// The documentation-viewer client over the messaging library's build
// without the interpreter.  The server is a program of its own, started
// with an argument vector (never a shell string) when nobody exports its
// service; each request imports the service, makes one call and closes the
// import again.
#include "messaging/doc_client.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/documentation.h"
#include "messaging/mpsc.h"
#include "platform/process_start.h"
#include "platform/profile.h"
#include "runtime/kw_paths.h"

namespace {

constexpr const char* kApi = "lfApi";
constexpr const char* kApiName = "QVDDoc API";
constexpr const char* kApiVersion = "2.0";
constexpr const char* kTool = "lfServer";
constexpr const char* kService = "WD";
constexpr const char* kDefaultVersion = "v2.0";
constexpr const char* kServerProgram = "tools/bin/lfServer";
constexpr int kLineLimit = 360;

struct doc_state {
  bool initialised = false;
  bool trace = false;
  std::string install_dir, docs_dir, session, server_dir, server_version;
  bool project_looked_up = false;
  std::string project_dir;
  std::vector<std::pair<std::string, std::string>> books;  // (name, documentation directory)
};

doc_state& state() {
  static doc_state s;
  return s;
}

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
  if (!state().trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

bool is_directory(const std::string& path) {
  struct stat s;
  return !path.empty() && ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

std::string without_trailing_separator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joined(const std::string& directory, const char* relative) {
  if (!directory.empty() && directory.back() == '/') return directory + relative;
  return directory + "/" + relative;
}

// The value of the key in a file of key=value lines; the last matching
// line wins.  False when the file or the key is missing.
bool key_value(const std::string& path, const char* key, std::string* value) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  bool found = false;
  char line[kLineLimit + 2];
  while (std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    if (n > 0) line[n - 1] = '\0';  // the line end
    std::string text = line;
    size_t eq = text.find('=');
    if (eq == std::string::npos || text.substr(0, eq) != key) continue;
    size_t next = text.find('=', eq + 1);
    *value = text.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    found = true;
  }
  std::fclose(f);
  return found;
}

const std::string& project_dir() {
  doc_state& s = state();
  if (s.project_looked_up) return s.project_dir;
  s.project_looked_up = true;
  const char* env = std::getenv("QVDDOC_PROJECT");
  if (!env) return s.project_dir;
  std::string dir = env;
  if (!dir.empty() && dir.front() == '"') dir.erase(0, 1);
  if (!dir.empty() && dir.back() == '"') dir.pop_back();
  if (is_directory(dir)) s.project_dir = dir;
  return s.project_dir;
}

void choose_server() {
  doc_state& s = state();
  const std::string& project = project_dir();
  if (!project.empty()) {
    const std::string prj = joined(project, "qvddoc.prj");
    std::string inst, version;
    if (!key_value(prj, "qvddocInstDir", &inst)) {
      trace("%s: Warning: Couldn't find \"%s\" in %s \n", kApi, "qvddocInstDir", prj.c_str());
    } else {
      const std::string cfg = joined(inst, "tools/qvddoc/bin/qvddoc.cfg");
      if (!key_value(cfg, "serverVersion", &version)) {
        trace("%s: Warning: Couldn't find \"%s\" in %s \n", kApi, "serverVersion", cfg.c_str());
      } else {
        s.server_dir = inst;
        s.server_version = version;
        trace("%s: Using project server: dir=%s version=%s\n", kApi, s.server_dir.c_str(), s.server_version.c_str());
        return;
      }
    }
  }
  s.server_dir = s.install_dir;
  s.server_version = kDefaultVersion;
  trace("%s: Using default server: dir=%s version=%s\n", kApi, s.server_dir.c_str(), s.server_version.c_str());
}

bool server_present() {
  const doc_state& s = state();
  return mpsc::mpsIsExported(kTool, kService, s.server_version.c_str(), s.session.c_str(), nullptr);
}

// Waits for the started server to export its service, as long as it runs
// (at most 30 seconds).
void wait_until_serving(pid_t pid) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    if (server_present()) return;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::usleep(100000);
  }
}

bool start_server() {
  const std::string path = joined(state().server_dir, kServerProgram);
  if (!is_regular_file(path)) {
    std::fprintf(stderr, "%s: Unable to start server: %s\n", kApi, path.c_str());
    return false;
  }
  const std::string shown = "\"" + path + "\"";
  trace("%s: Launching Server as: %s\n", kApi, shown.c_str());
  pid_t pid = start_detached({path});
  if (pid < 0) {
    std::fprintf(stderr, "%s: Unable to launch Server: %s\n", kApi, shown.c_str());
    return false;
  }
  wait_until_serving(pid);
  for (int attempt = 0; attempt < 4 && !server_present(); ++attempt) {
    trace("%s: Trying to contact server ...\n", kApi);
    ::sleep(1);
  }
  if (server_present()) return true;
  std::fprintf(stderr, "%s: unable to contact %s.\n", kApi, path.c_str());
  return false;
}

bool ensure_server() {
  if (!server_present() && !start_server()) return false;
  trace("%s: Server is active\n", kApi);
  return true;
}

bool failed_result(mpsc::mpsValue r) {
  if (!r) return true;
  if (!mpsc::mpsIsSymbol(r)) return false;
  const char* name = mpsc::mpsSymbolName(r);
  return std::strcmp(name, "MPS_ERROR") == 0 || std::strcmp(name, "MPS_TIMEOUT") == 0;
}

void free_value(mpsc::mpsValue v) {
  if (v && !mpsc::mpsIsSymbol(v)) mpsc::mpsFreeDeep(v);
}

enum request_outcome { ANSWERED, NOT_ANSWERED, NO_SERVER };

// One blocking request: the integers of the result list by position into
// results (as many as given).  The arguments are freed.
request_outcome request(const char* function, mpsc::mpsValue args, std::vector<int>* results) {
  if (!ensure_server()) {
    free_value(args);
    return NO_SERVER;
  }
  const doc_state& s = state();
  mpsc::mpsHandle* h = mpsc::mpsImport(kTool, kService, s.server_version.c_str(), s.session.c_str(), nullptr);
  request_outcome outcome = NOT_ANSWERED;
  if (h && mpsc::mpsCheck(h) == 1) {
    mpsc::mpsValue r = mpsc::mpsCall(h, function, args);
    if (!failed_result(r)) {
      outcome = ANSWERED;
      if (results)
        for (size_t i = 0; i < results->size(); ++i) {
          mpsc::mpsValue e = mpsc::mpsNth(r, int(i) + 1);
          (*results)[i] = mpsc::mpsIsInt(e) ? mpsc::mpsIntValue(e) : 0;
        }
    }
    free_value(r);
    mpsc::mpsFlush(h);
    mpsc::mpsClose(h);
  } else if (h) {
    mpsc::mpsClose(h);
  }
  free_value(args);
  if (outcome == NOT_ANSWERED) trace("%s: Server not responding\n", kApi);
  return outcome;
}

int status_of(request_outcome outcome) { return outcome == NO_SERVER ? lfcServerCantStart : lfcServerNotResponding; }

void trace_session() {
  const doc_state& s = state();
  if (s.session.empty())
    trace("%s: mpssession=NULL\n", kApi);
  else
    trace("%s: mpssession=%s mpsversion=%s\n", kApi, s.session.c_str(), s.server_version.c_str());
}

const char* text_or_empty(const char* t) { return t ? t : ""; }

bool ready(int* status) {
  if (state().initialised) return true;
  if (status) *status = lfcBadInstallDir;
  return false;
}

void set_status(int* status, int value) {
  if (status) *status = value;
}

// A request whose failure is the caller's status: true when answered.
bool answered(const char* function, mpsc::mpsValue args, std::vector<int>* results, int* status) {
  const request_outcome outcome = request(function, args, results);
  if (outcome == ANSWERED) return true;
  set_status(status, status_of(outcome));
  return false;
}

// The design database's service: the program's first help request starts
// the client with the program's own name.
int show_tag_for_database(const char* book, const char* tag) {
  int status = lfcOK;
  if (!state().initialised) {
    std::string program = kwExecutablePath();
    if (program.empty()) program = "kestrove";
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    if (!qvddocInit(&argc, argv, &status)) return status;
  }
  qvddocShowTag(book, tag, "", 0, 0, &status);
  return status;
}

}  // namespace

bool qvddocInit(int* argc, char** argv, int* status) {
  doc_state& s = state();
  if (s.initialised) {
    set_status(status, lfcOK);
    return true;
  }
  s.trace = std::getenv("QVD_DEBUG_LEAFMARK") || std::getenv("QVD_DEBUG_QVDDOC");
  trace("\n%s %s, %s\n", kApiName, kApiVersion, "the documentation client of Kestrove");
  trace("%s: %s\n\n", kApi, "built " __DATE__);
  qvdInit(argc, argv);
  mpsc::mpscInit(argc, argv);
  char* root = qvdGetInstallRoot();
  std::string install = root ? without_trailing_separator(root) : "";
  std::free(root);
  if (!install.empty() && install[0] == '.') {
    std::fprintf(stderr, "%s: Binary `qvd_root' is missing or unreachable", kApi);
    std::fprintf(stderr, ".\n\t      Check location  <install_dir>/tools/bin\n");
  }
  if (install.empty() || install[0] == '.') {
    set_status(status, lfcBadInstallDir);
    return false;
  }
  s.install_dir = install;
  trace("%s: install dir = %s\n", kApi, s.install_dir.c_str());
  const char* online = std::getenv("QVD_ONLINE_DB");
  s.docs_dir = online ? online : s.install_dir;
  trace("%s: install dir (for docs) = %s\n", kApi, s.docs_dir.c_str());
  if (!is_directory(s.install_dir)) {
    set_status(status, lfcBadInstallDir);
    return false;
  }
  s.session = "LF";
  choose_server();
  s.initialised = true;
  set_status(status, lfcOK);
  return true;
}

bool qvddocSetBookDir(const char* book, const char* directory, int* status) {
  if (!book || !directory) {
    set_status(status, lfcBadInstallDir);
    return false;
  }
  std::string dir = directory;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  const std::string doc = directory[0] && directory[std::strlen(directory) - 1] == '/'
                              ? std::string(directory) + "doc"
                              : dir + "/doc";
  if (!is_directory(doc)) {
    set_status(status, lfcBadInstallDir);
    return false;
  }
  auto& books = state().books;
  for (auto it = books.begin(); it != books.end(); ++it)
    if (it->first == book) {
      books.erase(it);
      break;
    }
  books.emplace_back(book, dir);
  set_status(status, lfcOK);
  return true;
}

const char* qvddocStatusText(int code) {
  static const char* const texts[] = {
      "Status is OK", "Viewer is not responding", "Viewer can't start", "Tag file is missing",
      "Tag file is unreadable", "Default tag used", "Tag is missing", "Unknown file type",
      "Unsupported file type", "Unknown message type", "Unsupported message type", "Unknown variable",
      "Document is unreadable", "Document is missing", "Message is missing", "Document has bad syntax",
      "Memory error", "Bad install directory", "Bad handle", "Server is not responding",
      "Server can't start", "Viewer is starting",
  };
  static char buffer[64];
  const char* text = code >= 0 && code <= lfcViewerStarting ? texts[code] : "Unknown status value";
  std::snprintf(buffer, sizeof buffer, "%s", text);
  return buffer;
}

char* qvddocStatusName(int code) {
  static const char* const names[] = {
      "lfcOK", "lfcViewerNotResponding", "lfcViewerCantStart", "lfcTagFileIsMissing",
      "lfcTagFileUnreadable", "lfcTagDefault", "lfcTagIsMissing", "lfcUnknownFileType",
      "lfcUnsupportedFileType", "lfcUnknownMsgType", "lfcUnsupportedMsgType", "lfcUnknownVariable",
      "lfcDocIsUnreadable", "lfcDocIsMissing", "lfcMsgIsMissing", "lfcDocBadSyntax",
      "lfcMemoryError", "lfcBadInstallDir", "lfcBadHandle", "lfcServerNotResponding",
      "lfcServerCantStart",
  };
  return ::strdup(code >= 0 && code <= lfcServerCantStart ? names[code] : "Undefined Status");
}

char* qvddocDocsDir(int flag, int* status) {
  if (flag == 0 || !state().initialised || state().docs_dir.empty()) {
    set_status(status, lfcBadInstallDir);
    return nullptr;
  }
  set_status(status, lfcOK);
  return ::strdup(state().docs_dir.c_str());
}

int qvddocShowTag(const char* book, const char* tag, const char* text, int, int handle, int* status) {
  if (!ready(status)) return 0;
  const doc_state& s = state();
  std::string book_dir = s.docs_dir;
  for (const auto& b : s.books)
    if (book && b.first == book) book_dir = b.second;
  trace_session();
  const std::string project = project_dir();
  trace("%s: Calling server to show Tag: %s %s %s %d %s %s\n", kApi, text_or_empty(book), text_or_empty(tag),
        text_or_empty(text), handle, book_dir.c_str(), project.c_str());
  mpsc::mpsValue args = mpsc::mpsBuildList("%s %s %s %d %s %s", text_or_empty(book), text_or_empty(tag),
                                           text_or_empty(text), handle, book_dir.c_str(), project.c_str());
  std::vector<int> results(2, 0);
  if (!answered("serv_ShowTag", args, &results, status)) return 0;
  trace("%s: Result of server call: handle=%d status=%d\n", kApi, results[0], results[1]);
  set_status(status, results[1]);
  return results[0];
}

int qvddocOpenDoc(const char* document, const char* text, int a, int b, int* status) {
  if (!ready(status)) return 0;
  const doc_state& s = state();
  trace_session();
  const std::string project = project_dir();
  trace("%s: Calling server to open document: %s %s %d %s %s\n", kApi, text_or_empty(document), text_or_empty(text),
        a, s.docs_dir.c_str(), project.c_str());
  mpsc::mpsValue args = mpsc::mpsBuildList("%s %s %d %d %s %s", text_or_empty(document), text_or_empty(text), b, a,
                                           s.docs_dir.c_str(), project.c_str());
  std::vector<int> results(2, 0);
  if (!answered("serv_OpenDoc", args, &results, status)) return 0;
  trace("%s: Result of server call: handle=%d status=%d\n", kApi, results[0], results[1]);
  set_status(status, results[1]);
  return results[0];
}

bool qvddocCloseDoc(int handle, int value, int* status) {
  if (!ready(status)) return false;
  trace("%s: Calling server to close document: handle=%d\n", kApi, handle);
  mpsc::mpsValue args = mpsc::mpsBuildList("%d %d %s", handle, value, state().docs_dir.c_str());
  std::vector<int> results(1, 0);
  if (!answered("serv_CloseDoc", args, &results, status)) return false;
  trace("%s: Result of server call: status=%d\n", kApi, results[0]);
  set_status(status, results[0]);
  return results[0] == lfcOK;
}

bool qvddocIsViewerActive(int* file_type, int* status) {
  if (file_type) *file_type = lfcUnknownFileType;
  if (!ready(status)) return false;
  trace("%s: Calling server to find if viewer is active\n", kApi);
  std::vector<int> results(3, 0);
  if (!answered("serv_IsViewerActive", nullptr, &results, status)) return false;
  trace("%s: Result of server call: is_active=%d filetype=%d status=%d\n", kApi, results[0], results[1], results[2]);
  if (file_type) *file_type = results[1];
  set_status(status, results[2]);
  return results[0] != 0;
}

bool qvddocStartViewer(const char* name, unsigned char value, int* file_type, int* status) {
  if (file_type) *file_type = lfcUnknownFileType;
  if (!ready(status)) return false;
  trace("%s: Calling server to start viewer\n", kApi);
  mpsc::mpsValue args = mpsc::mpsBuildList("%s %d", text_or_empty(name), int(value));
  std::vector<int> results(3, 0);
  if (!answered("serv_StartViewer", args, &results, status)) return false;
  trace("%s: Result of server call: result=%d filetype=%d status=%d\n", kApi, results[0], results[1], results[2]);
  if (file_type) *file_type = results[1];
  set_status(status, results[2]);
  return results[0] != 0;
}

bool qvddocShutdownViewer() {
  if (!ready(nullptr)) return false;
  std::vector<int> results(1, 0);
  return request("serv_ShutdownViewer", nullptr, &results) != NO_SERVER;
}

bool qvddocShutdownViewerHandle(int handle) {
  if (!ready(nullptr)) return false;
  std::vector<int> results(1, 0);
  return request("serv_ShutdownViewer", mpsc::mpsBuildList("%d", handle), &results) != NO_SERVER;
}

bool qvddocShutdownServer(int exit_status) {
  if (!ready(nullptr) || !server_present()) return false;
  trace("%s: Calling server to shut itself down: exit status: %d\n", kApi, exit_status);
  // The server goes away after its answer; the answer itself is not used.
  request("serv_ShutdownServer", mpsc::mpsBuildList("%d", exit_status), nullptr);
  return true;
}

bool qvddocShutdownSystem() {
  if (!ready(nullptr) || !ensure_server()) return false;
  trace("%s: Calling server to shut down system\n", kApi);
  const doc_state& s = state();
  mpsc::mpsHandle* h = mpsc::mpsImport(kTool, kService, s.server_version.c_str(), s.session.c_str(), nullptr);
  mpsc::mpsValue args = mpsc::mpsBuildList("%d", 0);
  if (h && mpsc::mpsCheck(h) == 1) {
    mpsc::mpsCall_X(h, "serv_ShutdownSystem", args);
    mpsc::mpsFlush(h);
    mpsc::mpsClose(h);
  } else if (h) {
    mpsc::mpsClose(h);
  }
  free_value(args);
  return true;
}

void qvddocPrintViewerProperties() {
  int file_type = lfcUnknownFileType, status = lfcOK;
  bool active = qvddocIsViewerActive(&file_type, &status);
  std::printf("\nViewer Properties\n");
  std::printf("-----------------\n");
  std::printf(active ? "Viewer status: ACTIVE\n" : "Viewer status: NOT ACTIVE\n");
  if (file_type == QVDDOC_FRAME_VIEWER) std::printf("Viewer type: FrameViewer\n");
  if (file_type == QVDDOC_ACROBAT_READER) std::printf("Viewer type: Acrobat Reader\n");
  std::printf("Viewer host: current\n");
  std::fflush(stdout);
}

// ---- settings in the profile ------------------------------------------------------

namespace {

constexpr size_t kRegValueLimit = 1024;

bool storable_key(const char* key) { return key && *key && profile_storable(key, ']'); }

// A name the profile's reader gives back as it was written: not empty, no
// "=", and not read as a comment or a section.
bool storable_name(const char* name) {
  return name && *name && std::strchr(";#[", name[0]) == nullptr && profile_storable(name, '=');
}

}  // namespace

bool qvddocRegGetString(const char* key, const char* name, std::string* value) {
  if (!storable_key(key) || !storable_name(name) || !value) return false;
  for (const auto& [n, data] : profile_section_values(key))
    if (n == name) {
      *value = data.substr(0, kRegValueLimit);
      return true;
    }
  return false;
}

bool qvddocRegSetString(const char* key, const char* name, const char* value) {
  if (!storable_key(key) || !storable_name(name) || !profile_storable(value, 0)) return false;
  return profile_write_string(key, name, value);
}

bool qvddocRegDeleteValue(const char* key, const char* name) {
  if (!storable_key(key) || !storable_name(name)) return false;
  return profile_delete_key(key, name);
}

std::vector<std::pair<std::string, std::string>> qvddocRegListValues(const char* key) {
  if (!storable_key(key)) return {};
  return profile_section_values(key);
}

void install_documentation_client() {
  documentation_hook_table().show_tag = show_tag_for_database;
  qvdSetDocInit(qvddocInit);
}
