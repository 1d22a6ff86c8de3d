// Packing of spill blocks: the records are transposed into columns, the
// coordinate, serial and node columns delta-coded, and the resulting words
// packed into 16-bit and 32-bit literal and repeated-pair runs, so that
// neighbouring sorted records take little room on disk.
#include <cstring>
#include <vector>

#include "geometry/boolean/eman.h"
#include "lang/core/kw.h"

namespace {
inline bool fits16(uint32_t w) {
  int32_t v = static_cast<int32_t>(w);
  return v >= -32768 && v <= 32767;
}
inline void put16(unsigned char* p, uint32_t w) {
  p[0] = static_cast<unsigned char>(w);
  p[1] = static_cast<unsigned char>(w >> 8);
}
inline void put32(unsigned char* p, uint32_t w) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(w >> (8 * i));
}
inline uint32_t get16(const unsigned char* p) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(p[0] | (p[1] << 8))));
}
inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t column_value(const eman_edge& e, int c) {
  switch (c) {
    case 0: return e.ptr;
    case 1: return static_cast<uint32_t>(e.x1);
    case 2: return static_cast<uint32_t>(e.y1);
    case 3: return static_cast<uint32_t>(e.x2);
    case 4: return static_cast<uint32_t>(e.y2);
    case 5: return static_cast<uint32_t>(e.serial);
    default: return e.node;
  }
}
void set_column_value(eman_edge& e, int c, uint32_t v) {
  switch (c) {
    case 0: e.ptr = v; break;
    case 1: e.x1 = static_cast<int32_t>(v); break;
    case 2: e.y1 = static_cast<int32_t>(v); break;
    case 3: e.x2 = static_cast<int32_t>(v); break;
    case 4: e.y2 = static_cast<int32_t>(v); break;
    case 5: e.serial = static_cast<int32_t>(v); break;
    default: e.node = v; break;
  }
}

struct packer {
  unsigned char* out;
  int room;
  int pos = 0;
  int open_slot = -1;  // second byte of a half-used control slot
  bool full = false;

  bool reserve(int n) {
    if (pos + n > room) full = true;
    return !full;
  }
  void control(unsigned char b) {
    if (open_slot >= 0) {
      out[open_slot] = b;
      open_slot = -1;
      return;
    }
    if (!reserve(2)) return;
    out[pos] = b;
    out[pos + 1] = 0;
    open_slot = pos + 1;
    pos += 2;
  }
  void value(uint32_t w, bool small) {
    if (!reserve(small ? 2 : 4)) return;
    if (small)
      put16(out + pos, w);
    else
      put32(out + pos, w);
    pos += small ? 2 : 4;
  }
};

bool pair_at(const std::vector<uint32_t>& w, size_t i) {
  return i + 3 < w.size() && w[i] == w[i + 2] && w[i + 1] == w[i + 3];
}
}  // namespace

int emanCompress(const eman_edge* records, int n, unsigned char* out, int room) {
  size_t raw = static_cast<size_t>(29) * n;
  std::vector<unsigned char> bytes((raw + 3) / 4 * 4, 0);
  for (int c = 0; c < 7; ++c) {
    for (int i = 0; i < n; ++i) {
      uint32_t v = column_value(records[i], c);
      if (c >= 1 && i > 0) v -= column_value(records[i - 1], c);
      put32(&bytes[static_cast<size_t>(c) * 4 * n + 4 * i], v);
    }
  }
  for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(28) * n + i] = static_cast<unsigned char>(records[i].type);
  std::vector<uint32_t> w(bytes.size() / 4);
  for (size_t i = 0; i < w.size(); ++i) w[i] = get32(&bytes[4 * i]);

  packer p{out, room};
  size_t i = 0;
  while (i < w.size() && !p.full) {
    if (pair_at(w, i)) {
      size_t r = 2;
      while (r < 64 && i + 2 * r + 1 < w.size() && w[i + 2 * r] == w[i] && w[i + 2 * r + 1] == w[i + 1]) ++r;
      bool small = fits16(w[i]) && fits16(w[i + 1]);
      p.control(static_cast<unsigned char>((r - 1) | (small ? 0x40 : 0xC0)));
      p.value(w[i], small);
      p.value(w[i + 1], small);
      i += 2 * r;
      continue;
    }
    bool small = fits16(w[i]);
    size_t k = 1;
    while (k < 64 && i + k < w.size() && fits16(w[i + k]) == small && !pair_at(w, i + k)) ++k;
    p.control(static_cast<unsigned char>((k - 1) | (small ? 0 : 0x80)));
    for (size_t j = 0; j < k; ++j) p.value(w[i + j], small);
    i += k;
  }
  return p.full ? -1 : p.pos;
}

int emanDecompress(const unsigned char* in, int size, eman_edge* records, int room_bytes) {
  std::vector<uint32_t> w;
  int max_words = room_bytes / 4;
  int pos = 0;
  int pending = -1;
  auto emit = [&](uint32_t v) {
    if (static_cast<int>(w.size()) >= max_words) return false;
    w.push_back(v);
    return true;
  };
  bool too_small = false;
  while (pos < size && !too_small) {
    int c;
    if (pending >= 0) {
      c = pending;
      pending = -1;
    } else {
      if (pos + 2 > size) break;
      c = in[pos];
      pending = in[pos + 1];
      pos += 2;
    }
    int kind = c >> 6, cnt = (c & 63) + 1;
    if (kind == 0 || kind == 2) {
      int width = kind == 0 ? 2 : 4;
      if (pos + cnt * width > size) break;
      for (int j = 0; j < cnt && !too_small; ++j) {
        too_small = !emit(width == 2 ? get16(in + pos) : get32(in + pos));
        pos += width;
      }
    } else {
      int width = kind == 1 ? 2 : 4;
      if (pos + 2 * width > size) break;
      uint32_t a = width == 2 ? get16(in + pos) : get32(in + pos);
      uint32_t b = width == 2 ? get16(in + pos + width) : get32(in + pos + width);
      pos += 2 * width;
      for (int j = 0; j < cnt && !too_small; ++j) too_small = !emit(a) || !emit(b);
    }
  }
  if (too_small) {
    kwWarn("Decompress buffer is too small %d for %d\n", room_bytes, size * 4);
    return -1;
  }
  int n = static_cast<int>(w.size() * 4 / 29);
  std::vector<unsigned char> bytes(w.size() * 4);
  for (size_t i = 0; i < w.size(); ++i) put32(&bytes[4 * i], w[i]);
  for (int i = 0; i < n; ++i) std::memset(&records[i], 0, sizeof(eman_edge));
  for (int c = 0; c < 7; ++c) {
    for (int i = 0; i < n; ++i) {
      uint32_t v = get32(&bytes[static_cast<size_t>(c) * 4 * n + 4 * i]);
      if (c >= 1 && i > 0) v += column_value(records[i - 1], c);
      set_column_value(records[i], c, v);
    }
  }
  for (int i = 0; i < n; ++i) records[i].type = bytes[static_cast<size_t>(28) * n + i];
  return n;
}
