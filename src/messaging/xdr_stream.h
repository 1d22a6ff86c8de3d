// XDR (big-endian, 4-byte units) over a memory buffer, for the messages of
// the messaging library and of its name server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <rpc/types.h>
#include <rpc/xdr.h>

class xdr_stream {
 public:
  xdr_stream(void* buffer, size_t size, bool encode);
  ~xdr_stream();
  xdr_stream(const xdr_stream&) = delete;
  xdr_stream& operator=(const xdr_stream&) = delete;
  // Re-opens the stream over another buffer (or the same) at position 0.
  void reopen(void* buffer, size_t size);
  size_t pos() const;
  bool set_pos(size_t pos);
  bool put_u16(unsigned v);
  bool put_u32(uint32_t v);
  bool put_i32(int32_t v);
  bool put_double(double v);
  bool put_string(const char* s, size_t len);
  bool put_string(const std::string& s) { return put_string(s.data(), s.size()); }
  bool get_u16(unsigned* v);
  bool get_u32(uint32_t* v);
  bool get_i32(int32_t* v);
  bool get_double(double* v);
  // A string of at most max_len bytes.
  bool get_string(std::string* s, size_t max_len);

 private:
  XDR x_;
  bool encode_;
};
