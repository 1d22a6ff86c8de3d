// The MD5 message digest (RFC 1321), for the digest port.
#include "lang/lib/ports_md5.h"

#include <cstring>

namespace il {
namespace {

// Computes an MD5 digest piece by piece: md5_init sets the starting state, md5_update takes input
// of any length, and md5_final pads it, adds the length and writes 16 bytes. Everything kept
// between calls is in the Md5Context: full blocks go through transform at once, while an
// unfinished one waits in block. md5_final leaves the state changed, so a context needs md5_init
// again before its next digest.
inline uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

void transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
           uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t next = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void md5_init(Md5Context* c) {
  c->count[0] = c->count[1] = 0;
  c->state[0] = 0x67452301;
  c->state[1] = 0xefcdab89;
  c->state[2] = 0x98badcfe;
  c->state[3] = 0x10325476;
}

void md5_update(Md5Context* c, const uint8_t* data, size_t n) {
  // The bit count also tells how full the block is: after 70 bytes it is 560, and (560 >> 3) & 63
  // gives 6 waiting bytes.
  size_t used = (c->count[0] >> 3) & 63;
  uint64_t bits = (uint64_t(c->count[1]) << 32 | c->count[0]) + (uint64_t(n) << 3);
  c->count[0] = uint32_t(bits);
  c->count[1] = uint32_t(bits >> 32);
  size_t room = 64 - used;
  size_t i = 0;
  // A block filled exactly is transformed now, so at most 63 bytes ever wait. With 60 waiting and
  // 70 given, 4 complete the block, 64 are taken straight from data and 2 are kept.
  if (n >= room) {
    std::memcpy(c->block + used, data, room);
    transform(c->state, c->block);
    for (i = room; i + 63 < n; i += 64) transform(c->state, data + i);
    used = 0;
  }
  std::memcpy(c->block + used, data + i, n - i);
}

void md5_final(uint8_t digest[16], Md5Context* c) {
  // The length is saved before padding, because md5_update counts the padding too.
  uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = uint8_t(c->count[0] >> (8 * i));
    length[4 + i] = uint8_t(c->count[1] >> (8 * i));
  }
  size_t used = (c->count[0] >> 3) & 63;
  static const uint8_t kPad[64] = {0x80};
  // Padding is at least one byte and stops 8 short of a block's end: 10 waiting bytes get 46 more,
  // 56 get 64.
  md5_update(c, kPad, used < 56 ? 56 - used : 120 - used);
  md5_update(c, length, 8);
  for (int i = 0; i < 16; ++i) digest[i] = uint8_t(c->state[i / 4] >> (8 * (i % 4)));
}

}  // namespace il
