/*
 * Wraps the RPC library's XDR memory stream, encoding or decoding as chosen at construction. It
 * works directly in the caller's buffer, which must stay valid meanwhile, and each put or get
 * reports failure by returning false.
 */
#include "messaging/xdr_stream.h"

#include <cstring>

xdr_stream::xdr_stream(void* buffer, size_t size, bool encode) : encode_(encode) {
  xdrmem_create(&x_, static_cast<char*>(buffer), u_int(size), encode ? XDR_ENCODE : XDR_DECODE);
}

xdr_stream::~xdr_stream() { xdr_destroy(&x_); }

void xdr_stream::reopen(void* buffer, size_t size) {
  xdr_destroy(&x_);
  xdrmem_create(&x_, static_cast<char*>(buffer), u_int(size), encode_ ? XDR_ENCODE : XDR_DECODE);
}

size_t xdr_stream::pos() const { return xdr_getpos(const_cast<XDR*>(&x_)); }
bool xdr_stream::set_pos(size_t pos) { return xdr_setpos(&x_, u_int(pos)); }

bool xdr_stream::put_u16(unsigned v) {
  // Only the low 16 bits are kept, 70000 becoming 4464, yet the value takes four bytes in the
  // buffer.
  u_short s = u_short(v);
  return xdr_u_short(&x_, &s);
}
bool xdr_stream::put_u32(uint32_t v) {
  u_int u = v;
  return xdr_u_int(&x_, &u);
}
bool xdr_stream::put_i32(int32_t v) {
  int i = v;
  return xdr_int(&x_, &i);
}
bool xdr_stream::put_double(double v) { return xdr_double(&x_, &v); }
bool xdr_stream::put_string(const char* s, size_t len) {
  u_int n = u_int(len);
  // The length word comes first, then the bytes padded to a multiple of four: 5 characters take 4
  // + 8 = 12 bytes.
  if (!xdr_u_int(&x_, &n)) return false;
  return len == 0 || xdr_opaque(&x_, const_cast<char*>(s), n);
}

bool xdr_stream::get_u16(unsigned* v) {
  u_short s = 0;
  if (!xdr_u_short(&x_, &s)) return false;
  *v = s;
  return true;
}
bool xdr_stream::get_u32(uint32_t* v) {
  u_int u = 0;
  if (!xdr_u_int(&x_, &u)) return false;
  *v = u;
  return true;
}
bool xdr_stream::get_i32(int32_t* v) {
  int i = 0;
  if (!xdr_int(&x_, &i)) return false;
  *v = i;
  return true;
}
bool xdr_stream::get_double(double* v) { return xdr_double(&x_, v); }
bool xdr_stream::get_string(std::string* s, size_t max_len) {
  u_int n = 0;
  // The limit is tested before the string is sized, so an excessive length allocates nothing.
  if (!xdr_u_int(&x_, &n) || n > max_len) return false;
  // The stream itself bounds what a length may claim.
  size_t here = pos();
  s->assign(n, '\0');
  if (n && !xdr_opaque(&x_, s->data(), n)) {
    // Back to just behind the length word, not before it.
    set_pos(here);
    return false;
  }
  return true;
}
