// The messaging library's state, start-up and shut-down, the handles'
// records and their removal, the transport (sockets and the write queue),
// services (export, import, clients), remote calls and the sub-loop.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "lang/core/il.h"
#include "lang/core/native_call.h"
#include "lang/core/toplevel_eval.h"
#include "messaging/messaging.h"
#include "messaging/mps_internal.h"
#include "messaging/name_client.h"
#include "platform/net_socket.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/messages.h"

mps_state* mps = nullptr;

namespace {

int64_t mps_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Keeps a language value alive while native code alone holds it.
struct kept {
  ilValue v;
  explicit kept(ilValue value) : v(value) {
    if (v) ilProtectValue(v);
  }
  ~kept() {
    if (v) ilUnprotectValue(v);
  }
};

struct busy_hold {
  mps_handle* h;
  explicit busy_hold(mps_handle* handle) : h(handle) { ++h->busy; }
  ~busy_hold() { --h->busy; }
};

const char* default_or(const char* v, const std::string& fallback) {
  return v && *v ? v : fallback.c_str();
}

smanEntry service_entry(const std::string& session, const std::string& tool, const std::string& service,
                        const std::string& version) {
  smanEntry e;
  e.session = session;
  e.tool = tool;
  e.service = service;
  e.version = version;
  return e;
}

bool refuse_remote(const std::string& host) {
  if (net_is_local_host(host.c_str())) return false;
  emit_message("mpsRemoteSessionHost", host.c_str());
  return true;
}

// ---- time-outs of the write queue ---------------------------------------------

void write_timer(void* data, uint32_t) {
  mps_handle* h = static_cast<mps_handle*>(data);
  h->write_timer = false;
  if (h->wbuf.empty() || h->kind == MPS_OBSOLETE) {
    mpssLog(4, "mpsWriteTimer", " NULL/obsolete (handle:0x%p)\n", static_cast<void*>(h));
    return;
  }
  if (mpssWriteHandleBuffers(h)) return;
  int& t = h->wbuf.front().timer;
  t = std::min(t * 2, 16);
  emTimeoutId id;
  if (emAddTimeout(&id, unsigned(t), write_timer, h) == 0) h->write_timer = true;
}

// Sends what it can of the bytes: the count sent, or -1 on a hard error.
ssize_t send_some(mps_handle* h, const char* data, size_t len, int wait_ms) {
  size_t sent = 0;
  int attempts = 5;
  while (sent < len && attempts > 0) {
    ssize_t n = net_send(h->sock, data + sent, len - sent);
    if (n < 0 && !net_would_block(errno)) return -1;
    if (n > 0) {
      sent += size_t(n);
      attempts = 5;
      continue;
    }
    if (--attempts > 0) net_wait_writable(h->sock, wait_ms);
  }
  return ssize_t(sent);
}

// ---- client bookkeeping ----------------------------------------------------

void dispatch_comms(void* data, int* sock, void**) {
  mps_handle* h = static_cast<mps_handle*>(data);
  mpssLog(3, "mpssDispatchComms", " (src:%d)\n", *sock);
  ilValue ignored;
  kept keep(h->self);
  ilErrSet([&] {
    mpssio_read(*sock, h);
    return ilNil;
  }, true, &ignored);
}

void release_notification(mps_notify_rec* n) {
  auto& list = mps->notifications;
  list.erase(std::remove(list.begin(), list.end(), n), list.end());
  ilUnprotectValue(n->callback);
  delete n;
}

// The name server connects and names the interest whose service has come.
void dispatch_notifier(void*, int* sock, void**) {
  if (*sock != mps->notifier_sock) return;
  int s = net_accept(mps->notifier_sock);
  if (s < 0) {
    mpssLog(1, "mpssDispatchExportNotifier", "BAD socket\n");
    return;
  }
  net_set_nonblocking(s);
  unsigned id = 0;
  if (net_wait_readable(s, 2000) <= 0 || !mpssio_readPreamble(s, &id) || id == 0) {
    mpssLog(1, "mpssDispatchExportNotifier", "FAILED to read notification ID\n");
    net_close(s);
    return;
  }
  net_close(s);
  for (mps_notify_rec* n : mps->notifications) {
    if (n->id != id) continue;
    auto text = [](const std::string& t) { return t.empty() ? ilNil : ilMakeString(t.c_str()); };
    ilValue args[] = {ilMakeString(n->tool.c_str()), ilMakeString(n->service.c_str()),
                      ilMakeString(n->version.c_str()), text(n->session), text(n->host)};
    ilValue ignored;
    if (!ilErrSet([&] { return ilFuncallArgs(n->callback, 5, args); }, true, &ignored))
      mpssLog(1, "mpssDispatchExportNotifier", "FAILED to call notification func\n");
    release_notification(n);
    return;
  }
}

void dispatch_listener(void* data, int*, void**) {
  mps_handle* h = static_cast<mps_handle*>(data);
  kept keep(h->self);
  mpssDispatchListener(h);
}

void free_import(mps_handle* h) {
  mps_import_rec* r = h->imp;
  if (!r) return;
  mps->imports.erase(std::remove(mps->imports.begin(), mps->imports.end(), r), mps->imports.end());
  delete r;
  h->imp = nullptr;
}

// ---- calls ---------------------------------------------------------------------

bool nesting = false;

void release_call(mps_call_rec* c) {
  ilUnprotectValue(c->callback);
  ilUnprotectValue(c->user_data);
  ilUnprotectValue(c->args);
  delete c;
}

mps_call_rec* find_n_remove(uint32_t thid) {
  for (auto it = mps->pending.begin(); it != mps->pending.end(); ++it)
    if ((*it)->thid == thid) {
      mps_call_rec* c = *it;
      mps->pending.erase(it);
      return c;
    }
  mpssLog(1, "findNremove", " failed to find call struct (thid:%u)\n", thid);
  return nullptr;
}

void call_timed_out(void* data, uint32_t) {
  uint32_t thid = uint32_t(reinterpret_cast<uintptr_t>(data));
  mpssLog(1, "mpssRmtclTimeout", " (thid:%u)\n", thid);
  mps_call_rec* c = find_n_remove(thid);
  if (!c) return;
  if (c->callback != ilNil) {
    ilValue ignored;
    ilValue args[] = {mps->sym_timeout, c->user_data};
    ilErrSet([&] { return ilFuncallArgs(c->callback, 2, args); }, true, &ignored);
  }
  release_call(c);
}

ilValue call_handler(mps_handle* h, ilValue handler_sym, ilValue fn_sym, ilValue result) {
  if (h->props == ilNil) return result;
  ilValue handler = mpssHandleProp(h, handler_sym);
  if (handler == ilNil) return result;
  ilValue out;
  if (ilErrSet([&] { return ilFuncallArgs(handler, 1, &fn_sym); }, true, &out)) return ilCar(out);
  return result;
}

void check_handle_for_call(mps_handle* h) {
  if (!h || (h->kind != MPS_IMPORT && h->kind != MPS_CLIENT))
    mpssRaiseError("MPS", " bad Handle ", h ? h->self : ilNil);
  if (h->props != ilNil) h->props = ilPlistSet(h->props, ilNil, mps->sym_error);
}

void check_exported(mps_handle* h, ilValue fn) {
  bool ok = ilIsSymbol(fn) && fn != ilNil;
  if (ok && h->kind == MPS_IMPORT)
    ok = std::find(h->imp->funcs.begin(), h->imp->funcs.end(), fn) != h->imp->funcs.end();
  if (!ok) mpssRaiseError("MPS", " calling an unexported function ", fn);
}

ilValue blocking_call(mps_handle* h, ilValue fn, ilValue args, int timeout) {
  check_handle_for_call(h);
  uint32_t thid = ++mps->last_call_id;
  mpssLog(1, "mpssRmtBlckCall", " (sock:%d) (func:%s) (timeout:%d) (thid:%u)\n", h->sock,
          ilIsSymbol(fn) ? ilGetPName(fn) : "?", timeout, thid);
  check_exported(h, fn);
  if (!mpssio_funcall(MPS_MSG_CALL, h, ilGetPName(fn), thid, args))
    mpssRaiseError("MPS", " failed to write on connection", fn);
  // The wait.
  if (nesting) {
    mpssLog(1, "mpssBlkclSubLoop", "Nested blocking loops (sock:%d)(thid:%u)\n", h->sock, thid);
    mpssRaiseError2("MPS", " nested and blocking remote function calls");
  }
  if (mps->watch) mpssRaiseError2("MPS", " nested blocking remote function calls - watch in progress");
  if (h->sock <= 0) mpssRaiseError2("MPS", " bad connection descriptor");
  mps_watch watch;
  watch.sock = h->sock;
  watch.thid = thid;
  watch.result = mps->sym_timeout;
  struct clear_on_exit {
    ~clear_on_exit() {
      nesting = false;
      mps->watch = nullptr;
    }
  } clear;
  nesting = true;
  mps->watch = &watch;
  mpssSubLoop(timeout, h, false);
  ilValue result = watch.result;
  if (h->kind == MPS_OBSOLETE) mpssRaiseError("MPS", " service lost during remote call ", fn);
  if (result == mps->sym_error) return call_handler(h, mps->sym_error_handler, fn, result);
  if (result == mps->sym_timeout) return call_handler(h, mps->sym_timeout_handler, fn, result);
  return result;
}

ilValue non_blocking_call(mps_handle* h, ilValue fn, ilValue args, ilValue callback, int timeout,
                          ilValue user_data) {
  check_handle_for_call(h);
  check_exported(h, fn);
  mps_call_rec* c = nullptr;
  unsigned type = MPS_MSG_CALL_NO_RESULT;
  uint32_t thid = mps->last_call_id;
  if (callback != mps->sym_nores) {
    thid = ++mps->last_call_id;
    c = new mps_call_rec{thid, callback, user_data, args, ilGetPName(fn), h, 0};
    ilProtectValue(callback);
    ilProtectValue(user_data);
    ilProtectValue(args);
    mps->pending.insert(mps->pending.begin(), c);
    type = MPS_MSG_CALL;
  }
  mpssLog(1, "mpssRmtNonBlckCall", " (func:%s) (timeout:%d) (thid:%u)\n", ilGetPName(fn), timeout, thid);
  bool ok = false;
  ilValue ignored;
  bool clean = ilErrSet([&] {
    ok = mpssio_funcall(type, h, ilGetPName(fn), thid, args);
    return ilNil;
  }, false, &ignored);
  if (!clean || !ok) {
    if (c && find_n_remove(thid)) release_call(c);
    mpssRaiseError("MPS", " remote call, failed to write to connection", fn);
  }
  if (c) emAddTimeout(&c->timeout_id, unsigned(timeout), call_timed_out, reinterpret_cast<void*>(uintptr_t(thid)));
  return ilSymT();
}

}  // namespace

// ---- log and errors ---------------------------------------------------------

void mpssLog(int level, const char* name, const char* format, ...) {
  if (!mps || !mps->log || mps->debug_level < level) return;
  std::fprintf(mps->log, "%*s#%s#", (level - 1) * 3, "", name);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(mps->log, format, ap);
  va_end(ap);
  std::fflush(mps->log);
}

void mpssRaiseError(const char* name, const char* message, ilValue value) {
  mpssLog(3, "ERROR", " (func:%s) (fmt:%s)\n", name, message);
  ilErrorWithValue(name, message, value);
}

void mpssRaiseError2(const char* name, const char* message) {
  mpssLog(3, "ERROR_2", " (str1:%s) (str2:%s)\n", name, message);
  ilError(name, message);
}

void mpssBadPeer(mps_handle* h, const char* what) {
  char peer[96];
  std::snprintf(peer, sizeof peer, "socket %d", h ? h->sock : -1);
  if (h && h->cl && !h->cl->wb_name.empty())
    std::snprintf(peer, sizeof peer, "%s (pid %u)", h->cl->wb_name.c_str(), h->cl->pid);
  mpssLog(1, "mpssBadPeer", " %s: %s\n", peer, what);
  emit_message("mpsBadPeer", peer, what);
}

void mpssForgetErrMsg() {
  mps->saved_err.clear();
  mps->has_saved_err = false;
}

// The message of the error the last trap caught, with its value in
// parentheses when it carries one.
void mpssSaveErrMsg() {
  ilValue e = ilGetProp(ilIntern("errset"), ilIntern("errset"));
  ilValue m = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  if (!ilIsListWord(m) || !ilIsString(ilCar(m))) return;
  std::string text = ilGetString(ilCar(m));
  // The trap keeps the text as printed: "*Error* " and the function label
  // go, the message stays.
  if (text.rfind("*Error* ", 0) == 0) {
    size_t colon = text.find(": ");
    text = colon == std::string::npos ? text.substr(8) : text.substr(colon + 2);
  }
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (ilCdr(m) != ilNil) text += " (" + ilPrintToString(ilCar(ilCdr(m))) + ")";
  mps->saved_err = text;
  mps->has_saved_err = true;
}

void mpssOpenDebugLog(const char* path) {
  if (mps->log) std::fclose(mps->log);
  mps->log = std::fopen(path, "w");
  if (!mps->log) {
    std::printf("WARNING: Could not open debug log file %s\n", path);
    mpssRaiseError("mpssInit", " Could not open debug log file %s", ilMakeString(path));
  }
  mpssWriteLogHeader(mps->log, "MPSS", mps->program_name.c_str(), mps->session_name.c_str(),
                     mps->session_host.c_str(), mps->current_host.c_str(), mps->pid);
  if (mpssCloseTimeoutFromEnv(&mps->close_timeout))
    mpssLog(1, "init", " setting close timeout to %d\n", mps->close_timeout);
}

void mpssWriteLogHeader(FILE* f, const char* build, const char* program, const char* session,
                        const char* session_host, const char* host, unsigned pid) {
  std::fprintf(f,
               "/*----------------------------------------------------*/\n  %s Debug Log. \n"
               "  Information in this file is confidential to \n  Malvory\n"
               "\n\tProgram Name:\t\t%s\n\tSession Name:\t\t%s\n\tSession Host:\t\t%s\n\tCurrent "
               "Host:\t\t%s\n\tProcess ID:\t\t%u\n\n"
               "/*----------------------------------------------------*/\n",
               build, program, session, session_host, host, pid);
  std::fflush(f);
}

bool mpssCloseTimeoutFromEnv(int* seconds) {
  const char* v = std::getenv("QVD_MPS_CLOSE_TIMEOUT");
  if (!v) return false;
  int n = std::atoi(v);
  if (n == 0 && std::strcmp(v, "0") != 0) return false;
  *seconds = n < 0 ? 0 : n;
  return true;
}

void mpssScanSessionArgs(int argc, char** argv, std::string* session, std::string* host) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i + 1][0] == '-') continue;
    if (std::strcmp(argv[i], "-mpssession") == 0) *session = argv[i + 1];
    else if (std::strcmp(argv[i], "-mpshost") == 0) *host = argv[i + 1];
  }
}

// ---- start-up and shut-down -----------------------------------------------------

void mpssRemoveArgs(int* argc, char** argv) {
  for (const char* sw : {"-mpssession", "-mpshost"}) {
    for (int i = 1; i < *argc; ++i) {
      if (std::strcmp(argv[i], sw) != 0) continue;
      int n = (i + 1 < *argc && argv[i + 1][0] != '-') ? 2 : 1;
      for (int j = i; j + n <= *argc; ++j) argv[j] = j + n < *argc ? argv[j + n] : nullptr;
      *argc -= n;
      argv[*argc] = nullptr;
      break;
    }
  }
}

void mpssMakeProcessId(const char* host, unsigned pid, char* buffer, size_t length) {
  uint32_t h = 0;
  for (const char* c = host; *c && *c != '.'; ++c)
    h = uint32_t(std::tolower(static_cast<unsigned char>(*c))) ^ (h * 3u);
  std::snprintf(buffer, length, "%u@%u:", pid, h);
}

bool mpssIsInitialized() { return mps != nullptr; }
const char* mpssDefaultSessionName() { return mps ? mps->session_name.c_str() : ""; }
const char* mpssDefaultSessionHost() { return mps ? mps->session_host.c_str() : ""; }

const char* mpssInit(int* argc, char** argv) {
  if (mps) return "";
  mps = new mps_state;
  mps->program_name = argc && *argc > 0 && argv[0] ? argv[0] : "";
  mps->current_host = net_host_name();
  const char* s = std::getenv("QVD_MPS_SESSION");
  mps->session_name = s && *s ? s : kwLoginName();
  const char* hst = std::getenv("QVD_MPS_HOST");
  mps->session_host = hst && *hst ? hst : mps->current_host;
  if (argc) mpssScanSessionArgs(*argc, argv, &mps->session_name, &mps->session_host);
  mps->sym_error = ilIntern("MPS_ERROR");
  mps->sym_timeout = ilIntern("MPS_TIMEOUT");
  mps->sym_nores = ilIntern("_MPS_NoRES");
  mps->sym_timeout_handler = ilIntern("timeoutHandler");
  mps->sym_exit_handler = ilIntern("exitHandler");
  mps->sym_error_handler = ilIntern("errorHandler");
  mps->sym_encap = ilIntern("_MPS_Encap");
  mps->sym_encap_s = ilIntern("_MPS_Encap_s");
  mps->pid = unsigned(::getpid());
  char id[64];
  mpssMakeProcessId(mps->current_host.c_str(), mps->pid, id, sizeof id);
  mps->process_id = id;
  if (const char* d = std::getenv("QVD_DEBUG_MPS")) {
    mps->debug_level = std::atoi(d);
    if (mps->debug_level <= 0) mps->debug_level = 6;
    char dir[4096];
    char* tmp = qvdGetTmpDir(dir);
    char path[4200];
    std::snprintf(path, sizeof path, "%s/qvd_mpss_%u.log", tmp ? tmp : ".", mps->pid);
    ilValue ignored;
    ilErrSet([&] {
      mpssOpenDebugLog(path);
      return ilNil;
    }, true, &ignored);
  }
  mps->key = std::getenv("QVD_MPS_KEY") != nullptr;
  mpssBufferInit();
  mpssRegisterBuiltins();
  std::atexit(mpssExit);
  return "MPS1.0";
}

void mpssExit() {
  if (!mps || mps->exiting) return;
  mps->exiting = true;
  mpssLog(1, "mpssExit", " called ...\n");
  // Exports and interests of this process leave the name server.
  if (!mps->exports.empty() || !mps->notifications.empty()) smanUnexportProcess(mps->session_host.c_str());
  for (mps_export_rec* e : mps->exports)
    for (mps_client_rec* c : e->clients) mpssio_FlushOnExit(c->handle);
  for (mps_import_rec* i : mps->imports) mpssio_FlushOnExit(i->handle);
  for (mps_export_rec* e : mps->exports) {
    for (mps_client_rec* c : e->clients) mpssio_exit_message(c->handle, MPS_MSG_SERVER_EXIT);
    for (mps_client_rec* c : e->clients) mpssWaitUntilSocketCloses(c->handle->sock);
  }
  for (mps_import_rec* i : mps->imports) {
    busy_hold hold(i->handle);
    if (mpssio_exit_message(i->handle, MPS_MSG_CLIENT_EXIT)) mpssWaitUntilSocketCloses(i->handle->sock);
  }
  if (mps->notifier_sock > 0) net_close(mps->notifier_sock);
  mps->notifier_sock = 0;
  mpssLog(1, "mpssiSockExit", " De-Initializing WSA\n");
  if (mps->log) std::fclose(mps->log);
  mps->log = nullptr;
}

// ---- handles -------------------------------------------------------------------

int mpssObsoleteHandle(mps_handle* h) {
  mpssLog(1, "mpssObsoleteHandle", " (handle:0x%p) (sock:%d)\n", static_cast<void*>(h), h->sock);
  if (h->sock > 0) net_close(h->sock);
  h->sock = 0;
  h->props = ilNil;
  h->timeout = 0;
  h->protocol = 0;
  h->read_buf.clear();
  h->read_buf.shrink_to_fit();
  h->read_len = 0;
  h->wbuf.clear();
  delete h->compound;
  h->compound = nullptr;
  if (h->busy == 0) {
    h->imp = nullptr;
    h->exp = nullptr;
    h->cl = nullptr;
  }
  h->kind = MPS_OBSOLETE;
  return h->busy;
}

void mpssLostConnection(mps_handle* h) {
  mpssLog(1, "mpssLostConnection", " (handle:0x%p) (sock:%d) (exitOn:%d)\n", static_cast<void*>(h),
          h->sock, mps->exiting);
  if (mps->exiting) return;
  if (h->kind == MPS_CLIENT) {
    mpssRemoveClient(h);
  } else if (h->kind == MPS_EXPORT) {
    mpssRemoveExport(h);
  } else if (h->kind == MPS_IMPORT) {
    ilValue handler = h->props != ilNil ? mpssHandleProp(h, mps->sym_exit_handler) : ilNil;
    if (handler != ilNil) {
      h->kind = MPS_OBSOLETE;
      ilValue ignored;
      ilErrSet([&] { return ilFuncallArgs(handler, 1, &h->self); }, false, &ignored);
      h->kind = MPS_IMPORT;
    }
    mpssRemoveImport(h);
  }
}

void mpssRemoveImport(mps_handle* h) {
  if (!h->imp) return;
  mpssLog(1, "mpssRemoveImport", " (sock:%d) (handle:0x%p)\n", h->sock, static_cast<void*>(h));
  if (h->sock > 0) {
    mpssRemoveInput(h->imp->input);
    net_close(h->sock);
    h->sock = 0;
  }
  if (!h->wbuf.empty())
    ilWarn("MPSS", "Removing client handle: non-empty write buffer queue (0x%p)\n", static_cast<void*>(h));
  free_import(h);
  mpssObsoleteHandle(h);
}

void mpssRemoveExport(mps_handle* h) {
  mps_export_rec* e = h->exp;
  if (!e) return;
  mpssLog(1, "mpssRemoveExport", " (sock:%d) (handle:0x%p)\n", h->sock, static_cast<void*>(h));
  if (h->sock > 0) {
    mpssRemoveInput(e->input);
    net_close(h->sock);
    h->sock = 0;
  }
  mps->exports.erase(std::remove(mps->exports.begin(), mps->exports.end(), e), mps->exports.end());
  std::vector<mps_client_rec*> clients = e->clients;
  for (mps_client_rec* c : clients) {
    c->service = nullptr;
    mpssRemoveClient(c->handle);
  }
  h->exp = nullptr;
  delete e;
  mpssObsoleteHandle(h);
}

void mpssRemoveClient(mps_handle* h) {
  mps_client_rec* c = h->cl;
  if (!c) return;
  mpssLog(1, "mpssRemoveClient", " (sock:%d) (pid:%u) (handle:0x%p)\n", h->sock, c->pid,
          static_cast<void*>(h));
  if (!h->wbuf.empty())
    ilWarn("MPSS", "Removing client handle: non-empty write buffer queue (0x%p)\n", static_cast<void*>(h));
  if (h->sock > 0) {
    mpssRemoveInput(c->input);
    net_close(h->sock);
    h->sock = 0;
  }
  if (h->busy == 0) mpssUnplugClient(h);
  mpssObsoleteHandle(h);
}

void mpssUnplugClient(mps_handle* h) {
  mps_client_rec* c = h->cl;
  if (!c) return;
  if (c->service) {
    auto& list = c->service->clients;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }
  delete c;
  h->cl = nullptr;
}

emInputId mpssAddInput(int sock, int kind, mps_handle* h) {
  mpssLog(3, "mpssAddInput", " (sock:%d)\n", sock);
  emInputId id = nullptr;
  emInputCallback cb = kind == 1 ? dispatch_listener : kind == 2 ? dispatch_comms : nullptr;
  if (!cb || emAddInput(&id, sock, cb, h) != 0) return nullptr;
  return id;
}

void mpssRemoveInput(emInputId id) {
  if (id) emRemoveInput(id);
}

// ---- transport -----------------------------------------------------------------

int mpssGetListenerSocket(uint16_t* port) {
  int s = net_listen_loopback(0, 5, port);
  if (s < 0) {
    mpssLog(1, "mpssGetListenerSocket", " socket FAILED (errno:%d)\n", errno);
    *port = 0;
    return 0;
  }
  net_set_nonblocking(s);
  return s;
}

int mpssGetCommsSocket(uint16_t port, const std::string& address) {
  if (!address.empty() && !net_is_local_host(address.c_str())) {
    mpssLog(1, "mpssGetCommsSocketByAddr", "Unable to get in_addr representation for IP address %s\n",
            address.c_str());
    return 0;
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    int s = net_connect_loopback(port);
    if (s >= 0) {
      net_set_nonblocking(s);
      net_set_buffer_sizes(s, 16384);
      return s;
    }
  }
  mpssLog(1, "mpssGetCommsSocket", " connect FAILED (errno:%d)\n", errno);
  return 0;
}

int mpsWrite(mps_handle* h, const char* data, size_t len) {
  mpssLog(4, "mpsWrite", " ENTER (handle:0x%p) (len:%zu)\n", static_cast<void*>(h), len);
  if (h->sock <= 0) return -1;
  if (!h->wbuf.empty() && !mpssWriteHandleBuffers(h)) {
    if (h->kind == MPS_OBSOLETE) return -1;
    mps_queued q;
    q.data.assign(data, data + len);
    h->wbuf.push_back(std::move(q));
    mpssLog(4, "mpsWrite", " buffer queue (handle:0x%p) (len:%zu)\n", static_cast<void*>(h), len);
    return 0;
  }
  if (h->kind == MPS_OBSOLETE) return -1;
  ssize_t sent = send_some(h, data, len, 1000);
  if (sent < 0) {
    mpssLog(4, "mpsWriteMsg", " send FAILED (!retryable) exiting\n");
    mpssLostConnection(h);
    return -1;
  }
  if (size_t(sent) < len) {
    mpssLog(4, "mpsWriteMsg", " not all sent.saving buffer (msglen:%zu) (sent:%zd)\n", len, sent);
    mps_queued q;
    q.data.assign(data + sent, data + len);
    h->wbuf.push_back(std::move(q));
    emTimeoutId id;
    if (!h->write_timer && emAddTimeout(&id, 2, write_timer, h) == 0) h->write_timer = true;
  }
  return int(sent);
}

bool mpssWriteHandleBuffers(mps_handle* h) {
  while (!h->wbuf.empty()) {
    mps_queued& q = h->wbuf.front();
    ssize_t n = send_some(h, q.data.data() + q.pos, q.data.size() - q.pos, 100);
    if (n < 0) {
      mpssLostConnection(h);
      return false;
    }
    if (h->kind == MPS_OBSOLETE) return false;
    q.pos += size_t(n);
    if (q.pos < q.data.size()) return false;
    h->wbuf.pop_front();
  }
  return true;
}

void mpssio_FlushOnExit(mps_handle* h) {
  for (int round = 0; round < 1000 && !h->wbuf.empty() && h->kind != MPS_OBSOLETE; ++round)
    if (!mpssWriteHandleBuffers(h)) ::usleep(10000);
}

void mpssWaitUntilSocketCloses(int sock) {
  if (sock <= 0) return;
  for (;;) {
    if (net_wait_readable(sock, mps->close_timeout * 1000) <= 0) return;
    char buffer[100];
    ssize_t n = net_recv(sock, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && !net_would_block(errno))) return;
  }
}

// ---- services --------------------------------------------------------------------

ilValue mpssExport(const char* tool, const char* service, const char* version, ilValue functions,
                   ilValue function_table, const char* session, const char* host) {
  mpssForgetErrMsg();
  std::string session_name = default_or(session, mps->session_name);
  std::string session_host = default_or(host, mps->session_host);
  if (refuse_remote(session_host)) return ilNil;
  mps_handle* h = mpssNewHandle(MPS_EXPORT);
  kept keep(h->self);
  h->protocol = 101;
  auto* e = new mps_export_rec;
  e->tool = tool;
  e->service = service;
  e->version = version;
  e->session = session_name;
  e->session_host = session_host;
  e->service_host = mps->current_host;
  e->function_table = function_table;
  e->handle = h;
  h->exp = e;
  bool ok = false;
  ilValue ignored;
  bool clean = ilErrSet([&] {
    for (ilValue l = functions; ilIsListWord(l); l = ilCdr(l)) e->funcs.push_back(ilCar(l));
    if (e->funcs.empty()) {
      mpssLog(1, "mpssExport", " ERROR null func list (tl:%s) (srn:%s) (srv:%s)\n", tool, service, version);
      return ilNil;
    }
    h->sock = mpssGetListenerSocket(&e->service_port);
    if (h->sock == 0) return ilNil;
    smanEntry entry = service_entry(e->session, e->tool, e->service, e->version);
    entry.host = e->service_host;
    entry.port = e->service_port;
    entry.pid = mps->pid;
    entry.protocol = h->protocol;
    if (!smanExport(e->session_host.c_str(), entry)) {
      mpssLog(1, "mpssGetListenerSocket", " smanExport FAILED\n");
      return ilNil;
    }
    e->input = mpssAddInput(h->sock, 1, h);
    mps->exports.insert(mps->exports.begin(), e);
    ok = true;
    return ilNil;
  }, false, &ignored);
  if (!clean) mpssSaveErrMsg();
  if (!ok) {
    h->exp = nullptr;
    delete e;
    mpssObsoleteHandle(h);
    return ilNil;
  }
  if (mps->key) {
    mpssLog(0, "EXPORT", "\nTool:%s Service:%s V:%s Session:%s Host:%s\n", tool, service, version,
            e->session.c_str(), e->session_host.c_str());
  }
  return h->self;
}

ilValue mpssImport(const char* tool, const char* service, const char* version, const char* session,
                   const char* host, bool check) {
  mpssForgetErrMsg();
  std::string session_name = default_or(session, mps->session_name);
  std::string session_host = default_or(host, mps->session_host);
  if (refuse_remote(session_host)) return ilNil;
  mps_handle* h = mpssNewHandle(MPS_IMPORT);
  kept keep(h->self);
  auto* r = new mps_import_rec;
  r->tool = tool;
  r->service = service;
  r->version = version;
  r->session = session_name;
  r->session_host = session_host;
  r->handle = h;
  h->imp = r;
  bool ok = false;
  ilValue ignored;
  bool clean = ilErrSet([&] {
    smanEntry entry = service_entry(r->session, r->tool, r->service, r->version);
    bool found = check ? smanLookupCheck(r->session_host.c_str(), entry)
                       : smanLookupNoCheck(r->session_host.c_str(), entry);
    if (!found || entry.port == 0) {
      mpssLog(1, "mpssImport", " FAILED to import (tl:%s) (sn:%s) (v:%s) (ss:%s) (ssh:%s)\n", tool, service,
              version, r->session.c_str(), r->session_host.c_str());
      return ilNil;
    }
    r->version = entry.version;
    r->service_host = entry.host;
    r->service_port = uint16_t(entry.port);
    r->server_pid = entry.pid;
    r->address = entry.address;
    h->protocol = std::min(entry.protocol, 101u);
    if (r->server_pid == mps->pid && net_is_local_host(r->service_host.c_str())) {
      std::printf("MPS: mpssImport failed because requested service is local to this process\n");
      return ilNil;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (h->kind == MPS_OBSOLETE) {
        std::printf("mpsImport, failed to import\n");
        return ilNil;
      }
      if (h->sock > 0) net_close(h->sock);
      h->sock = mpssGetCommsSocket(r->service_port, r->address);
      if (h->sock == 0) return ilNil;
      if (!mpssio_writeProtocol(h)) continue;
      if (mpssio_serverHandShake(h)) {
        r->input = mpssAddInput(h->sock, 2, h);
        mps->imports.insert(mps->imports.begin(), r);
        ok = true;
        return ilNil;
      }
      if (attempt == 2) std::printf("mpsImport, hand-shake timed out\n");
    }
    return ilNil;
  }, false, &ignored);
  std::fflush(stdout);
  if (!clean) mpssSaveErrMsg();
  if (!ok) {
    if (h->kind != MPS_OBSOLETE) {
      h->imp = nullptr;
      delete r;
      mpssObsoleteHandle(h);
    }
    return ilNil;
  }
  return h->self;
}

ilValue mpssNotifyOnExport(const char* tool, const char* service, const char* version, ilValue callback,
                           const char* session, const char* host) {
  mpssForgetErrMsg();
  std::string session_name = default_or(session, mps->session_name);
  std::string session_host = default_or(host, mps->session_host);
  if (refuse_remote(session_host)) return ilNil;
  auto* n = new mps_notify_rec;
  n->id = ++mps->last_notify_id;
  n->callback = callback;
  ilProtectValue(callback);
  n->tool = tool;
  n->service = service;
  n->version = version;
  n->session = session_name;
  n->host = session_host;
  mps->notifications.insert(mps->notifications.begin(), n);
  bool ok = false;
  ilValue ignored;
  if (!ilErrSet([&] {
        if (mps->notifier_sock == 0) {
          mps->notifier_sock = mpssGetListenerSocket(&mps->notifier_port);
          if (mps->notifier_sock == 0) return ilNil;
          emAddInput(&mps->notifier_input, mps->notifier_sock, dispatch_notifier, nullptr);
        }
        smanEntry entry = service_entry(n->session, n->tool, n->service, n->version);
        entry.host = mps->current_host;
        entry.port = mps->notifier_port;
        entry.pid = mps->pid;
        entry.protocol = n->id;
        ok = smanNotifyOnExport(session_host.c_str(), entry);
        if (!ok) mpssLog(1, "mpssNotifyOnExport", " smanNotifyOnExport FAILED\n");
        return ilNil;
      }, false, &ignored))
    mpssSaveErrMsg();
  if (!ok) {
    release_notification(n);
    return ilNil;
  }
  return ilSymT();
}

bool mpssIsExported(const char* tool, const char* service, const char* version, const char* session,
                    const char* host) {
  std::string session_host = default_or(host, mps->session_host);
  if (refuse_remote(session_host) || !smanPing(session_host.c_str())) return false;
  smanEntry entry = service_entry(default_or(session, mps->session_name), tool, service, version);
  return smanLookupCheck(session_host.c_str(), entry) && entry.port != 0;
}

void mpssDispatchListener(mps_handle* e) {
  if (!e->exp) return;
  int s = net_accept(e->sock);
  if (s < 0) return;
  net_set_nonblocking(s);
  unsigned protocol = 0;
  if (net_wait_readable(s, 2000) <= 0 || !mpssio_readPreamble(s, &protocol)) {
    mpssLog(1, "mpssCreateClient", " FAILED to read protocol\n");
    net_close(s);
    return;
  }
  if (protocol == 42) {
    mpssLog(1, "mpssCreateClient", " Port check from qvdNameServer\n");
    net_close(s);
    return;
  }
  mps_handle* h = mpssNewHandle(MPS_CLIENT);
  h->sock = s;
  h->protocol = protocol;
  auto* c = new mps_client_rec;
  c->handle = h;
  c->service = e->exp;
  h->cl = c;
  e->exp->clients.insert(e->exp->clients.begin(), c);
  c->input = mpssAddInput(s, 2, h);
  mpssLog(1, "mpssCreateClient", " (sock:%d) (prtcl:%u)\n", s, protocol);
}

void mpssUpdateClient(mps_handle* h, const std::string& wb, const std::string& host, uint32_t pid) {
  if (!h->cl) mpssRaiseError("MPS", " bad Handle ", h->self);
  if (!h->cl->wb_name.empty() && !h->cl->host.empty()) return;
  h->cl->wb_name = wb;
  h->cl->host = host;
  h->cl->pid = pid;
}

bool mpssClose(ilValue value) {
  mps_handle* h = mpssHandleOf(value);
  if (!h) return false;
  mpssLog(1, "mpssClose", " (sock:%d) (handle:0x%p)\n", h->sock, static_cast<void*>(h));
  if (h->kind == MPS_IMPORT) {
    int sock = h->sock;
    if (mpssio_exit_message(h, MPS_MSG_CLIENT_EXIT)) {
      mpssWaitUntilSocketCloses(sock);
    } else {
      std::printf("MPS %s\n", " failed to write unimport message");
    }
    mpssRemoveImport(h);
  } else if (h->kind == MPS_EXPORT) {
    if (h->busy > 0) {
      kwWarn("mpsClose, active service will not be closed");
      return false;
    }
    mps_export_rec* e = h->exp;
    smanUnexportPort(e->session_host.c_str(), e->service_port);
    for (mps_client_rec* c : e->clients) {
      if (mpssio_exit_message(c->handle, MPS_MSG_SERVER_EXIT)) mpssWaitUntilSocketCloses(c->handle->sock);
    }
    mpssRemoveExport(h);
  }
  return true;
}

// ---- calls ---------------------------------------------------------------------

ilValue mpssRemoteCall(ilValue handle, ilValue fn, ilValue args, ilValue callback, int timeout,
                       ilValue user_data) {
  mpssForgetErrMsg();
  mps_handle* h = mpssHandleOf(handle);
  if (!h) mpssRaiseError("MPS", "Bad Handle", handle);
  kept keep(handle);
  ilValue out = ilNil;
  if (ilErrSet([&] {
        int t = timeout > 0 ? timeout : h->timeout;
        return callback == ilNil ? blocking_call(h, fn, args, t)
                                 : non_blocking_call(h, fn, args, callback, t, user_data);
      }, false, &out))
    return ilCar(out);
  mpssSaveErrMsg();
  if (h->props != ilNil) h->props = ilPlistSet(h->props, ilMakeString(mps->saved_err.c_str()), mps->sym_error);
  return mps->sym_error;
}

void mpssRmtResultDispatch(uint32_t thid, ilValue value) {
  mpssLog(2, "mpssRmtResultDispatch", " (thid:%u)\n", thid);
  mps_call_rec* c = find_n_remove(thid);
  if (!c) return;
  emRemoveTimeout(c->timeout_id);
  ilValue ignored;
  ilErrSet([&] {
    ilValue args[] = {value, c->user_data};
    return ilFuncallArgs(c->callback, 2, args);
  }, true, &ignored);
  release_call(c);
}

ilValue mpssApplyRFC(mps_handle* h, const std::string& name, ilValue args) {
  mpssLog(1, "mpssApplyRFC", " (func:%s)\n", name.c_str());
  mps->error_text.clear();
  ilValue sym = ilFindSymbol(name.c_str());
  if (!sym) {
    mps->error_text = "MPS: error, unknown function " + name;
    return mps->sym_error;
  }
  ilValue fn = sym;
  if (h->cl && h->cl->service && h->cl->service->function_table != ilNil) {
    fn = ilGetProp(h->cl->service->function_table, sym);
    if (fn == ilNil) {
      mps->error_text = "MPS: error, function (" + name + ") unknown in env";
      return mps->sym_error;
    }
  } else {
    ilValue f = ilGetFunction(sym);
    if (f == ilNil || f == ilSymUnbound()) {
      mps->error_text = "MPS: error, function (" + name + ") not callable";
      return mps->sym_error;
    }
  }
  ilValue out;
  if (ilErrSet([&] { return iliApplyFunction(fn, args); }, false, &out)) return ilCar(out);
  ilValue e = ilGetProp(ilIntern("errset"), ilIntern("errset"));
  ilValue m = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  mps->error_text = ilIsListWord(m) && ilIsString(ilCar(m)) ? ilGetString(ilCar(m)) : "no errset.errset";
  mpssLog(1, "mpssApplyRFC", " ERROR (func:%s) (err:%s)\n", name.c_str(), mps->error_text.c_str());
  return mps->sym_error;
}

void mpssSubLoop(long seconds, mps_handle* h, bool once) {
  mpssLog(2, "mpssSubLoop", " entered (sock:%d) (secs:%ld)\n", h->sock, seconds);
  busy_hold hold(h);
  int64_t end = mps_now_ms() + seconds * 1000;
  while (seconds > 0) {
    int64_t left = end - mps_now_ms();
    if (left <= 0) break;
    if (!h->wbuf.empty() && !mpssWriteHandleBuffers(h))
      left = std::min<int64_t>(left, int64_t(h->wbuf.empty() ? 2 : h->wbuf.front().timer) * 1000);
    std::vector<pollfd> set;
    if (h->sock > 0) set.push_back({h->sock, POLLIN, 0});
    if (h->exp)
      for (mps_client_rec* c : h->exp->clients)
        if (c->handle->sock > 0 && set.size() < 1024) set.push_back({c->handle->sock, POLLIN, 0});
    if (set.empty()) {
      ::usleep(useconds_t(std::min<int64_t>(left, 1000)) * 1000);
      continue;
    }
    int n = ::poll(set.data(), set.size(), int(left));
    if (n < 0 && errno != EINTR) {
      mpssLog(2, "mpssSubLoop", "*** WARNING: select failed(); error: %d\n", errno);
      break;
    }
    if (n > 0) {
      if (h->kind == MPS_EXPORT) {
        if (set[0].revents) {
          mpssDispatchListener(h);
        } else {
          std::vector<mps_handle*> ready;
          for (size_t i = 1; i < set.size(); ++i)
            if (set[i].revents)
              for (mps_client_rec* c : h->exp->clients)
                if (c->handle->sock == set[i].fd) ready.push_back(c->handle);
          for (mps_handle* c : ready)
            if (c->kind == MPS_CLIENT) mpssio_read(c->sock, c);
        }
      } else {
        mpssio_read(h->sock, h);
        if (h->kind == MPS_OBSOLETE) break;
      }
      if (once) break;
    }
    if (mps->watch && mps->watch->done) break;
  }
  mpssLog(2, "mpssSubLoop", " EXIT (sock:%d) (secs:%ld)\n", h->sock, seconds);
}
