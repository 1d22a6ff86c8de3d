// The client build's state, start-up and shut-down, its debug log, its
// error mechanism and the properties of its handles.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "messaging/messaging.h"
#include "messaging/mpsc.h"
#include "platform/net_socket.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"

namespace mpsc {

void mpsc_init_alloc();
void mpsc_init_templates();
void mpsc_gc_stat(FILE* listing, int selector);

namespace detail {
int marker_depth = 0;
}

namespace {

struct mpsc_state {
  bool exiting = false;
  bool key = false;
  std::string host_name, process_id_text, session_host, session_name, program_name;
  const char* last_error = nullptr;
  mps_symbol* symbols[8] = {};  // kStateSymbols, in order
  FILE* debug_file = nullptr;
  int debug_level = 0;
  uint16_t session_ns_port = 0;
  uint32_t call_id = 0;
  unsigned process_id = 0;
  int default_timeout = 60;
  int close_timeout = 5;
  void (*error_hook)(const char*) = nullptr;
  FILE* listing = stdout;
};

const char* const kStateSymbols[8] = {"MPS_ERROR",   "MPS_TIMEOUT",  "_MPS_NoRES", "timeoutHandler",
                                      "exitHandler", "errorHandler", "_MPS_Encap", "_MPS_Encap_s"};

bool initialized = false;
bool exit_started = false;
mpsc_state* state = nullptr;
char error_buffer[1024];

void report(const char* text) {
  mpscLog(1, "ERROR", " (msg:%s)\n", text);
  if (state && state->error_hook) state->error_hook(text);
  if (state) state->last_error = error_buffer;
  if (detail::marker_depth > 0) throw mpsc_unwind{};
}

// By property number: the error of a property a client handle does not have.
const char* const kNotForClients[] = {
    nullptr, nullptr, " toolName not applicable to clients", " serviceName not applicable to clients",
    " version not applicable to clients", nullptr, " sessionName not applicable to clients", nullptr,
    " funcList not applicable to clients", nullptr,
};

bool valid_kind(mpsHandle* h) {
  if (h->kind == MPSC_IMPORT || h->kind == MPSC_EXPORT || h->kind == MPSC_CLIENT) return true;
  mpscErrorF("MPSC", " bad handle: 0x%p ", static_cast<void*>(h));
  return false;
}

}  // namespace

void detail::clear_last_error() {
  if (state) state->last_error = nullptr;
}

int mpsc_default_timeout() { return state ? state->default_timeout : 60; }
void mpsc_close_socket(int sock) { net_close(sock); }

bool mpscIsInitialized() { return initialized; }

bool mpscCheckInit(const char* operation) {
  if (initialized) return true;
  // Without a state there is no log and no hook: the text alone is kept.
  std::snprintf(error_buffer, sizeof error_buffer, "%s:%s", operation, "MPS layer not initialized");
  if (detail::marker_depth > 0) throw mpsc_unwind{};
  return false;
}

// ---- log and errors -----------------------------------------------------------------

void mpscLog(int level, const char* name, const char* format, ...) {
  if (!state || !state->debug_file || state->debug_level < level) return;
  std::fprintf(state->debug_file, "%*s#%s#", (level - 1) * 3, "", name);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(state->debug_file, format, ap);
  va_end(ap);
  std::fflush(state->debug_file);
}

void mpscError(const char* source, const char* message) {
  std::snprintf(error_buffer, sizeof error_buffer, "%s:%s", source, message);
  report(error_buffer);
}

void mpscErrorF(const char* source, const char* format, ...) {
  int n = std::snprintf(error_buffer, sizeof error_buffer, "%s:", source);
  if (n < 0 || size_t(n) >= sizeof error_buffer) n = 0;
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(error_buffer + n, sizeof error_buffer - size_t(n), format, ap);
  va_end(ap);
  report(error_buffer);
}

const char* mpscGetErrString() { return state ? state->last_error : nullptr; }

void mpsRegErrorHook(void (*hook)(const char*)) {
  if (mpscCheckInit("mpsRegErrorHook")) state->error_hook = hook;
}

void mps_log(const char* path, int level) {
  if (!mpscCheckInit("mps_log")) return;
  if (state->debug_file) std::fclose(state->debug_file);
  state->debug_file = nullptr;
  state->debug_level = 0;
  FILE* f = std::fopen(path, "w");
  if (!f) {
    if (state->listing) std::fprintf(state->listing, "WARNING: Could not open debug log file %s\n", path);
    mpscErrorF("mps_log", " Could not open debug log file %s", path);
    return;
  }
  state->debug_file = f;
  state->debug_level = level > 6 ? 6 : level;
  mpssWriteLogHeader(f, "MPSC", state->program_name.c_str(), state->session_name.c_str(),
                     state->session_host.c_str(), state->host_name.c_str(), state->process_id);
  if (mpssCloseTimeoutFromEnv(&state->close_timeout))
    mpscLog(1, "init", " setting close timeout to %d\n", state->close_timeout);
}

int mpscCloseTimeout() { return state ? state->close_timeout : 5; }

void mpsSetStdout(const char* path) {
  if (!mpscCheckInit("mpsSetStdout")) return;
  if (state->listing && state->listing != stdout) std::fclose(state->listing);
  state->listing = std::fopen(path, "w");
  // A listing that cannot be opened falls back to standard output, so
  // that later listings and warnings are not lost.
  if (!state->listing) {
    state->listing = stdout;
    mpscError("mps_log", " Could not open stdout file");
  }
}

void mpsStdoutList(mpsValue v) {
  if (!mpscCheckInit("mpsStdoutList")) return;
  mpsPrint(state->listing, v);
  std::fflush(state->listing);
}

void mpsGCStat(int selector) {
  if (!mpscCheckInit("mpsGCStat")) return;
  mpsc_gc_stat(state->listing, selector);
  if (state->listing) std::fflush(state->listing);
}

// ---- start-up and shut-down -------------------------------------------------------------

void mpsRemoveSessionArgs(int* argc, char** argv) {
  if (!mpscCheckInit("mpsRemoveSessionArgs")) return;
  mpssRemoveArgs(argc, argv);
}

const char* mpsDefaultSessionName() { return state ? state->session_name.c_str() : ""; }
const char* mpsDefaultSessionHost() { return state ? state->session_host.c_str() : ""; }
uint32_t mpscNextCallId() { return state ? ++state->call_id : 0; }
uint32_t mpscCurrentCallId() { return state ? state->call_id : 0; }
const char* mpscProgramName() { return state ? state->program_name.c_str() : ""; }
const char* mpscHostName() { return state ? state->host_name.c_str() : ""; }
const char* mpscProcessIdText() { return state ? state->process_id_text.c_str() : ""; }

const char* mpscInit(int* argc, char** argv) {
  if (initialized) return "";
  initialized = true;
  state = new mpsc_state;
  state->program_name = argc && *argc > 0 && argv && argv[0] ? argv[0] : "";
  state->host_name = net_host_name();
  const char* s = std::getenv("QVD_MPS_SESSION");
  if (s && *s) {
    state->session_name = s;
  } else {
    const char* login = kwLoginName();
    state->session_name = login && *login ? std::string(login).substr(0, 39) : "user";
  }
  const char* h = std::getenv("QVD_MPS_HOST");
  state->session_host = h && *h ? h : state->host_name;
  if (argc) mpssScanSessionArgs(*argc, argv, &state->session_name, &state->session_host);
  mpsc_init_alloc();
  mpsc_init_templates();
  for (size_t i = 0; i < 8; ++i) state->symbols[i] = mpsIntern(kStateSymbols[i]);
  state->process_id = unsigned(::getpid());
  char id[64];
  mpssMakeProcessId(state->host_name.c_str(), state->process_id, id, sizeof id);
  state->process_id_text = id;
  if (const char* d = std::getenv("QVD_DEBUG_MPS")) {
    int level = std::atoi(d);
    if (level == 0) level = 6;
    char dir[4096];
    char* tmp = qvdGetTmpDir(dir);
    char path[4200];
    std::snprintf(path, sizeof path, "%s/qvd_mpsc_%d.log", tmp ? tmp : ".", int(state->process_id));
    mps_log(path, level);
  }
  state->key = std::getenv("QVD_MPS_KEY") != nullptr;
  mpsc_buffer_init();
  mpsIntern("t");
  return "MPSC 2.0";
}

void mpscExit() {
  if (!mpscCheckInit("mpscExit") || exit_started) return;
  exit_started = true;
  state->exiting = true;
  mpscLog(1, "mpscExit", " Removing services from name servers\n");
  mpsc_unexport_all();
  mpscLog(1, "mpscExit", " flushing client buffers\n");
  mpsc_flush_clients();
  mpscLog(1, "mpcsExit", " flushing import buffers\n");
  mpsc_flush_imports();
  mpscLog(1, "mpcsExit", " Closing BB connection\n");
  mpsc_close_blackboard();
  mpscLog(1, "mpcsExit", " Closing all exports\n");
  mpsc_close_exports();
  mpscLog(1, "mpcsExit", " Closing all imports\n");
  mpsc_close_imports();
  mpscLog(1, "mpcsExit", " Removing all export notify call-back registrations\n");
  mpsc_remove_interests();
  mpscLog(1, "mpsiSockExit", " De-Initializing WSA\n");
  if (state->debug_file) std::fclose(state->debug_file);
  state->debug_file = nullptr;
}

// ---- handle properties -------------------------------------------------------------------

bool mpsSetHandleTimeout(mpsHandle* h, int seconds) {
  if (!mpscCheckInit("mpsSetHandleTimeout") || !h || seconds < 0) return false;
  h->timeout = seconds;
  return true;
}

bool mpsGetHandleTimeout(mpsHandle* h, int* out) {
  if (!mpscCheckInit("mpsGetHandleTimeout") || !h) return false;
  if (out) *out = h->timeout;
  return true;
}

bool mpsSetHandleProp(mpsHandle* h, int property, const mpsc_prop_value& value) {
  if (!mpscCheckInit("mpsSetHandleProp") || !h) return false;
  switch (property) {
    case MPSC_PROP_LOST: h->lost_connection = value.callback; return true;
    case MPSC_PROP_TIMEOUT: return mpsSetHandleTimeout(h, value.number);
    case MPSC_PROP_ERROR:
      h->has_error_text = !value.none;
      h->error_text = value.none ? std::string() : value.text;
      return true;
    case MPSC_PROP_TOOL:
    case MPSC_PROP_SERVICE:
    case MPSC_PROP_VERSION:
    case MPSC_PROP_HOST:
    case MPSC_PROP_SESSION:
    case MPSC_PROP_FUNCTIONS: return true;  // read-only: nothing to set
    default: return false;
  }
}

bool mpsGetHandleProp(mpsHandle* h, int property, mpsc_prop_value* out) {
  if (!mpscCheckInit("mpsGetHandleProp") || !h || !out || property < 1 || property > 9) return false;
  if (!valid_kind(h)) return false;
  if (h->kind == MPSC_CLIENT && kNotForClients[property]) {
    mpscError("MPSC", kNotForClients[property]);
    return false;
  }
  static const mpsc_service none;
  const mpsc_service& s = h->service ? *h->service : none;
  switch (property) {
    case MPSC_PROP_LOST: out->callback = h->lost_connection; break;
    case MPSC_PROP_TOOL: out->text = s.tool; break;
    case MPSC_PROP_SERVICE: out->text = s.service; break;
    case MPSC_PROP_VERSION: out->text = s.version; break;
    case MPSC_PROP_HOST: out->text = s.host; break;
    case MPSC_PROP_SESSION: out->text = s.session; break;
    case MPSC_PROP_TIMEOUT: out->number = h->timeout; break;
    case MPSC_PROP_FUNCTIONS: {
      // The last function first.
      mpsValue list = nullptr;
      for (mps_symbol* f : s.functions) list = mpsMakeCons(f, list);
      out->list = list;
      break;
    }
    case MPSC_PROP_ERROR: out->text = h->has_error_text ? h->error_text : std::string(); break;
  }
  return true;
}

const char* mpsGetWBName(mpsHandle* h) {
  if (!mpscCheckInit("mpsGetWBName") || !h || !valid_kind(h)) return nullptr;
  if (h->kind == MPSC_EXPORT) {
    mpscError("MPSC", " WBname not applicable to exports");
    return nullptr;
  }
  if (h->kind == MPSC_IMPORT) {
    mpscError("MPSC", " WBnamen not applicable to imports");
    return nullptr;
  }
  return h->service ? h->service->wb_name.c_str() : "";
}

}  // namespace mpsc
