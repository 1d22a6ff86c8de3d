// The client build's connections: sending with a queue for what a socket
// does not take, reading with partial input kept and long messages joined,
// the import of a service with its hand-shake, and blocking remote calls
// served by a select loop over the one connection.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "messaging/event_manager.h"
#include "messaging/messaging.h"
#include "messaging/mpsc.h"
#include "messaging/name_client.h"
#include "messaging/xdr_stream.h"
#include "platform/net_socket.h"

namespace mpsc {

struct mpsc_compound {
  unsigned first_type = 0;
  std::vector<char> joined;
  size_t parts = 0;
};

namespace {


struct watch_rec {
  int sock = 0;
  uint32_t id = 0;
  bool done = false;
  mpsValue result = nullptr;
};
watch_rec* watch = nullptr;
bool nesting = false;
std::vector<mpsHandle*>& imports = *new std::vector<mpsHandle*>;
std::vector<mpsHandle*>& exports = *new std::vector<mpsHandle*>;
// Each accepted connection with the export it reached.
struct mpsc_client_of {
  mpsHandle* client;
  mpsHandle* export_handle;
};
std::vector<mpsc_client_of>& clients = *new std::vector<mpsc_client_of>;
// What mpsNotifyOnExport waits for, newest first.
struct mpsc_notify_request {
  uint16_t id;
  mpsNotifyFunction callback;
  std::string tool, service, version, session, host;
};
std::vector<mpsc_notify_request>& notify_requests = *new std::vector<mpsc_notify_request>;
uint16_t notify_count = 0;
int notifier_sock = 0;
uint16_t notifier_port = 0;
void* notifier_input = nullptr;

mpsValue sym(const char* name) { return mpsIntern(name); }


bool send_to_handle(void* target, const char* bytes, size_t len) {
  return mpsWrite(static_cast<mpsHandle*>(target), bytes, len) >= 0;
}

// Sends until all went, a would-block lasting 5 tries of a second apart
// (each progress gives the tries back), or an error; what went, or -1.
ssize_t send_some(mpsHandle* h, const char* data, size_t len) {
  size_t sent = 0;
  for (int tries = 0; sent < len && tries < 5;) {
    ssize_t n = net_send(h->sock, data + sent, len - sent);
    if (n > 0) {
      sent += size_t(n);
      tries = 0;
      continue;
    }
    if (n < 0 && !net_would_block(errno)) return -1;
    mpscLog(4, "mpsWriteMsg", " would block try again\n");
    ++tries;
    net_wait_writable(h->sock, 1000);
  }
  return ssize_t(sent);
}

// What an applied function left to be freed once its call is answered.
mpsValue free_after_reply = nullptr;
// The handle whose messages are being read.
mpsHandle* being_read = nullptr;

void free_values(mpsValue a, mpsValue b) {
  // One walk over all, so that what they share is released once.
  mpsValue left = free_after_reply;
  free_after_reply = nullptr;
  mpsFreeDeep(mpsMakeCons(a, mpsList2(b, left)));
}

mpsValue apply_rfc(const std::string& name, mpsValue args) {
  return mpscGuarded<mpsValue>(sym("MPS_ERROR"), [&]() -> mpsValue {
    mps_symbol* s = mpsFindSymbol(name.c_str());
    if (!s) {
      mpscErrorF("MPSC local apply", " failed to find a function for %s", name.c_str());
      return sym("MPS_ERROR");
    }
    // The result may share cells with the arguments: the reader frees both
    // in one walk.
    return mpsApply(s, args);
  });
}

void handle_message(mpsHandle* h, unsigned type, const char* body, size_t len);

// A non-blocking call waiting for its result, newest first.
struct mpsc_call_rec {
  uint32_t id;
  mpsCallback callback;
  void* user_data;
  std::string function;
  int made = 1;
  emTimeoutId timer = 0;
  mpsHandle* handle;
};
std::vector<mpsc_call_rec*>& pending_calls = *new std::vector<mpsc_call_rec*>;

mpsc_call_rec* take_pending(uint32_t id) {
  for (auto it = pending_calls.begin(); it != pending_calls.end(); ++it)
    if ((*it)->id == id) {
      mpsc_call_rec* rec = *it;
      pending_calls.erase(it);
      return rec;
    }
  return nullptr;
}

void call_timed_out(void* data, uint32_t) {
  const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(data));
  mpscLog(1, "mpsTimeoutFunc", " (thid:%u)\n", id);
  mpsc_call_rec* rec = take_pending(id);
  if (!rec) {
    mpscLog(1, "mpsRmtclTimeout", " failed to find call struct (thid:%u)\n", id);
    return;
  }
  rec->callback(sym("MPS_TIMEOUT"), rec->user_data);
  delete rec;
}

void handle_call(mpsHandle* h, unsigned type, const char* body, size_t len) {
  xdr_stream x(const_cast<char*>(body), len, false);
  uint32_t id = 0;
  std::string name;
  if (!x.get_u32(&id) || !x.get_string(&name, kMpscNameLimit)) {
    mpscLog(2, "mpsio_read_100", " FAILED to decode call\n");
    return;
  }
  size_t at = x.pos();
  mpsValue args = nullptr;
  std::string why = mpscio_decode_value(body, len, &at, &args, std::max(len, kMpscNameLimit), h);
  if (why == "too deep") {
    mpscLog(1, "mpsio_read_100", " bad message: lists nested too deep\n");
    mpsLostConnection(h);
    return;
  }
  // This build answers every call with an ordinary result, MPS_ERROR
  // included.
  mpsValue result = why.empty() ? apply_rfc(name, args) : sym("MPS_ERROR");
  if (type == 11 && h->kind != MPSC_OBSOLETE) {
    std::string failure;
    mpscio_encode_result(id, result, h->protocol, send_to_handle, h, &failure);
  }
  free_values(args, result);
}

void handle_result(mpsHandle* h, unsigned type, const char* body, size_t len) {
  xdr_stream x(const_cast<char*>(body), len, false);
  uint32_t id = 0;
  if (!x.get_u32(&id)) return;
  size_t at = x.pos();
  mpsValue value = nullptr;
  std::string why = mpscio_decode_value(body, len, &at, &value, std::max(len, kMpscNameLimit), h);
  if (!why.empty()) {
    mpscLog(2, "mpsio_read_100", "FAILED (source:%d)\n", h->sock);
    if (why == "too deep") mpsLostConnection(h);
    return;
  }
  if (type == 14) {
    h->has_error_text = mpsIsString(value);
    h->error_text = h->has_error_text ? mpsStringValue(value) : "";
    mpsFreeDeep(value);
    value = sym("MPS_ERROR");
  }
  if (watch && watch->sock == h->sock && watch->id == id) {
    mpscLog(3, "mpsCheckWatch_100", " triggered true\n");
    watch->result = value;
    watch->done = true;
    return;
  }
  if (mpsc_call_rec* rec = take_pending(id)) {
    emRemoveTimeout(rec->timer);
    rec->callback(value, rec->user_data);
    delete rec;
    mpsFreeDeep(value);
    return;
  }
  // A late answer, after its call gave up waiting.
  mpscLog(1, "findNremove", " failed to find call struct (thid:%u)\n", id);
  mpsFreeDeep(value);
}

void handle_compound(mpsHandle* h, unsigned type, const char* body, size_t len) {
  if (type != 33 && type != 34) {
    delete h->compound;
    h->compound = new mpsc_compound;
    h->compound->first_type = type;
  } else if (!h->compound) {
    mpscLog(2, "mpsio_read_100", " compound part without header dropped\n");
    return;
  }
  mpsc_compound* c = h->compound;
  c->joined.insert(c->joined.end(), body, body + len);
  if (++c->parts > kMpsMaxParts || c->joined.size() > kMpsMaxCompound) {
    delete c;
    h->compound = nullptr;
    mpscLog(1, "mpsio_read_100", " bad message: a compound message without end\n");
    mpsLostConnection(h);
    return;
  }
  if (type != 34) return;
  std::vector<char> joined = std::move(c->joined);
  unsigned first = c->first_type;
  delete c;
  h->compound = nullptr;
  handle_message(h, first == 30 ? 11u : first == 31 ? 12u : 13u, joined.data(), joined.size());
}

// A client's hand-shake: who it is, answered with this process's id and
// the export's function names.
void answer_import(mpsHandle* h, const char* body, size_t len) {
  xdr_stream x(const_cast<char*>(body), len, false);
  uint32_t pid = 0;
  std::string program, host;
  if (h->kind != MPSC_CLIENT || !h->service || !x.get_u32(&pid) || !x.get_string(&program, kMpscNameLimit) ||
      !x.get_string(&host, kMpscNameLimit)) {
    mpscLog(1, "mpsio_read_100", " bad message: a bad hand-shake request\n");
    mpsLostConnection(h);
    return;
  }
  // The first hand-shake names the client; a later one changes nothing.
  if (h->service->wb_name.empty()) {
    h->service->wb_name = program;
    h->service->host = host;
    h->service->server_pid = pid;
    h->service->client_key = int((pid << 3) ^ uint32_t(::time(nullptr)));
  }
  std::string names;
  for (mps_symbol* f : h->service->functions) names += std::string(f->name) + " ";
  mpsc_pooled_buffer buf(kMpscBuffer);
  xdr_stream out(buf.data(), buf.size, true);
  out.set_pos(8);
  if (!out.put_u32(uint32_t(::getpid())) || !out.put_i32(int32_t(h->service->functions.size())) ||
      !out.put_string(names)) {
    mpscLog(2, "mpsio_importReply_100", " FAILED (source:%d)\n", h->sock);
    return;
  }
  mpscPutHeader(buf.data(), 21, out.pos() - 8);
  mpsWrite(h, buf.data(), out.pos());
}

void handle_message(mpsHandle* h, unsigned type, const char* body, size_t len) {
  switch (type) {
    case 11:
    case 12: handle_call(h, type, body, len); return;
    case 13:
    case 14: handle_result(h, type, body, len); return;
    case 15:
    case 16:
      mpscLog(2, "mpsio_read_100", type == 15 ? "mpsServerExit_100\n" : "mpsClientExit_100\n");
      if (h->kind != MPSC_OBSOLETE) mpsLostConnection(h);
      return;
    case 20: answer_import(h, body, len); return;
    case 21:
      mpscLog(2, "mpsio_read_100", " BAD MESSAGE:mpsImportReply_100 (source:%d)\n", h->sock);
      return;
    case 30:
    case 31:
    case 32:
    case 33:
    case 34: handle_compound(h, type, body, len); return;
    default:
      mpscLog(2, "mpsio_read_100", " BAD MESSAGE (source:%d) (msg:%u) (len:%zu)\n", h->sock, type, len);
      return;
  }
}

void dispatch_listener(void* data, int*, void**);

// Runs the select loop over the handle until the watch is answered, the
// handle is gone or the seconds have passed.  An export's loop serves its
// listener (a new client joins) and every client of it.  In single-event
// mode the loop ends after the first wait that found something to read.
// What the loop serves stays allocated while it runs; a client that went
// meanwhile is freed when the loop ends.
void sub_loop(mpsHandle* h, int seconds, bool single_event = false) {
  using clock = std::chrono::steady_clock;
  auto end = clock::now() + std::chrono::seconds(seconds);
  const bool is_export = h->kind == MPSC_EXPORT;
  std::vector<mpsHandle*> held{h};
  if (is_export)
    for (const mpsc_client_of& c : clients)
      if (c.export_handle == h) held.push_back(c.client);
  for (mpsHandle* x : held) ++x->busy;
  mpscLog(2, "mpsSubLoop", " entered (sock:%d) (secs:%d)\n", h->sock, seconds);
  constexpr size_t kMaxSockets = 1024;
  while (h->kind != MPSC_OBSOLETE && !(watch && watch->done)) {
    if (!h->output.empty()) mpssWriteHandleBuffers(h);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) break;
    std::vector<pollfd> fds{{h->sock, POLLIN, 0}};
    std::vector<mpsHandle*> owners{h};
    if (is_export)
      for (const mpsc_client_of& c : clients)
        if (c.export_handle == h && c.client->kind == MPSC_CLIENT && c.client->sock > 0 && fds.size() < kMaxSockets) {
          fds.push_back({c.client->sock, POLLIN, 0});
          owners.push_back(c.client);
        }
    int rc = ::poll(fds.data(), nfds_t(fds.size()), int(std::min<long long>(left, h->output.empty() ? left : 200)));
    if (rc < 0 && errno != EINTR) {
      mpscLog(1, "mpsSubLoop", "*** WARNING: select failed(); error: %d\n", errno);
      break;
    }
    if (rc <= 0) continue;
    if (is_export) {
      // Clients first, then the listener: accepting changes the list.
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents && owners[i]->kind == MPSC_CLIENT) mpsio_read(fds[i].fd, owners[i]);
      if (fds[0].revents && h->kind == MPSC_EXPORT) dispatch_listener(h, nullptr, nullptr);
    } else {
      mpsio_read(h->sock, h);
    }
    if (single_event) break;
  }
  mpscLog(2, "mpsSubLoop", " EXIT (sock:%d) (secs:%d)\n", h->sock, seconds);
  for (mpsHandle* x : held) --x->busy;
  for (size_t i = 1; i < held.size(); ++i)
    if (held[i]->kind == MPSC_OBSOLETE && held[i]->busy == 0) mpsFreeHandle(held[i]);
}

bool write_protocol(mpsHandle* h) {
  char word[4];
  xdr_stream x(word, 4, true);
  x.put_u16(h->protocol);
  return send_some(h, word, 4) == 4;
}

// Sends the import message and reads the reply; false when no reply came.
bool hand_shake(mpsHandle* h) {
  if (h->protocol != 100 && h->protocol != 101) {
    mpscErrorF("MPSC", " bad message type %s", "mpsio_serverHandShake");
    return false;
  }
  for (int request = 0; request < 32; ++request) {
    mpsc_pooled_buffer buf(kMpscBuffer);
    xdr_stream x(buf.data(), buf.size, true);
    x.set_pos(8);
    if (!x.put_u32(uint32_t(::getpid())) || !x.put_string(mpscProgramName(), std::strlen(mpscProgramName())) ||
        !x.put_string(mpscHostName(), std::strlen(mpscHostName())))
      return false;
    mpscPutHeader(buf.data(), 20, x.pos() - 8);
    if (mpsWrite(h, buf.data(), x.pos()) < 0) return false;
    for (int i = 0; !h->output.empty() && i < 100001; ++i) mpssWriteHandleBuffers(h);
    if (!h->output.empty()) {
      mpscError("MPSC", " mpsImport, bad write on server socket");
      return false;
    }
    std::vector<char> reply;
    bool ok = mpssReadWholeMessage(h->sock, kMpscBuffer, &reply);
    if (ok) {
      xdr_stream hx(reply.data(), 8, false);
      unsigned type = 0;
      hx.get_u16(&type);
      if (type != 21) {
        mpscError("MPSC", " mpsImport, bad hand-shake reply from server");
        return false;
      }
    }
    if (!ok) {
      mpscLog(2, "mpsio_serverHandShake_100", " mpsORead <= 0.  Sending import msg again tries:%d\n", request);
      continue;
    }
    xdr_stream r(reply.data() + 8, reply.size() - 8, false);
    int32_t count = 0;
    std::string names;
    if (!r.get_u32(&h->service->server_pid) || !r.get_i32(&count) || !r.get_string(&names, kMpscBuffer)) return false;
    h->service->functions.clear();
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      if (end > at) h->service->functions.push_back(mpsIntern(names.substr(at, end - at).c_str()));
      at = end + 1;
    }
    return true;
  }
  return false;
}

// Waits until the peer closes its end: data that still comes is read and
// dropped, and a pause of the close time-out ends the wait.
void wait_until_socket_closes(int sock) {
  if (sock <= 0) return;
  while (net_wait_readable(sock, mpscCloseTimeout() * 1000) > 0) {
    char drain[256];
    ssize_t n = net_recv(sock, drain, sizeof drain);
    if (n == 0 || (n < 0 && !net_would_block(errno))) return;
  }
  mpscLog(2, "mpsWaitUntilSocketCloses", " timeout\n");
}

void forget_import(mpsHandle* h) { imports.erase(std::remove(imports.begin(), imports.end(), h), imports.end()); }

void start_write_timer(mpsHandle* h, int seconds);

// The queue of a peer that reads slowly is written again by a timer of the
// event manager, each time after twice the wait (at most 16 seconds), so
// that it drains while the program serves its loop.
void write_timer(void* data, uint32_t) {
  mpsHandle* h = static_cast<mpsHandle*>(data);
  h->write_timer = false;
  if (h->output.empty() || h->kind == MPSC_OBSOLETE) {
    mpscLog(4, "mpsWriteTimer", "NULL/obsolete (handle:0x%p)\n", static_cast<void*>(h));
    return;
  }
  if (mpssWriteHandleBuffers(h) || h->kind == MPSC_OBSOLETE || h->output.empty()) return;
  int& retry = h->output.front().retry;
  retry = std::min(retry * 2, 16);
  mpscLog(4, "mpsWriteTimer", " incomplete (timer:%d)\n", retry);
  start_write_timer(h, retry);
}

void start_write_timer(mpsHandle* h, int seconds) {
  if (h->write_timer) return;
  emTimeoutId id = 0;
  if (emAddTimeout(&id, unsigned(seconds), write_timer, h) != 0) return;
  h->write_timer = true;
  h->write_timer_id = id;
  mpscLog(4, "mpsWriteTimer", " new (timer:%d)\n", seconds);
}

void close_obsolete(mpsHandle* h) {
  mpsHandle* served = nullptr;  // the export a client reached
  for (const mpsc_client_of& c : clients)
    if (c.client == h) served = c.export_handle;
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [h](const mpsc_client_of& c) { return c.client == h || c.export_handle == h; }),
                clients.end());
  if (served && served->service && served->service->client_exit && h->service) {
    const bool none_left = std::none_of(clients.begin(), clients.end(),
                                        [served](const mpsc_client_of& c) { return c.export_handle == served; });
    served->service->client_exit(h->service->client_key, none_left);
  }
  if (h->input) emRemoveInput(h->input);
  h->input = nullptr;
  mpsInvalidateEFs(h);
  delete h->service;
  h->service = nullptr;
  delete h->compound;
  h->compound = nullptr;
  mpsObsoleteHandle(h);
}

}  // namespace

int mpsWrite(mpsHandle* h, const char* data, size_t len) {
  mpscLog(4, "mpsWrite", " ENTER (handle:0x%p) (len:%zu)\n", static_cast<void*>(h), len);
  if (h->sock <= 0 || h->kind == MPSC_OBSOLETE) return -1;
  if (!h->output.empty() && !mpssWriteHandleBuffers(h)) {
    if (h->kind == MPSC_OBSOLETE) return -1;
    h->output.push_back({std::vector<char>(data, data + len), 0});
    mpscLog(4, "mpsWrite", " buffer queue (handle:0x%p) (len:%zu)\n", static_cast<void*>(h), len);
    start_write_timer(h, 2);
    return 0;
  }
  ssize_t sent = send_some(h, data, len);
  if (sent < 0) {
    mpscLog(4, "mpsWriteMsg", " send FAILED (!retryable) exiting\n");
    mpsLostConnection(h);
    return -1;
  }
  if (size_t(sent) < len) {
    mpscLog(4, "mpsWriteMsg", " not all sent. saving buffer (msglen:%zu) (sent:%zd)\n", len, sent);
    h->output.push_back({std::vector<char>(data + sent, data + len), 0});
    start_write_timer(h, 2);
  }
  return int(sent);
}

bool mpssWriteHandleBuffers(mpsHandle* h) {
  while (!h->output.empty()) {
    mpsc_queued& q = h->output.front();
    ssize_t n = net_send(h->sock, q.data.data() + q.pos, q.data.size() - q.pos);
    if (n < 0 && !net_would_block(errno)) {
      mpsLostConnection(h);
      return false;
    }
    if (n <= 0) return false;
    q.pos += size_t(n);
    if (q.pos < q.data.size()) return false;
    h->output.pop_front();
  }
  return true;
}

void mpsio_read(int sock, mpsHandle* h) {
  if (sock != h->sock) {
    mpscErrorF("MPSC", " source and handle mismatch: 0x%p ", static_cast<void*>(h));
    return;
  }
  ++h->busy;
  // A client whose connection went while it was read goes once nothing
  // reads it any more.
  struct give_back {
    mpsHandle* h;
    bool client;
    ~give_back() {
      if (--h->busy == 0 && client && h->kind == MPSC_OBSOLETE) mpsFreeHandle(h);
    }
  } busy{h, h->kind == MPSC_CLIENT};
  struct read_scope {
    mpsHandle* outer = being_read;
    explicit read_scope(mpsHandle* h) { being_read = h; }
    ~read_scope() { being_read = outer; }
  } reading{h};
  std::vector<char>& buf = h->saved_input;
  if (buf.size() < kMpscBuffer) buf.resize(kMpscBuffer);
  if (h->saved_length == buf.size()) buf.resize(buf.size() * 2);
  ssize_t n = net_recv(sock, buf.data() + h->saved_length, buf.size() - h->saved_length);
  if (n == 0 || (n < 0 && !net_would_block(errno))) {
    mpscLog(2, "mpsZeroRead", " zero read (sock:%d)\n", sock);
    mpsLostConnection(h);
    return;
  }
  if (n < 0) return;
  h->saved_length += size_t(n);
  size_t pos = 0;
  while (h->saved_length - pos >= 8) {
    xdr_stream hx(buf.data() + pos, 8, false);
    unsigned type = 0;
    uint32_t body = 0;
    hx.get_u16(&type);
    hx.get_u32(&body);
    if (body > kMpsMaxMessage) {
      mpscLog(1, "mpsio_read_100", " bad message: a message of %u bytes announced\n", body);
      mpsLostConnection(h);
      return;
    }
    if (h->saved_length - pos - 8 < body) {
      if (buf.size() < size_t(body) + 8) {
        // The partial message moves to the start of a buffer that holds it.
        std::vector<char> larger(size_t(body) + 256);
        std::memcpy(larger.data(), buf.data() + pos, h->saved_length - pos);
        h->saved_length -= pos;
        buf.swap(larger);
        return;
      }
      break;
    }
    mpscLog(5, "mpsio_read_100", " MESSAGE (msg:%u) (len:%u) (pos:%zu) (sock:%d)\n", type, body, pos, sock);
    // The body is copied, into a pooled buffer: a handler may read into
    // the same input buffer.
    mpsc_pooled_buffer message(body ? body : 1);
    std::memcpy(message.data(), buf.data() + pos + 8, body);
    pos += 8 + body;
    handle_message(h, type, message.data(), body);
    if (h->kind == MPSC_OBSOLETE) return;
  }
  std::memmove(buf.data(), buf.data() + pos, h->saved_length - pos);
  h->saved_length -= pos;
}

void mpsLostConnection(mpsHandle* h) {
  if (h->kind == MPSC_OBSOLETE) return;
  mpscLog(1, "mpsLostConnection", " (handle:0x%p) (sock:%d)\n", static_cast<void*>(h), h->sock);
  if (h->kind == MPSC_IMPORT && h->lost_connection) h->lost_connection(h);
  forget_import(h);
  bool idle_client = h->kind == MPSC_CLIENT && h->busy == 0;
  close_obsolete(h);
  if (idle_client) mpsFreeHandle(h);
}

namespace {

void dispatch_connection(void* data, int* sock, void**) { mpsio_read(*sock, static_cast<mpsHandle*>(data)); }

// A client connects to an export: its protocol word, then a handle of its
// own whose messages the event manager hands to the reader.
// The first four bytes a new connection sends, waiting at most two seconds
// for each part; how many arrived.
size_t read_first_word(int s, char (&word)[4]) {
  size_t got = 0;
  while (got < 4 && net_wait_readable(s, 2000) > 0) {
    ssize_t n = net_recv(s, word + got, 4 - got);
    if (n == 0 || (n < 0 && !net_would_block(errno))) break;
    if (n > 0) got += size_t(n);
  }
  return got;
}

void dispatch_listener(void* data, int*, void**) {
  mpsHandle* e = static_cast<mpsHandle*>(data);
  int s = net_accept(e->sock);
  if (s < 0) return;
  net_set_nonblocking(s);
  char word[4];
  const size_t got = read_first_word(s, word);
  unsigned protocol = 0;
  xdr_stream x(word, 4, false);
  if (got < 4 || !x.get_u16(&protocol) || (protocol != 100 && protocol != 101)) {
    mpscLog(1, "mpsDispatchListener", " FAILED to read protocol\n");
    net_close(s);
    return;
  }
  mpsHandle* c = mpsMakeHandle(MPSC_CLIENT);
  if (!c) {
    net_close(s);
    return;
  }
  c->sock = s;
  c->protocol = uint16_t(protocol);
  c->service = new mpsc_service(*e->service);
  clients.insert(clients.begin(), {c, e});
  emAddInput(&c->input, s, dispatch_connection, c);
}

}  // namespace

namespace {

// The name server connects and names, in one protocol word, the request
// whose service has come.
void dispatch_notifier(void*, int* sock, void**) {
  if (*sock != notifier_sock) {
    mpscError("mpsDispatchExportNotifier", "notifier sock & source don't match\n");
    return;
  }
  int s = net_accept(notifier_sock);
  if (s < 0) {
    mpscLog(1, "mpsDispatchExportNotifier", "BAD socket\n");
    return;
  }
  net_set_nonblocking(s);
  char word[4];
  const size_t got = read_first_word(s, word);
  net_close(s);
  unsigned id = 0;
  xdr_stream x(word, 4, false);
  if (got < 4 || !x.get_u16(&id) || id == 0) {
    mpscLog(1, "mpsDispatchExportNotifier", "FAILED to read notification ID\n");
    return;
  }
  for (auto it = notify_requests.begin(); it != notify_requests.end(); ++it) {
    if (it->id != id) continue;
    mpsc_notify_request r = std::move(*it);
    notify_requests.erase(it);
    r.callback(r.tool.c_str(), r.service.c_str(), r.version.c_str(), r.session.c_str(), r.host.c_str());
    return;
  }
}

}  // namespace

void mpsFreeAfterReply(mpsValue v) {
  // A second value before the answer would be lost: the first goes now.
  if (free_after_reply && free_after_reply != v) mpsFreeDeep(free_after_reply);
  free_after_reply = v;
}

const char* mpsCallerName() {
  if (!being_read || being_read->kind != MPSC_CLIENT || !being_read->service || being_read->service->wb_name.empty())
    return nullptr;
  return being_read->service->wb_name.c_str();
}

bool mpsNotifyOnExport(const char* tool, const char* service, const char* version, mpsNotifyFunction callback,
                       const char* session, const char* host) {
  return mpscGuarded(false, [&] {
    if (!mpscCheckInit("mpsNotifyOnExport") || !callback || !tool || !service || !version) return false;
    mpsc_notify_request r{++notify_count, callback, tool, service, version,
                          session && *session ? session : mpsDefaultSessionName(),
                          host && *host ? host : mpsDefaultSessionHost()};
    const uint16_t id = r.id;
    notify_requests.insert(notify_requests.begin(), r);
    auto drop = [id] {
      notify_requests.erase(std::remove_if(notify_requests.begin(), notify_requests.end(),
                                           [id](const mpsc_notify_request& q) { return q.id == id; }),
                            notify_requests.end());
      return false;
    };
    if (notifier_sock == 0) {
      int s = net_listen_loopback(0, 5, &notifier_port);
      if (s < 0) return drop();
      notifier_sock = s;
      emAddInput(&notifier_input, notifier_sock, dispatch_notifier, nullptr);
    }
    const mpsc_notify_request& q = notify_requests.front();
    smanEntry e;
    e.session = q.session;
    e.tool = q.tool;
    e.service = q.service;
    e.version = q.version;
    e.host = mpscHostName();
    e.port = notifier_port;
    e.pid = uint32_t(::getpid());
    e.protocol = id;
    if (!smanNotifyOnExport(q.host.c_str(), e)) {
      mpscLog(1, "mpsNotifyOnExport", " smanNotifyOnExport FAILED \n");
      return drop();
    }
    return true;
  });
}

void mpsc_remove_interests() {
  if (notify_requests.empty()) {
    mpscLog(1, "mpsRemoveInterests", " no interests left\n");
    return;
  }
  const std::string home = mpsDefaultSessionHost();
  std::vector<std::string> hosts{home};
  for (const mpsc_notify_request& r : notify_requests)
    if (std::find(hosts.begin(), hosts.end(), r.host) == hosts.end()) hosts.push_back(r.host);
  for (const std::string& h : hosts) smanUnexportProcess(h.c_str());
}

namespace {

// Registers an export of this process with the name server of the host.
bool announce(const std::string& session, const std::string& tool, const std::string& service,
              const std::string& version, uint16_t port, const char* host) {
  smanEntry e;
  e.session = session;
  e.tool = tool;
  e.service = service;
  e.version = version;
  e.host = mpscHostName();
  e.port = port;
  e.pid = uint32_t(::getpid());
  e.protocol = 101;
  if (smanExport(host, e)) return true;
  mpscLog(1, "mpsAnnounceService", " smanExport FAILED \n");
  return false;
}

}  // namespace

bool mpsXHost(mpsHandle* h, const char* host) {
  if (!mpscCheckInit("mpsXHost")) return false;
  if (!h || h->kind != MPSC_EXPORT || !h->service) {
    mpscErrorF("MPSC", " bad Handle: 0x%p ", static_cast<void*>(h));
    return false;
  }
  if (!host || !*host) return false;
  if (!net_is_local_host(host)) {
    mpscErrorF("mpsXHost", " host %s is not this machine; the messaging link serves 127.0.0.1 only", host);
    return false;
  }
  const mpsc_service& s = *h->service;
  if (!announce(s.session, s.tool, s.service, s.version, s.port, host)) return false;
  h->service->extra_hosts.push_back(host);
  return true;
}

mpsHandle* mpsExport(const char* tool, const char* service, const char* version, mpsValue functions,
                     const char* session, const char* host) {
  return mpscGuarded<mpsHandle*>(nullptr, [&]() -> mpsHandle* {
    if (!mpscCheckInit("mpsExport") || !functions) return nullptr;
    std::string ses = session && *session ? session : mpsDefaultSessionName();
    std::string hst = host && *host ? host : mpsDefaultSessionHost();
    if (!net_is_local_host(hst.c_str())) {
      mpscErrorF("mpsExport", " session host %s is not this machine; the messaging link serves 127.0.0.1 only",
                 hst.c_str());
      return nullptr;
    }
    std::vector<mps_symbol*> names;
    for (mpsValue c = functions; c; c = mpsCdr(c)) {
      if (!mpsIsList(c) || !mpsIsSymbol(mpsCar(c))) {
        mpscLog(1, "mpsExport", " FAILED null found in function list\n");
        return nullptr;
      }
      names.push_back(static_cast<mps_symbol*>(mpsCar(c)));
    }
    uint16_t port = 0;
    int listener = net_listen_loopback(0, 5, &port);
    if (listener < 0) {
      mpscLog(1, "mpsExport", " FAILED sock==0\n");
      return nullptr;
    }
    net_set_nonblocking(listener);
    if (!announce(ses, tool, service, version, port, hst.c_str())) {
      net_close(listener);
      return nullptr;
    }
    mpsHandle* h = mpsMakeHandle(MPSC_EXPORT);
    if (!h) {
      net_close(listener);
      return nullptr;
    }
    h->protocol = 101;
    h->sock = listener;
    h->service = new mpsc_service;
    h->service->tool = tool;
    h->service->service = service;
    h->service->version = version;
    h->service->session = ses;
    h->service->session_host = hst;
    h->service->host = mpscHostName();
    h->service->port = port;
    h->service->functions = names;
    emAddInput(&h->input, listener, dispatch_listener, h);
    exports.insert(exports.begin(), h);
    return h;
  });
}

bool mpsIsExported(const char* tool, const char* service, const char* version, const char* session,
                   const char* host) {
  return mpscGuarded(false, [&] {
    if (!mpscCheckInit("mpsIsExported")) return false;
    std::string hst = host && *host ? host : mpsDefaultSessionHost();
    if (!smanPing(hst.c_str())) return false;
    smanEntry e;
    e.session = session && *session ? session : mpsDefaultSessionName();
    e.tool = tool;
    e.service = service;
    e.version = version;
    return smanLookupCheck(hst.c_str(), e) && e.port != 0;
  });
}

bool mpsFlush(mpsHandle* h) {
  if (!mpscCheckInit("mpsFlush") || !h || h->kind == MPSC_OBSOLETE) return false;
  for (int round = 0; round < 1000 && !h->output.empty() && h->kind != MPSC_OBSOLETE; ++round)
    if (!mpssWriteHandleBuffers(h)) ::usleep(10000);
  return !h->output.empty();
}

namespace {

// The two imports differ only in the look-up: the checked one asks the
// name server to make sure the exporting process still runs.
mpsHandle* import_service(const char* tool, const char* service, const char* version, const char* session,
                          const char* host, bool checked) {
  return mpscGuarded<mpsHandle*>(nullptr, [&]() -> mpsHandle* {
    if (!mpscCheckInit("mpsImport")) return nullptr;
    std::string ses = session && *session ? session : mpsDefaultSessionName();
    std::string hst = host && *host ? host : mpsDefaultSessionHost();
    if (!net_is_local_host(hst.c_str())) {
      mpscErrorF("mpsImport", " session host %s is not this machine; the messaging link serves 127.0.0.1 only",
                 hst.c_str());
      return nullptr;
    }
    smanEntry e;
    e.session = ses;
    e.tool = tool;
    e.service = service;
    e.version = version;
    if (!(checked ? smanLookupCheck(hst.c_str(), e) : smanLookupNoCheck(hst.c_str(), e)) || e.port == 0) {
      mpscLog(1, "mpsImport", " FAILED to import (tl:%s) (sn:%s) (v:%s) (ss:%s) (ssh:%s)\n", tool, service, version,
              ses.c_str(), hst.c_str());
      return nullptr;
    }
    if (e.pid == uint32_t(::getpid())) return nullptr;
    mpsHandle* h = mpsMakeHandle(MPSC_IMPORT);
    if (!h) return nullptr;
    h->service = new mpsc_service;
    h->service->tool = tool;
    h->service->service = service;
    h->service->version = e.version.empty() ? version : e.version;
    h->service->host = e.host;
    h->service->session = ses;
    h->service->address = e.address;
    h->service->port = uint16_t(e.port);
    h->protocol = uint16_t(std::min(e.protocol, 101u));
    // A connection lost on the way leaves the handle obsolete, without its
    // record: no further attempt.
    for (int attempt = 0; attempt < 3 && h->kind != MPSC_OBSOLETE; ++attempt) {
      if (h->sock > 0) net_close(h->sock);
      h->sock = net_connect_loopback(h->service->port);
      if (h->sock < 0) {
        h->sock = 0;
        mpscLog(1, "mpsImport", " FAILED to get a socket\n");
        break;
      }
      net_set_nonblocking(h->sock);
      if (!write_protocol(h)) continue;
      if (hand_shake(h)) {
        imports.insert(imports.begin(), h);
        return h;
      }
      if (attempt == 2) mpscError("mpsImport", " hand-shake timed out\n");
    }
    close_obsolete(h);
    mpsFreeHandle(h);
    return nullptr;
  });
}

}  // namespace

mpsHandle* mpsImport(const char* tool, const char* service, const char* version, const char* session,
                     const char* host) {
  return import_service(tool, service, version, session, host, false);
}

mpsHandle* mpsImportWithCheck(const char* tool, const char* service, const char* version, const char* session,
                              const char* host) {
  return import_service(tool, service, version, session, host, true);
}

namespace {

// An export leaves: the name server forgets it (by its port, on the
// session host), each client is told and given the time to close its end
// and goes, and the listener closes.
void close_export(mpsHandle* h) {
  if (h->service) smanUnexportPort(mpsDefaultSessionHost(), h->service->port);
  std::vector<mpsHandle*> its;
  for (const mpsc_client_of& c : clients)
    if (c.export_handle == h) its.push_back(c.client);
  char header[8];
  mpscPutHeader(header, 15, 0);
  for (mpsHandle* c : its)
    if (c->kind == MPSC_CLIENT && mpsWrite(c, header, 8) >= 0) wait_until_socket_closes(c->sock);
  for (mpsHandle* c : its) {
    if (c->kind == MPSC_OBSOLETE) continue;  // went while told
    close_obsolete(c);
    if (c->busy == 0) mpsFreeHandle(c);
  }
  exports.erase(std::remove(exports.begin(), exports.end(), h), exports.end());
  close_obsolete(h);
  if (h->busy == 0) mpsFreeHandle(h);
}

}  // namespace

void mpsSetClientExitHook(mpsHandle* h, void (*hook)(int, bool)) {
  if (!mpscCheckInit("mpsSetClientExitHook") || !h || h->kind != MPSC_EXPORT || !h->service) return;
  h->service->client_exit = hook;
}

bool mpsClose(mpsHandle* h) {
  return mpscGuarded(false, [&] {
    if (!mpscCheckInit("mpsClose") || !h) return false;
    if (h->kind == MPSC_OBSOLETE) {
      // An import whose connection was lost goes now.
      if (h->busy == 0) mpsFreeHandle(h);
      return true;
    }
    if (h->kind == MPSC_EXPORT) {
      close_export(h);
      return true;
    }
    if (h->kind != MPSC_IMPORT) return false;
    // The server is told that this import leaves, and given the time it
    // takes to close its end.
    char header[8];
    mpscPutHeader(header, 16, 0);
    for (int i = 0; i < 1000 && !h->output.empty() && mpssWriteHandleBuffers(h) == false && h->kind != MPSC_OBSOLETE;
         ++i)
      ::usleep(10000);
    if (h->kind != MPSC_OBSOLETE && mpsWrite(h, header, 8) >= 0) wait_until_socket_closes(h->sock);
    forget_import(h);
    close_obsolete(h);
    if (h->busy == 0) mpsFreeHandle(h);
    return true;
  });
}

int mpsCheckEncap(mpsValue v) {
  return mpsIsEF(v) ? mpsCheck(static_cast<mps_ef*>(v)->handle) : 0;
}

int mpsCheck(mpsHandle* h) {
  if (!h) {
    // Without a handle the check is the buffer pool's audit.
    mpsBufferCheck();
    return 0;
  }
  if (h->kind == MPSC_OBSOLETE || h->sock <= 0) return 0;
  sockaddr_storage a;
  socklen_t n = sizeof a;
  if (::getsockname(h->sock, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    mpscLog(1, "mpsCheck", "getsockname() failed (errno: %d)\n", errno);
    return 0;
  }
  return 1;
}

namespace {

// The handle a call goes over: an import; for a call an encapsulated
// function makes back to the peer that sent it, also a client.
bool call_handle(mpsHandle* h, bool import_only) {
  if (h && h->service && (h->kind == MPSC_IMPORT || (!import_only && h->kind == MPSC_CLIENT))) return true;
  mpscErrorF("MPSC", " bad Handle: 0x%p ", static_cast<void*>(h));
  return false;
}

// Refused here, before anything is sent.
bool exported_or_refused(mpsHandle* h, const char* function) {
  if (mpsFuncExported(h, function)) return true;
  mpscErrorF("MPS", " calling an unexported function (%s)", function);
  return false;
}

// A call whose peer sends nothing back, under the current call id.
bool call_without_result(mpsHandle* h, const char* function, mpsValue args) {
  if (!exported_or_refused(h, function)) return false;
  h->has_error_text = false;
  h->error_text.clear();
  mpscLog(1, "mpsRmtNonBlckCall", " (func:%s) (timeout:0) (thid:%u)\n", function, mpscCurrentCallId());
  std::string failure;
  if (!mpscio_encode_call(12, mpscCurrentCallId(), function, args, h->protocol, send_to_handle, h, &failure)) {
    mpscErrorF("MPSC mpsCall_X", " failed to write on connection (%s)", function);
    return false;
  }
  return true;
}

mpsValue blocking_call(mpsHandle* h, const char* function, mpsValue args, int timeout) {
  if (!call_handle(h, false)) return sym("MPS_ERROR");
  h->has_error_text = false;
  h->error_text.clear();
  uint32_t id = mpscNextCallId();
  int seconds = timeout > 0 ? timeout : h->timeout;
  mpscLog(1, "mpsRmtBlckCall", " (sock:%d) (func:%s) (timeout:%d) (thid:%u)\n", h->sock, function, seconds, id);
  if (!exported_or_refused(h, function)) return sym("MPS_ERROR");
  std::string failure;
  if (!mpscio_encode_call(11, id, function, args, h->protocol, send_to_handle, h, &failure)) {
    mpscErrorF("MPSC mpsCall", " failed to write on connection (%s)", function);
    return sym("MPS_ERROR");
  }
  if (nesting || watch) {
    mpscLog(1, "mpsBlkclSubLoop", " *FAILED1* Nested blocked call (sock:%d) (thid:%u)\n", h->sock, id);
    mpscError("MPSC", " nested blocking remote function calls");
    return sym("MPS_ERROR");
  }
  watch_rec w;
  w.sock = h->sock;
  w.id = id;
  nesting = true;
  watch = &w;
  struct clear {
    ~clear() {
      nesting = false;
      watch = nullptr;
    }
  } cleared;
  sub_loop(h, seconds);
  if (!w.done) {
    mpscLog(1, "mpsBlkclSubLoop", " exit TIMEOUT\n");
    return sym("MPS_TIMEOUT");
  }
  return w.result;
}

}  // namespace

bool mpsFuncExported(mpsHandle* h, const char* function) {
  if (!h || !function) return false;
  // Looked up, never made: a name nobody knows is exported by no one.
  mps_symbol* s = mpsFindSymbol(function);
  if (!s) return false;
  if (h->kind == MPSC_CLIENT) return true;
  if (h->kind != MPSC_IMPORT || !h->service) return false;
  const auto& f = h->service->functions;
  return std::find(f.begin(), f.end(), s) != f.end();
}

mpsValue mpsCall(mpsHandle* h, const char* function, mpsValue args) {
  bool unwound = true;
  mpsValue r = mpscGuarded<mpsValue>(sym("MPS_ERROR"), [&] {
    if (!mpscCheckInit("mpsCall")) return sym("MPS_ERROR");
    mpsValue v = call_handle(h, true) ? blocking_call(h, function, args, 0) : sym("MPS_ERROR");
    unwound = false;
    return v;
  });
  // After an error of its own the handle keeps no error text of the peer.
  if (unwound && h && h->kind == MPSC_IMPORT) {
    h->has_error_text = false;
    h->error_text.clear();
  }
  return r;
}

mpsValue mpsCall_S(mpsHandle* h, const char* function, mpsValue args, int timeout) {
  return mpscGuarded<mpsValue>(sym("MPS_ERROR"), [&] {
    if (!mpscCheckInit("mpsCall_S") || !call_handle(h, true)) return sym("MPS_ERROR");
    return blocking_call(h, function, args, timeout);
  });
}

bool mpsCall_X(mpsHandle* h, const char* function, mpsValue args) {
  return mpscGuarded(false, [&] {
    return mpscCheckInit("mpsCall_X") && call_handle(h, true) && call_without_result(h, function, args);
  });
}

void mpsCall_A(mpsHandle* h, const char* function, mpsValue args, mpsCallback callback, int timeout,
               void* user_data) {
  mpscGuarded(false, [&] {
    if (!mpscCheckInit("mpsCall_A") || !call_handle(h, true)) return false;
    if (!callback) return call_without_result(h, function, args);
    if (!exported_or_refused(h, function)) return false;
    h->has_error_text = false;
    h->error_text.clear();
    auto* rec = new mpsc_call_rec{mpscNextCallId(), callback, user_data, function, 1, 0, h};
    const int seconds = timeout > 0 ? timeout : h->timeout;
    mpscLog(1, "mpsRmtNonBlckCall", " (func:%s) (timeout:%d) (thid:%u)\n", function, seconds, rec->id);
    pending_calls.insert(pending_calls.begin(), rec);
    std::string failure;
    if (!mpscio_encode_call(11, rec->id, function, args, h->protocol, send_to_handle, h, &failure)) {
      delete take_pending(rec->id);
      mpscErrorF("MPSC mpsCall_A", " failed to write to connection (%s)", function);
      return false;
    }
    emAddTimeout(&rec->timer, unsigned(seconds), call_timed_out, reinterpret_cast<void*>(uintptr_t(rec->id)));
    return true;
  });
}

void mpsNextEvent(mpsHandle* h) { mpsNextEventT(h, 62208000); }

void mpsNextEventT(mpsHandle* h, int seconds) {
  if (!mpscCheckInit("mpsNextEvent") || !h || h->sock <= 0 || seconds <= 0) return;
  sub_loop(h, seconds, true);
}

// ---- local application ------------------------------------------------------------

namespace {

// The value kinds an argument-type letter admits, a bit each.
enum kind_bit : uint16_t {
  KB_INT = 1 << 0, KB_FLOAT = 1 << 1, KB_SYMBOL = 1 << 2, KB_STRING = 1 << 3, KB_LIST = 1 << 4, KB_ARRAY = 1 << 5,
  KB_EF = 1 << 6, KB_USER = 1 << 7, KB_PTR = 1 << 8, KB_INT_ARRAY = 1 << 9, KB_FLOAT_ARRAY = 1 << 10,
  KB_STRING_ARRAY = 1 << 11, KB_BYTE_ARRAY = 1 << 12, KB_ANY = (1 << 13) - 1,
};
uint16_t template_chars[256];

uint16_t kind_bit_of(mpsValue v) {
  if (!v || mpsIsList(v)) return KB_LIST;  // nil counts as a list
  if (mpsIsInt(v)) return KB_INT;
  if (mpsIsFloat(v)) return KB_FLOAT;
  if (mpsIsSymbol(v)) return KB_SYMBOL;
  if (mpsIsString(v)) return KB_STRING;
  if (mpsIsArray(v)) return KB_ARRAY;
  if (mpsIsEF(v)) return KB_EF;
  if (mpsIsUserObject(v)) return KB_USER;
  if (mpsIsLocalPtr(v) || mpsRemotePtrValue(v)) return KB_PTR;
  if (mpsIsIntArray(v)) return KB_INT_ARRAY;
  if (mpsIsFloatArray(v)) return KB_FLOAT_ARRAY;
  if (mpsIsStringArray(v)) return KB_STRING_ARRAY;
  if (mpsIsByteArray(v)) return KB_BYTE_ARRAY;
  return 0;
}

// The arguments of one application.  Each application has its own: a
// function applied for a peer may make a call during which another is
// applied.
constexpr int kApplyArgs = 1024;

mpsValue encapsulate(mpsValue v, const char* head) {
  return mpscGuarded<mpsValue>(nullptr, [&]() -> mpsValue {
    if (!mpscCheckInit("mpsEncap")) return nullptr;
    if (!mpsIsSymbol(v)) {
      mpscError("MPSC mpsEncap", " given arg not a function");
      return nullptr;
    }
    if (!static_cast<mps_symbol*>(v)->procedure) {
      mpscErrorF("MPSC mpsEncap", " require a symbol with function binding (%s)", mpsSymbolName(v));
      return nullptr;
    }
    return mpsList2(mpsIntern(head), v);
  });
}

}  // namespace

void mpsc_init_templates() {
  for (uint16_t& c : template_chars) c = 0;
  const std::pair<char, uint16_t> letters[] = {
      {'x', KB_INT},          {'f', KB_FLOAT},        {'n', KB_INT | KB_FLOAT}, {'s', KB_SYMBOL},
      {'t', KB_STRING},       {'S', KB_SYMBOL | KB_STRING}, {'l', KB_LIST},     {'a', KB_ARRAY},
      {'e', KB_EF},           {'o', KB_USER},         {'&', KB_PTR},            {'I', KB_INT_ARRAY},
      {'D', KB_FLOAT_ARRAY},  {'T', KB_STRING_ARRAY}, {'B', KB_BYTE_ARRAY},     {'g', KB_ANY},
  };
  for (const auto& [letter, kinds] : letters) template_chars[static_cast<unsigned char>(letter)] = kinds;
}

bool mpscTemplateAdmits(char letter, mpsValue v) {
  return (template_chars[static_cast<unsigned char>(letter)] & kind_bit_of(v)) != 0;
}

mpsValue mpsApply(mpsValue function, mpsValue args) {
  if (mpsIsEF(function)) {
    auto* ef = static_cast<mps_ef*>(function);
    const char* name = mpsSymbolName(ef->function);
    mpscLog(2, "mpsApply", " EF (func:%s) (handle:0x%p)\n", name ? name : "", static_cast<void*>(ef->handle));
    if (!ef->handle || ef->handle->kind == MPSC_OBSOLETE || !name) {
      mpscError("MPSC mpsApply", "stale encap function");
      return nullptr;
    }
    if (ef->blocking) return blocking_call(ef->handle, name, args, ef->handle->timeout);
    call_without_result(ef->handle, name, args);
    return nullptr;
  }
  if (!mpsIsSymbol(function)) {
    mpscError("MPSC mpsApply", "expecting a function");
    return nullptr;
  }
  auto* s = static_cast<mps_symbol*>(function);
  mpscLog(2, "mpsApply", " (func:%s)\n", s->name);
  const char* letter = s->arg_template;
  mpsValue apply_vector[kApplyArgs];
  int n = 0;
  for (mpsValue c = args; mpsIsList(c); c = mpsCdr(c), ++n) {
    if (n == kApplyArgs) {
      // The vector holds no more: refused like a call past the maximum.
      mpscErrorF("MPSC mpsApply", " func: %s max args expected %d, given more than %d", s->name, s->max_args,
                 kApplyArgs);
      return nullptr;
    }
    apply_vector[n] = mpsCar(c);
    if (letter && *letter) {
      if (!mpscTemplateAdmits(*letter, apply_vector[n])) {
        mpscErrorF("MPSC mpsApply", " %s, incorrect type for arg #%d , type %c expected", s->name, n + 1, *letter);
        return nullptr;
      }
      ++letter;
    }
  }
  if (n < s->min_args) {
    mpscErrorF("MPSC mpsApply", " func: %s min args expected %d, given %d", s->name, s->min_args, n);
    return nullptr;
  }
  if (n > s->max_args) {
    mpscErrorF("MPSC mpsApply", " func: %s max args expected %d, given %d", s->name, s->max_args, n);
    return nullptr;
  }
  if (!s->procedure) {
    mpscErrorF("MPSC mpsApply", " given symbol does not have a function binding (%s)", s->name);
    return nullptr;
  }
  return s->procedure(n, apply_vector);
}

mpsValue mpsApplyNamed(const char* name, mpsValue args) {
  mps_symbol* s = name ? mpsFindSymbol(name) : nullptr;
  if (!s) {
    mpscErrorF("MPSC", " function call, failed to find symbol (%s)", name ? name : "");
    return nullptr;
  }
  return mpsApply(s, args);
}

mpsValue mpsEncap(mpsValue symbol) { return encapsulate(symbol, "_MPS_Encap"); }
mpsValue mpsEncap_s(mpsValue symbol) { return encapsulate(symbol, "_MPS_Encap_s"); }

void mpsSleep(mpsHandle* h, int seconds) {
  if (!mpscCheckInit("mpsSleep") || !h || h->sock <= 0) return;
  sub_loop(h, seconds);
}

mps_symbol* mpsDefineProcedure(const char* name, mpsProcedure procedure, int min_args, int max_args,
                               const char* arg_template) {
  if (!mpscCheckInit("mpsDefineProcedure")) return nullptr;
  mps_symbol* s = mpsIntern(name);
  if (!s || s->procedure) return nullptr;
  s->procedure = procedure;
  s->min_args = uint16_t(min_args);
  s->max_args = uint16_t(max_args);
  s->arg_template = arg_template;
  return s;
}

void mpsc_unexport_all() {
  if (exports.empty()) return;
  // Every name server this process announced an export to forgets it.
  const std::string home = mpsDefaultSessionHost();
  std::vector<std::string> hosts{home};
  for (mpsHandle* e : exports) {
    if (!e->service) continue;
    std::vector<std::string> of_export{e->service->session_host};
    of_export.insert(of_export.end(), e->service->extra_hosts.begin(), e->service->extra_hosts.end());
    for (const std::string& h : of_export)
      if (!h.empty() && std::find(hosts.begin(), hosts.end(), h) == hosts.end()) hosts.push_back(h);
  }
  for (const std::string& h : hosts) smanUnexportProcess(h.c_str());
}

void mpsc_flush_imports() {
  for (mpsHandle* h : imports) mpsFlush(h);
}

void mpsc_flush_clients() {
  for (const mpsc_client_of& c : clients)
    for (int i = 0; i < 1000 && c.client->kind != MPSC_OBSOLETE && !c.client->output.empty(); ++i) {
      if (mpssWriteHandleBuffers(c.client)) break;
      ::usleep(10000);
    }
}

void mpsc_close_exports() {
  // Every client is told that the server leaves and given the time it
  // takes to close its end.
  char header[8];
  mpscPutHeader(header, 15, 0);
  for (const mpsc_client_of& c : clients)
    if (c.client->kind != MPSC_OBSOLETE) mpsWrite(c.client, header, 8);
  for (const mpsc_client_of& c : clients) {
    if (c.client->kind == MPSC_OBSOLETE || c.client->sock <= 0) continue;
    wait_until_socket_closes(c.client->sock);
    if (c.client->input) emRemoveInput(c.client->input);
    c.client->input = nullptr;
    net_close(c.client->sock);
    c.client->sock = 0;
  }
  for (mpsHandle* h : exports) close_obsolete(h);
  exports.clear();
}

void mpsc_close_imports() {
  // mpsClose takes each out of the list.
  while (!imports.empty()) mpsClose(imports.front());
}

}  // namespace mpsc
