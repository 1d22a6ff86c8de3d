// The wire format of the messaging library (XDR, protocol 100 and 101 with
// pointer values) and the reading side of a connection: partial input kept
// between reads, compound messages joined, each message handed on.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lang/core/il.h"
#include "lang/core/native_call.h"
#include "messaging/messaging.h"
#include "messaging/mps_internal.h"
#include "messaging/xdr_stream.h"
#include "platform/net_socket.h"

namespace {

enum : int32_t {
  K_FUNOBJ = 1, K_SYMBOL = 2, K_ELEMENT = 3, K_INT = 4, K_ENV = 6, K_FLOAT = 7, K_STRING = 8,
  K_ARRAY = 10, K_USER = 11, K_PTR = 13, K_NIL = 15, K_BACKREF = 17, K_RAW = 19, K_CLOSURE = 21,
};

constexpr size_t kNameLimit = 1024;

void put_header(char* buf, unsigned type, size_t body) {
  xdr_stream h(buf, 8, true);
  h.put_u16(type);
  h.put_u32(uint32_t(body));
}

bool get_header(const char* buf, unsigned* type, uint32_t* body) {
  xdr_stream h(const_cast<char*>(buf), 8, false);
  return h.get_u16(type) && h.get_u32(body);
}

bool version_ok(mps_handle* h) { return h->protocol == 100 || h->protocol == 101; }

// Sends what is built so far as one part of a compound message and starts
// the next part in the same buffer.
void switch_part(mps_out_msg& m, xdr_stream& x) {
  unsigned type = m.type;
  if (!m.compound) {
    if (type == MPS_MSG_CALL) type = MPS_MSG_COMPOUND_CALL;
    else if (type == MPS_MSG_CALL_NO_RESULT) type = MPS_MSG_COMPOUND_CALL_NO_RESULT;
    else if (type == MPS_MSG_RESULT) type = MPS_MSG_COMPOUND_RESULT;
  }
  size_t len = x.pos();
  put_header(m.buf, type, len - 8);
  mpssLog(3, "W_xdr_list", " compound write (%u) (lp:%zu)\n", type, len);
  if (mpsWrite(m.handle, m.buf, len) < 0)
    mpssLog(3, "W_xdr_list", " FAILED failed to write compound buffer\n");
  m.type = MPS_MSG_COMPOUND_BODY;
  m.compound = true;
  x.reopen(m.buf, kMsgBuffer);
  x.set_pos(8);
}

bool write_value(mps_out_msg& m, xdr_stream& x, ilValue v, int depth, size_t* sent) {
  if (depth > kMpsMaxDepth || *sent > kMpsMaxCompound) {
    if (m.failure.empty()) m.failure = " mps XDR write failure";
    return false;
  }
  if (v == ilNil) return x.put_i32(K_NIL);
  bool is_string = ilIsString(v);
  size_t slen = is_string ? ilGetStringLength(v) : 0;
  if (x.pos() > kPartLimit || (is_string && slen + x.pos() > kPartLimit)) {
    *sent += x.pos();
    switch_part(m, x);
    if (is_string && slen > kPartLimit) {
      struct outside {
        char* data;
        ~outside() { mpssFreeBuffer(data); }
      } big{mpssGetBuffer(slen + 256)};
      xdr_stream s(big.data, slen + 256, true);
      s.set_pos(8);
      if (!s.put_i32(K_STRING) || !s.put_string(ilGetString(v), slen)) return false;
      put_header(big.data, MPS_MSG_COMPOUND_BODY, s.pos() - 8);
      mpssLog(3, "W_xdr_list", " large string (tblen:%zu)\n", s.pos());
      if (mpsWrite(m.handle, big.data, s.pos()) < 0)
        mpssLog(3, "W_xdr_list", " FAILED failed to write large string\n");
      *sent += s.pos();
      return true;
    }
  }
  if (ilIsListWord(v)) {
    for (ilValue l = v; l != ilNil; l = ilCdr(l)) {
      if (!ilIsListWord(l)) break;
      if (!x.put_i32(K_ELEMENT) || !write_value(m, x, ilCar(l), depth + 1, sent)) return false;
    }
    return x.put_i32(K_NIL);
  }
  if (ilIsFixnum(v)) return x.put_i32(K_INT) && x.put_i32(int32_t(ilGetInt(v)));
  if (ilIsFloat(v)) return x.put_i32(K_FLOAT) && x.put_double(ilGetDouble(v));
  if (ilIsSymbol(v)) {
    const char* name = ilGetPName(v);
    return x.put_i32(K_SYMBOL) && x.put_string(name, std::strlen(name));
  }
  if (is_string) return x.put_i32(K_STRING) && x.put_string(ilGetString(v), slen);
  if (ilIsArray(v)) {
    int64_t n = ilArraySize(v);
    if (!x.put_i32(K_ARRAY) || !x.put_u32(uint32_t(n - 1))) return false;
    for (int64_t i = 0; i < n; ++i)
      if (!write_value(m, x, ilArrayRef(v, i), depth + 1, sent)) return false;
    return true;
  }
  if (ilIsPtr(v) || ilIsRemotePtr(v)) {
    if (m.handle->protocol < 101) {
      m.failure = " mps data transfer, illegal object: ilcPtrNum";
      return false;
    }
    std::string text;
    if (ilIsRemotePtr(v)) {
      text = ilGetRemotePtr(v);
    } else {
      char address[32];
      std::snprintf(address, sizeof address, "%lx", reinterpret_cast<unsigned long>(ilGetPtr(v)));
      text = mps->process_id + address;
    }
    return x.put_i32(K_PTR) && x.put_string(text);
  }
  // Function objects, closures and environments travel only between
  // processes that share compiled code; this build sends none of them.
  m.failure = " mps data transfer, illegal object";
  return false;
}

struct reader {
  xdr_stream& x;
  size_t max_string;
  mps_handle* h;
  std::string failure;

  bool fail(const char* why, int32_t code) {
    if (failure.empty()) failure = why;
    mpssLog(3, "_mpsioR_xdr_list_100", " FAILED on stype %d\n", int(code));
    return false;
  }

  ilValue encap(ilValue list) {
    ilValue head = ilCar(list);
    if (head != mps->sym_encap && head != mps->sym_encap_s) return list;
    ilValue fn = ilIntern(head == mps->sym_encap ? "_mpsCreateEncapCall" : "_mpsCreateEncapCall_s");
    ilValue arg = ilCar(ilCdr(list));
    ilValue handle = h ? h->self : ilNil;
    ilValue result = ilNil;
    ilValue args[] = {handle, arg};
    if (!ilErrSet([&] { return ilFuncallArgs(fn, 2, args); }, false, &result))
      return ilIntern("mpsFailedToMakeEncap");
    return ilCar(result);
  }

  bool value(ilValue* out, int depth) {
    *out = ilNil;
    int32_t code = 0;
    if (!x.get_i32(&code)) return fail("bad element", -1);
    switch (code) {
      case K_NIL:
        return true;
      case K_INT: {
        int32_t n;
        if (!x.get_i32(&n)) return fail("bad element", code);
        *out = ilMakeInt(n);
        return true;
      }
      case K_FLOAT: {
        double d;
        if (!x.get_double(&d)) return fail("bad element", code);
        *out = ilMakeFloat(d);
        return true;
      }
      case K_SYMBOL: {
        std::string name;
        if (!x.get_string(&name, kNameLimit)) return fail("bad element", code);
        *out = ilIntern(name.c_str());
        return true;
      }
      case K_STRING: {
        std::string s;
        if (!x.get_string(&s, max_string)) return fail("bad element", code);
        *out = ilMakeStringN(s.data(), s.size());
        return true;
      }
      case K_ELEMENT: {
        if (depth >= kMpsMaxDepth) return fail("too deep", code);
        ilValue head = ilNil, tail = ilNil;
        for (;;) {
          ilValue item;
          if (!value(&item, depth + 1)) return false;
          ilValue cell = ilCons(item, ilNil);
          if (tail) ilRplacd(tail, cell);
          else head = cell;
          tail = cell;
          int32_t next;
          if (!x.get_i32(&next)) return fail("bad element", code);
          if (next == K_NIL) break;
          if (next != K_ELEMENT) return fail("bad element", next);
        }
        *out = encap(head);
        return true;
      }
      case K_ARRAY: {
        if (depth >= kMpsMaxDepth) return fail("too deep", code);
        uint32_t last;
        if (!x.get_u32(&last)) return fail("bad element", code);
        uint64_t n = uint64_t(last) + 1;
        if (n == 0x100000000ull) n = 0;
        // Every element takes at least one word: a count past the message
        // is a lie, refused before anything is allocated.
        if (n > max_string / 4 + 1) return fail("bad element", code);
        if (n == 0) return true;
        ilValue array = ilMakeArray(ilNil, ilNil, int64_t(n));
        for (uint64_t i = 0; i < n; ++i) {
          ilValue item;
          if (!value(&item, depth + 1)) return false;
          ilArrayElements(array)[i] = item;
        }
        *out = array;
        return true;
      }
      case K_PTR: {
        std::string text;
        if (!x.get_string(&text, kNameLimit)) return fail("bad element", code);
        if (text.compare(0, mps->process_id.size(), mps->process_id) == 0) {
          unsigned long address = 0;
          std::sscanf(text.c_str() + mps->process_id.size(), "%lx", &address);
          *out = ilMakePtr(reinterpret_cast<void*>(address));
        } else {
          *out = ilMakeRemotePtr(text.c_str());
        }
        return true;
      }
      case K_USER: {
        // A user-type object has no meaning in another process: its name
        // and value are read over and nil stands in its place.
        std::string name;
        ilValue ignored;
        if (!x.get_string(&name, kNameLimit)) return fail("bad element", code);
        return value(&ignored, depth + 1);
      }
      default:
        return fail("bad element", code);
    }
  }
};

// Decodes a call body: call id, function name, argument list.
struct decoded {
  uint32_t thid = 0;
  std::string name;
  ilValue value = ilNil;
  bool head_ok = false;
  std::string failure;
};

decoded decode_call(mps_handle* h, const char* body, size_t len, bool with_name) {
  decoded d;
  xdr_stream x(const_cast<char*>(body), len, false);
  if (!x.get_u32(&d.thid) || (with_name && !x.get_string(&d.name, kNameLimit))) {
    d.failure = "head";
    return d;
  }
  d.head_ok = true;
  d.failure = mpsioR_value(x, &d.value, len > kNameLimit ? len : kNameLimit, h);
  return d;
}

void drop_input(mps_handle* h) { h->read_len = 0; }

// A peer past the limits, or one that breaks the protocol, is cut off.
void hostile(mps_handle* h, const char* what) {
  mpssBadPeer(h, what);
  drop_input(h);
  if (h->kind != MPS_OBSOLETE) mpssLostConnection(h);
}

void handle_message(int sock, mps_handle* h, unsigned type, const char* body, size_t len);

// Decodes a body; a peer that nests past the limit is cut off (false).
bool decode_or_cut(mps_handle* h, const char* body, size_t len, bool with_name, decoded* d) {
  *d = decode_call(h, body, len, with_name);
  if (d->failure != "too deep") return true;
  hostile(h, "lists nested too deep");
  return false;
}

void handle_call(mps_handle* h, unsigned type, const char* body, size_t len) {
  decoded d;
  if (!decode_or_cut(h, body, len, true, &d)) return;
  if (!d.failure.empty()) {
    mpssLog(2, "mpssio_read_100", " FAILED to decode call\n");
    if (type == MPS_MSG_CALL) {
      mps->error_text = d.head_ok ? "Bad element in arglist" : "MPSS IO failed";
      if (d.head_ok && d.thid != 0) mpssio_result(h, d.thid, mps->sym_error);
    }
    drop_input(h);
    return;
  }
  ilValue args = d.value;
  ilValue result = mpssApplyRFC(h, d.name, args);
  if (type == MPS_MSG_CALL && h->kind != MPS_OBSOLETE) mpssio_result(h, d.thid, result);
}

void handle_result(int sock, mps_handle* h, unsigned type, const char* body, size_t len) {
  decoded d;
  if (!decode_or_cut(h, body, len, false, &d)) return;
  if (!d.failure.empty()) {
    mpssLog(2, "mpssio_read_100", "FAILED\n");
    return;
  }
  ilValue value = d.value;
  if (type == MPS_MSG_ERROR) {
    if (h->props != ilNil) h->props = ilPlistSet(h->props, value, mps->sym_error);
    value = mps->sym_error;
  }
  if (mps->watch && mps->watch->sock == sock && mps->watch->thid == d.thid) {
    mpssLog(3, "mpsCheckWatch_100", " triggered true\n");
    mps->watch->result = value;
    mps->watch->done = true;
    return;
  }
  mpssRmtResultDispatch(d.thid, value);
}

void handle_compound(int sock, mps_handle* h, unsigned type, const char* body, size_t len) {
  if (type != MPS_MSG_COMPOUND_BODY && type != MPS_MSG_COMPOUND_TAIL) {
    delete h->compound;
    h->compound = new mps_compound;
    h->compound->first_type = type;
  } else if (!h->compound) {
    mpssLog(2, "mpssio_read_100", " compound part without header dropped\n");
    return;
  }
  mps_compound* c = h->compound;
  c->total += len;
  c->parts.emplace_back(body, body + len);
  if (c->parts.size() > kMpsMaxParts || c->total > kMpsMaxCompound) {
    delete c;
    h->compound = nullptr;
    hostile(h, "a compound message without end");
    return;
  }
  if (type != MPS_MSG_COMPOUND_TAIL) return;
  std::vector<char> joined;
  joined.reserve((c->total + 7) & ~size_t(7));
  for (const auto& p : c->parts) joined.insert(joined.end(), p.begin(), p.end());
  unsigned first = c->first_type;
  delete c;
  h->compound = nullptr;
  mpssLog(2, "mpssio_read_100", " COMPOUND tail (tlen:%zu)\n", joined.size());
  unsigned as = first == MPS_MSG_COMPOUND_CALL ? MPS_MSG_CALL
                : first == MPS_MSG_COMPOUND_CALL_NO_RESULT ? MPS_MSG_CALL_NO_RESULT : MPS_MSG_RESULT;
  handle_message(sock, h, as, joined.data(), joined.size());
}

void handle_message(int sock, mps_handle* h, unsigned type, const char* body, size_t len) {
  switch (type) {
    case MPS_MSG_CALL:
    case MPS_MSG_CALL_NO_RESULT:
      handle_call(h, type, body, len);
      return;
    case MPS_MSG_RESULT:
    case MPS_MSG_ERROR:
      handle_result(sock, h, type, body, len);
      return;
    case MPS_MSG_SERVER_EXIT:
    case MPS_MSG_CLIENT_EXIT:
      mpssLog(2, "mpssio_read_100", type == MPS_MSG_SERVER_EXIT ? "mpsServerExit_100\n" : "mpsClientExit_100\n");
      if (h->kind != MPS_OBSOLETE) mpssLostConnection(h);
      return;
    case MPS_MSG_IMPORT: {
      xdr_stream x(const_cast<char*>(body), len, false);
      uint32_t pid = 0;
      std::string wb, host;
      if (!x.get_u32(&pid) || !x.get_string(&wb, kNameLimit) || !x.get_string(&host, kNameLimit)) {
        hostile(h, "a bad hand-shake request");
        return;
      }
      mpssUpdateClient(h, wb, host, pid);
      mpssio_importReply(h);
      return;
    }
    case MPS_MSG_IMPORT_REPLY:
      mpssLog(2, "mpssio_read_100", " BAD MESSAGE:mpsImportReply_100 (source:%d)\n", sock);
      return;
    case MPS_MSG_COMPOUND_CALL:
    case MPS_MSG_COMPOUND_CALL_NO_RESULT:
    case MPS_MSG_COMPOUND_RESULT:
    case MPS_MSG_COMPOUND_BODY:
    case MPS_MSG_COMPOUND_TAIL:
      handle_compound(sock, h, type, body, len);
      return;
    default:
      mpssLog(2, "mpssio_read_100", " BAD MESSAGE (source:%d) (msg:%u) (len:%zu)\n", sock, type, len);
      return;
  }
}

// Builds and writes one message: the header, the fields the filler
// writes, the final header.  False with m.failure when encoding failed.
template <typename F>
int build_and_write(mps_out_msg& m, F fill) {
  struct release {
    mps_out_msg& m;
    ~release() {
      mpssFreeBuffer(m.buf);
      m.buf = nullptr;
    }
  } give_back{m};
  m.buf = mpssGetBuffer(kMsgBuffer);
  xdr_stream x(m.buf, kMsgBuffer, true);
  x.set_pos(8);
  if (!fill(x)) {
    if (m.failure.empty()) m.failure = " mps XDR write failure";
    return -2;
  }
  if (m.compound) m.type = MPS_MSG_COMPOUND_TAIL;
  put_header(m.buf, m.type, x.pos() - 8);
  return mpsWrite(m.handle, m.buf, x.pos());
}

}  // namespace

bool mpsioW_value(mps_out_msg& m, xdr_stream& x, ilValue v) {
  size_t sent = 0;
  return write_value(m, x, v, 0, &sent);
}

std::string mpsioR_value(xdr_stream& x, ilValue* out, size_t max_string, mps_handle* h) {
  reader r{x, max_string, h, {}};
  if (r.value(out, 0)) return "";
  *out = mps->sym_error;
  return r.failure.empty() ? "bad element" : r.failure;
}

bool mpssio_funcall(unsigned type, mps_handle* h, const char* name, uint32_t thid, ilValue args) {
  if (!version_ok(h)) mpssRaiseError2("MPS", " bad message type");
  mps_out_msg m{h, type, {}, false, {}};
  int rc = build_and_write(m, [&](xdr_stream& x) {
    if (!x.put_u32(thid) || !x.put_string(name, std::strlen(name))) {
      m.failure = " funcall write (xdr) FAILED ";
      return false;
    }
    return mpsioW_value(m, x, args);
  });
  if (rc >= 0) return true;
  mpssLog(2, "mpssio_funcall", " FAILED (sts:%d)\n", rc);
  mpssRaiseError("MPS RFC", m.failure.empty() ? " funcall write FAILED " : m.failure.c_str(), ilIntern(name));
}

bool mpssio_result(mps_handle* h, uint32_t thid, ilValue value) {
  if (!version_ok(h)) mpssRaiseError2("MPS", " bad message type");
  unsigned type = MPS_MSG_RESULT;
  if (value == mps->sym_error) {
    type = MPS_MSG_ERROR;
    value = ilMakeString(mps->error_text.c_str());
  }
  mps_out_msg m{h, type, {}, false, {}};
  int rc = build_and_write(m, [&](xdr_stream& x) { return x.put_u32(thid) && mpsioW_value(m, x, value); });
  if (rc == -2) {
    mps_out_msg e{h, MPS_MSG_ERROR, {}, false, {}};
    build_and_write(e, [&](xdr_stream& x) {
      return x.put_u32(thid) && mpsioW_value(e, x, ilMakeString("MPSS write: buffer overflow\n"));
    });
    mpssLog(2, "mpssio_result_100", " failed exit\n");
    return false;
  }
  if (rc < 0 && h->kind != MPS_OBSOLETE) mpssRaiseError2("MPS", " mps result, bad write on client socket");
  mpssLog(3, "mpssio_result_100", " good exit\n");
  return rc >= 0;
}

bool mpssio_exit_message(mps_handle* h, unsigned type) {
  char header[8];
  put_header(header, type, 0);
  if (mpsWrite(h, header, 8) >= 0) return true;
  std::printf(type == MPS_MSG_CLIENT_EXIT ? "MPS: bad write on unimport \n" : "MPS: bad write on close \n");
  return false;
}

bool mpssio_importReply(mps_handle* h) {
  if (!h->cl) mpssRaiseError("MPS", " bad Handle ", h->self);
  mps_export_rec* e = h->cl->service;
  std::string names;
  if (e)
    for (ilValue f : e->funcs) names += std::string(ilIsSymbol(f) ? ilGetPName(f) : "") + " ";
  mps_out_msg m{h, MPS_MSG_IMPORT_REPLY, {}, false, {}};
  int rc = build_and_write(m, [&](xdr_stream& x) {
    return names.size() <= kMsgBuffer - 64 && x.put_u32(mps->pid) &&
           x.put_i32(int32_t(e ? e->funcs.size() : 0)) && x.put_string(names);
  });
  if (rc < 0) mpssLog(2, "mpssio_importReply_100", " FAILED (source:%d)\n", h->sock);
  return rc >= 0;
}

bool mpssio_writeProtocol(mps_handle* h) {
  char word[4];
  xdr_stream x(word, 4, true);
  x.put_u16(h->protocol);
  size_t sent = 0;
  for (int tries = 0; sent < 4 && tries < 5; ++tries) {
    ssize_t n = net_send(h->sock, word + sent, 4 - sent);
    if (n > 0) sent += size_t(n);
    else if (n < 0 && !net_would_block(errno)) return false;
    else net_wait_writable(h->sock, 1000);
  }
  return sent == 4;
}

bool mpssio_readPreamble(int sock, unsigned* value) {
  char word[4];
  size_t got = 0;
  int idle = 0;
  while (got < 4) {
    ssize_t n = net_recv(sock, word + got, 4 - got);
    if (n == 0) return false;
    if (n < 0) {
      if (!net_would_block(errno) || ++idle > 2) return false;
      if (net_wait_readable(sock, 2000) <= 0) return false;
      continue;
    }
    got += size_t(n);
  }
  xdr_stream x(word, 4, false);
  return x.get_u16(value);
}

bool mpssReadWholeMessage(int sock, size_t max_body, std::vector<char>* message) {
  message->clear();
  size_t want = 8;
  while (message->size() < want) {
    if (net_wait_readable(sock, 2000) <= 0) return false;
    char buffer[4096];
    size_t room = want - message->size() < sizeof buffer ? want - message->size() : sizeof buffer;
    ssize_t n = net_recv(sock, buffer, room);
    if (n == 0 || (n < 0 && !net_would_block(errno))) return false;
    if (n > 0) message->insert(message->end(), buffer, buffer + n);
    if (want == 8 && message->size() == 8) {
      unsigned type;
      uint32_t body;
      if (!get_header(message->data(), &type, &body) || body > max_body) return false;
      want = 8 + body;
    }
  }
  return true;
}

bool mpssio_serverHandShake(mps_handle* h) {
  if (!version_ok(h)) mpssRaiseError2("MPS", " bad message type");
  mps_import_rec* r = h->imp;
  for (int request = 0; request < 32; ++request) {
    mps_out_msg m{h, MPS_MSG_IMPORT, {}, false, {}};
    int rc = build_and_write(m, [&](xdr_stream& x) {
      return x.put_u32(mps->pid) && x.put_string(mps->program_name) && x.put_string(mps->current_host);
    });
    for (int i = 0; rc >= 0 && !h->wbuf.empty() && i < 100000; ++i) mpssWriteHandleBuffers(h);
    if (rc < 0 || !h->wbuf.empty()) {
      std::printf("mpsImport, bad write on server socket\n");
      return false;
    }
    std::vector<char> reply;
    bool ok = mpssReadWholeMessage(h->sock, kMsgBuffer, &reply);
    if (!ok) {
      r->server_pid = 0;
      r->funcs.clear();
      if (reply.empty()) mpssLog(1, "mpssio_serverHandShake_100", "mpsImport, bad read on hand-shake\n");
      mpssLog(2, "mpssio_serverHandShake_100", " mpsORead <= 0.  Sending import msg again tries:%d\n", request);
      continue;
    }
    unsigned type;
    uint32_t body;
    get_header(reply.data(), &type, &body);
    if (type != MPS_MSG_IMPORT_REPLY) {
      std::printf("mpsImport, bad hand-shake reply from server\n");
      return false;
    }
    xdr_stream x(reply.data() + 8, body, false);
    int32_t n = 0;
    std::string names;
    if (!x.get_u32(&r->server_pid) || !x.get_i32(&n) || !x.get_string(&names, kMsgBuffer)) return false;
    r->funcs.clear();
    size_t at = 0;
    while (at < names.size()) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      if (end > at) {
        std::string name = names.substr(at, end - at);
        mpssLog(3, "mpssio_serverHandShake_100", " Adding '%s' to function vector\n", name.c_str());
        r->funcs.push_back(ilIntern(name.c_str()));
      }
      at = end + 1;
    }
    return true;
  }
  return false;
}

void mpssio_read(int sock, mps_handle* h) {
  if (!version_ok(h)) mpssRaiseError2("MPS", " bad message type");
  if (sock != h->sock) mpssRaiseError("MPS", " source and handle mismatch ", h->self);
  struct busy_guard {
    mps_handle* h;
    ~busy_guard() { --h->busy; }
  } guard{h};
  ++h->busy;
  int kind = h->kind;
  if (h->read_buf.size() < kMsgBuffer) h->read_buf.resize(kMsgBuffer);
  if (h->read_len == h->read_buf.size()) h->read_buf.resize(h->read_buf.size() * 2);
  ssize_t n = net_recv(sock, h->read_buf.data() + h->read_len, h->read_buf.size() - h->read_len);
  if (n < 0 && net_would_block(errno)) return;
  if (n <= 0) {
    mpssLog(1, "mpsZeroRead", " zero read (sock:%d)\n", sock);
    mpssLostConnection(h);
    return;
  }
  h->read_len += size_t(n);
  while (h->kind == kind && h->read_len >= 8) {
    unsigned type;
    uint32_t body;
    get_header(h->read_buf.data(), &type, &body);
    if (body > kMpsMaxMessage) {
      char what[96];
      std::snprintf(what, sizeof what, "a message of %u bytes announced", body);
      hostile(h, what);
      break;
    }
    size_t total = 8 + size_t(body);
    if (h->read_len < total) {
      if (h->read_buf.size() < total + 256) h->read_buf.resize(total + 256);
      mpssLog(3, "mpssio_read_100", " INCOMPLETE msg. savenreturn\n");
      break;
    }
    // The message leaves the kept input before it is handled, so that a
    // read of the same connection from inside the handling (a nested
    // call) finds only what follows it.
    std::vector<char> message(h->read_buf.begin() + 8, h->read_buf.begin() + long(total));
    std::memmove(h->read_buf.data(), h->read_buf.data() + total, h->read_len - total);
    h->read_len -= total;
    handle_message(sock, h, type, message.data(), message.size());
  }
  if (kind == MPS_CLIENT && h->kind == MPS_OBSOLETE && h->busy == 1) mpssUnplugClient(h);
}
