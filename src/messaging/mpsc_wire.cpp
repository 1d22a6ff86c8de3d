// The client build's values on the wire: the XDR kinds both builds share,
// the typed arrays only this build reads and writes, and the splitting of a
// long message into pieces of one buffer each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "messaging/messaging.h"
#include "messaging/mpsc.h"
#include "messaging/xdr_stream.h"

namespace mpsc {

namespace {

enum : int32_t {
  K_FUNOBJ = 1, K_SYMBOL = 2, K_ELEMENT = 3, K_INT = 4, K_ENV = 6, K_FLOAT = 7, K_STRING = 8,
  K_ARRAY = 10, K_USER = 11, K_PTR = 13, K_NIL = 15, K_BACKREF = 17, K_RAW = 19, K_CLOSURE = 21,
  K_INT_ARRAY = 25, K_FLOAT_ARRAY = 26, K_STRING_ARRAY = 27, K_BYTE_ARRAY = 28,
};

constexpr size_t kPart = 16000;


struct out_msg {
  unsigned type;
  uint16_t protocol;
  mpscSender send;
  void* target;
  // The message is built in one pooled buffer, its pieces one after the
  // other in the same buffer.
  mpsc_pooled_buffer buf{kMpscBuffer};
  bool compound = false;
  size_t sent = 0;
  std::string failure;

  out_msg(unsigned t, uint16_t pr, mpscSender s, void* to) : type(t), protocol(pr), send(s), target(to) {}

  bool fail(const char* why) {
    if (failure.empty()) failure = why;
    return false;
  }

  // Sends what is encoded so far as one piece and starts the next in the
  // same buffer.
  bool switch_part(xdr_stream& x) {
    unsigned piece = MSG_BODY;
    if (!compound) piece = type == 11 ? 30u : type == 12 ? 31u : 32u;
    size_t len = x.pos();
    mpscPutHeader(buf.data(), piece, len - 8);
    mpscLog(3, "W_xdr_list", " compound write (%u) (lp:%zu)\n", piece, len);
    sent += len;
    compound = true;
    x.reopen(buf.data(), kMpscBuffer);
    x.set_pos(8);
    return send(target, buf.data(), len) || fail(" failed to write compound buffer");
  }

  // A string or byte run too long for a piece goes alone, tag and data.
  bool send_alone(int32_t tag, const char* data, size_t len) {
    mpsc_pooled_buffer big(len + 256);
    xdr_stream s(big.data(), big.size, true);
    s.set_pos(8);
    if (!s.put_i32(tag) || !s.put_string(data, len)) return fail(" mps write failed");
    mpscPutHeader(big.data(), MSG_BODY, s.pos() - 8);
    sent += s.pos();
    return send(target, big.data(), s.pos()) || fail(" failed to write compound buffer");
  }

  static constexpr unsigned MSG_BODY = 33;
};

bool write_value(out_msg& m, xdr_stream& x, mpsValue v, int depth) {
  if (depth > kMpsMaxDepth || m.sent > kMpsMaxCompound) return m.fail(" mps write failed");
  const char* text = mpsIsString(v) ? mpsStringValue(v) : nullptr;
  size_t run = text ? std::strlen(text) : mpsIsByteArray(v) ? size_t(mpsTypedArrayCount(v)) : 0;
  bool is_run = text || mpsIsByteArray(v);
  if (x.pos() > kPart || (is_run && x.pos() + run > kPart)) {
    if (!m.switch_part(x)) return false;
    if (text && run > kPart) return m.send_alone(K_STRING, text, run);
    if (!text && is_run && run > kPart)
      return m.send_alone(K_BYTE_ARRAY, static_cast<const char*>(mpsTypedArrayVector(v)), run);
  }
  if (!v) return x.put_i32(K_NIL);
  switch (v->type & ~kMpscMark) {
    case MPSC_LIST:
      for (mpsValue c = v; mpsIsList(c); c = mpsCdr(c))
        if (!x.put_i32(K_ELEMENT) || !write_value(m, x, mpsCar(c), depth + 1)) return m.fail(" mps write failed");
      return x.put_i32(K_NIL);
    case MPSC_SYMBOL: {
      const char* name = mpsSymbolName(v);
      return x.put_i32(K_SYMBOL) && x.put_string(name, std::strlen(name));
    }
    case MPSC_INT: return x.put_i32(K_INT) && x.put_i32(mpsIntValue(v));
    case MPSC_FLOAT: return x.put_i32(K_FLOAT) && x.put_double(mpsFloatValue(v));
    case MPSC_STRING: return x.put_i32(K_STRING) && x.put_string(text, run);
    case MPSC_ARRAY: {
      int last = mpsArrayLast(v);
      if (!x.put_i32(K_ARRAY) || !x.put_u32(uint32_t(last))) return false;
      for (int i = 0; i <= last; ++i)
        if (!write_value(m, x, mpsArrayVector(v)[i], depth + 1)) return false;
      return true;
    }
    case MPSC_PTR: {
      if (m.protocol < 101) return m.fail(" mps data transfer, illegal object: mpscPtr");
      std::string out;
      if (const char* remote = mpsRemotePtrValue(v)) {
        out = remote;
      } else {
        char address[32];
        std::snprintf(address, sizeof address, "%lx", reinterpret_cast<unsigned long>(mpsPtrValue(v)));
        out = std::string(mpscProcessIdText()) + address;
      }
      return x.put_i32(K_PTR) && x.put_string(out);
    }
    case MPSC_INT_ARRAY:
    case MPSC_FLOAT_ARRAY:
    case MPSC_STRING_ARRAY: {
      uint8_t t = v->type & ~kMpscMark;
      int32_t n = mpsTypedArrayCount(v);
      const void* e = mpsTypedArrayVector(v);
      if (!x.put_i32(t == MPSC_INT_ARRAY ? K_INT_ARRAY : t == MPSC_FLOAT_ARRAY ? K_FLOAT_ARRAY : K_STRING_ARRAY) ||
          !x.put_u32(uint32_t(n)))
        return false;
      for (int32_t i = 0; i < n; ++i) {
        if (x.pos() > kPart && !m.switch_part(x)) return false;
        bool ok = t == MPSC_INT_ARRAY    ? x.put_i32(static_cast<const int32_t*>(e)[i])
                  : t == MPSC_FLOAT_ARRAY ? x.put_double(static_cast<const double*>(e)[i])
                                          : x.put_string(static_cast<char* const*>(e)[i],
                                                         std::strlen(static_cast<char* const*>(e)[i]));
        if (!ok) return m.fail(" mps write failed");
      }
      return true;
    }
    case MPSC_BYTE_ARRAY:
      return x.put_i32(K_BYTE_ARRAY) && x.put_string(static_cast<const char*>(mpsTypedArrayVector(v)), run);
    default: return m.fail(" mps data write, illegal object");
  }
}

template <typename F>
bool encode(out_msg& m, std::string* failure, F fill) {
  xdr_stream x(m.buf.data(), kMpscBuffer, true);
  x.set_pos(8);
  bool ok = fill(x);
  if (ok) {
    mpscPutHeader(m.buf.data(), m.compound ? 34u : m.type, x.pos() - 8);
    ok = m.send(m.target, m.buf.data(), x.pos()) || m.fail(" mps write failed");
  }
  if (!ok && failure) *failure = m.failure.empty() ? " mps write failed" : m.failure;
  return ok;
}

struct reader {
  xdr_stream& x;
  size_t max_string;
  mpsHandle* reading;
  std::string failure;

  bool fail(const char* why, int32_t code) {
    if (failure.empty()) failure = why;
    mpscLog(3, "_mpsioR_xdr_list_100", " FAILED on stype %d\n", int(code));
    return false;
  }

  // Every element takes at least a word: a count the message cannot hold
  // is refused before anything is allocated.
  bool count_fits(uint32_t n) const { return n <= max_string / 4 + 1; }

  mpsValue encap(mpsValue list) {
    mpsValue head = mpsCar(list);
    const char* name = mpsSymbolName(head);
    if (!name || (std::strcmp(name, "_MPS_Encap") != 0 && std::strcmp(name, "_MPS_Encap_s") != 0)) return list;
    mpsValue ef = mpsMakeEF(reading, mpsCar(mpsCdr(list)));
    if (ef && name[10] == '_') static_cast<mps_ef*>(ef)->blocking = 1;
    mpsFreeDeep(list);
    return ef;
  }

  template <class T, class G>
  bool typed(int32_t code, mpsValue* out, const char* no_memory, G get) {
    uint32_t n;
    if (!x.get_u32(&n) || !count_fits(n)) return fail("bad element", code);
    T* e = static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
    if (!e) {
      mpscError("_mpsioR_xdr_list_100", no_memory);
      return fail("bad element", code);
    }
    for (uint32_t i = 0; i < n; ++i)
      if (!get(&e[i])) {
        if constexpr (std::is_same_v<T, char*>)
          for (uint32_t j = 0; j < i; ++j) std::free(e[j]);
        std::free(e);
        return fail("bad element", code);
      }
    if constexpr (std::is_same_v<T, int32_t>) *out = mpsMakeIntArray(int32_t(n), e);
    else if constexpr (std::is_same_v<T, double>) *out = mpsMakeFloatArray(int32_t(n), e);
    else *out = mpsMakeStringArray(int32_t(n), e);
    return true;
  }

  bool value(mpsValue* out, int depth) {
    *out = nullptr;
    int32_t code = 0;
    if (!x.get_i32(&code)) return fail("bad element", -1);
    if (depth >= kMpsMaxDepth) return fail("too deep", code);
    auto made = [&](mpsValue v) {
      *out = v;
      return true;
    };
    auto refusal = [&](const char* name) { return made(mpsIntern(name)); };
    switch (code) {
      case K_NIL: return true;
      case K_INT: {
        int32_t n;
        return x.get_i32(&n) ? made(mpsMakeInt(n)) : fail("bad element", code);
      }
      case K_FLOAT: {
        double d;
        return x.get_double(&d) ? made(mpsMakeFloat(d)) : fail("bad element", code);
      }
      case K_SYMBOL:
      case K_STRING: {
        std::string s;
        if (!x.get_string(&s, code == K_SYMBOL ? kMpscNameLimit : max_string)) return fail("bad element", code);
        return made(code == K_SYMBOL ? mpsValue(mpsIntern(s.c_str())) : mpsMakeString(s.c_str()));
      }
      case K_ELEMENT: {
        mpsValue head = nullptr, tail = nullptr;
        for (;;) {
          mpsValue item;
          bool ok = value(&item, depth + 1);
          mpsValue cell = mpsMakeCons(item, nullptr);
          if (tail) mpsSetCdr(tail, cell);
          else head = cell;
          tail = cell;
          int32_t next = 0;
          if (ok && !x.get_i32(&next)) ok = fail("bad element", code);
          if (ok && next != K_NIL && next != K_ELEMENT) ok = fail("bad element", next);
          if (!ok) {
            mpsFreeDeep(head);
            return false;
          }
          if (next == K_NIL) break;
        }
        *out = encap(head);
        return true;
      }
      case K_ARRAY: {
        uint32_t last;
        if (!x.get_u32(&last) || last >= 65536 || !count_fits(last + 1)) return fail("bad element", code);
        mpsValue array = mpsMakeArray(int(last) + 1);
        if (!array) return fail("bad element", code);
        for (uint32_t i = 0; i <= last; ++i)
          if (!value(&mpsArrayVector(array)[i], depth + 1)) {
            mpsFreeDeep(array);
            return false;
          }
        *out = array;
        return true;
      }
      case K_PTR: {
        std::string text;
        if (!x.get_string(&text, kMpscNameLimit)) return fail("bad element", code);
        std::string own = mpscProcessIdText();
        if (!own.empty() && text.compare(0, own.size(), own) == 0) {
          unsigned long address = 0;
          std::sscanf(text.c_str() + own.size(), "%lx", &address);
          *out = mpsMakePtr(reinterpret_cast<void*>(address));
        } else {
          *out = mpsMakeRemotePtr(text.c_str());
        }
        return true;
      }
      case K_USER: {
        std::string name;
        mpsValue ignored;
        if (!x.get_string(&name, kMpscNameLimit) || !value(&ignored, depth + 1)) return fail("bad element", code);
        mpsFreeDeep(ignored);
        return refusal("_mpscNoUserTypeSupport");
      }
      case K_FUNOBJ:
      case K_ENV: {
        unsigned a, b, c;
        uint32_t n = 0;
        bool head = code == K_FUNOBJ ? x.get_u16(&a) && x.get_u16(&a) && x.get_u16(&b) && x.get_u16(&c) &&
                                           x.get_u32(&n)
                                     : x.get_u16(&a) && x.get_u16(&b);
        if (code == K_ENV) n = b + 1;
        if (!head || !count_fits(n)) return fail("bad element", code);
        for (uint32_t i = 0; i < n; ++i) {
          mpsValue ignored;
          if (!value(&ignored, depth + 1)) return false;
          mpsFreeDeep(ignored);
        }
        return refusal(code == K_FUNOBJ ? "_mpscNoFunObjSupport" : "_mpscNoClosureObjectSupport");
      }
      case K_BACKREF:
      case K_RAW: {
        uint32_t word;
        if (!x.get_u32(&word)) return fail("bad element", code);
        return refusal(code == K_RAW ? "_mpscNoFunObjSupport" : "_mpscNoClosureSupport");
      }
      case K_CLOSURE: {
        for (int i = 0; i < 2; ++i) {
          mpsValue ignored;
          if (!value(&ignored, depth + 1)) return false;
          mpsFreeDeep(ignored);
        }
        return refusal("_mpscNoClosureSupport");
      }
      case K_INT_ARRAY:
        return typed<int32_t>(code, out, " FAILED int array, no more memory", [&](int32_t* e) { return x.get_i32(e); });
      case K_FLOAT_ARRAY:
        return typed<double>(code, out, " FAILED double array, no more memory",
                             [&](double* e) { return x.get_double(e); });
      case K_STRING_ARRAY:
        return typed<char*>(code, out, " FAILED string array, no more memory", [&](char** e) {
          std::string s;
          if (!x.get_string(&s, max_string)) return false;
          *e = strdup(s.c_str());
          return *e != nullptr;
        });
      case K_BYTE_ARRAY: {
        std::string bytes;
        if (!x.get_string(&bytes, max_string)) return fail("bad element", code);
        unsigned char* e = static_cast<unsigned char*>(std::malloc(bytes.size() ? bytes.size() : 1));
        if (!e) {
          mpscError("_mpsioR_xdr_list_100", " FAILED byte array, no more memory");
          return fail("bad element", code);
        }
        std::memcpy(e, bytes.data(), bytes.size());
        *out = mpsMakeByteArray(int32_t(bytes.size()), e);
        return true;
      }
      default: return fail("bad element", code);
    }
  }
};

}  // namespace

void mpscPutHeader(char* buf, unsigned type, size_t body) {
  xdr_stream h(buf, 8, true);
  h.put_u16(type);
  h.put_u32(uint32_t(body));
}

bool mpscio_encode_call(unsigned type, uint32_t call_id, const char* name, mpsValue args, uint16_t protocol,
                        mpscSender send, void* target, std::string* failure) {
  out_msg m(type, protocol, send, target);
  return encode(m, failure, [&](xdr_stream& x) {
    if (!x.put_u32(call_id) || !x.put_string(name, std::strlen(name))) return m.fail(" funcall write (xdr) FAILED ");
    return write_value(m, x, args, 0);
  });
}

bool mpscio_encode_result(uint32_t call_id, mpsValue value, uint16_t protocol, mpscSender send, void* target,
                          std::string* failure) {
  out_msg m(13, protocol, send, target);
  return encode(m, failure, [&](xdr_stream& x) { return x.put_u32(call_id) && write_value(m, x, value, 0); });
}

std::string mpscio_decode_value(const char* data, size_t len, size_t* at, mpsValue* out, size_t max_string,
                                mpsHandle* reading) {
  xdr_stream x(const_cast<char*>(data), len, false);
  x.set_pos(*at);
  reader r{x, max_string, reading, {}};
  bool ok = r.value(out, 0);
  *at = x.pos();
  if (ok) return "";
  *out = mpsIntern("MPS_ERROR");
  return r.failure.empty() ? "bad element" : r.failure;
}

}  // namespace mpsc
