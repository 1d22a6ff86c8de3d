// The MD5 message digest (RFC 1321): init, update, final over an 88-byte
// context.
#pragma once

#include <cstddef>
#include <cstdint>

namespace il {

struct Md5Context {
  uint32_t state[4];
  uint32_t count[2];  // bits, low word first
  uint8_t block[64];
};
static_assert(sizeof(Md5Context) == 88);

void md5_init(Md5Context* c);
void md5_update(Md5Context* c, const uint8_t* data, size_t n);
void md5_final(uint8_t digest[16], Md5Context* c);

}  // namespace il
