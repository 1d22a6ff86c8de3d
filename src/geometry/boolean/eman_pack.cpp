// Packing of spill blocks: the records are transposed into columns, the
// coordinate, serial and node columns delta-coded, and the resulting words
// packed into 16-bit and 32-bit literal and repeated-pair runs, so that
// neighbouring sorted records take little room on disk.
#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/boolean/eman.h"
#include "runtime/kw.h"

namespace {
// Deltas are wrapped unsigned words, so the test reads them as signed: 0xFFFFFFFF is -1 and fits,
// while 0x0000FFFF is 65535 and does not.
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
// Sign-extends, undoing put16 for any word that fits16 accepted: bytes FF FF come back as
// 0xFFFFFFFF, not 65535.
inline uint32_t get16(const unsigned char* p) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(p[0] | (p[1] << 8))));
}
inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The seven word columns of a block, in their order on disk.
inline uint32_t* column(uint32_t* w, int n, int c) { return w + static_cast<size_t>(c) * n; }
// Writes runs to out. Control bytes go in two-byte slots that two successive runs share, so values
// stay at even offsets. The second run's control byte therefore lies before the first run's
// values.
struct packer {
  unsigned char* out;
  int room;
  int pos = 0;
  int open_slot = -1;  // second byte of a half-used control slot

  // One run: its control byte and its values; false when they do not fit.
  bool run(unsigned char control, const uint32_t* values, size_t count, bool small) {
    int width = small ? 2 : 4;
    // A run that fills the open half of a slot needs space for its values alone. The 64-bit sum is
    // tested before anything is written, so a refused run leaves out untouched.
    long long need = (open_slot >= 0 ? 0 : 2) + static_cast<long long>(count) * width;
    if (pos + need > room) return false;
    if (open_slot >= 0) {
      out[open_slot] = control;
      open_slot = -1;
    } else {
      out[pos] = control;
      // If no further run comes, this zero stays as filler. The reader does not decode it, because
      // its position has reached the end of the input by then.
      out[pos + 1] = 0;
      open_slot = pos + 1;
      pos += 2;
    }
    unsigned char* p = out + pos;
    if (small)
      for (size_t j = 0; j < count; ++j, p += 2) put16(p, values[j]);
    else
      for (size_t j = 0; j < count; ++j, p += 4) put32(p, values[j]);
    pos = static_cast<int>(p - out);
    return true;
  }
};

// True when the two words at i are repeated directly after it, the least that makes a pair run.
inline bool pair_at(const uint32_t* w, size_t size, size_t i) {
  return i + 3 < size && w[i] == w[i + 2] && w[i + 1] == w[i + 3];
}
}  // namespace

// Returns the number of bytes written, or -1 as soon as a run does not fit in room.
int emanCompress(const eman_edge* records, int n, unsigned char* out, int room) {
  // Columns ptr, x1, y1, x2, y2, serial, node (all but ptr delta-coded),
  // then the types a byte each, padded with zeros to whole words.
  size_t size = (static_cast<size_t>(29) * n + 3) / 4;
  // Kept per thread and only grown, so it holds words of earlier blocks. The seven columns are
  // overwritten in full, but the types are or-ed in and must be cleared first.
  static thread_local std::vector<uint32_t> words;
  if (words.size() < size) words.resize(size);
  uint32_t* w = words.data();
  uint32_t* c0 = column(w, n, 0);
  uint32_t* c1 = column(w, n, 1);
  uint32_t* c2 = column(w, n, 2);
  uint32_t* c3 = column(w, n, 3);
  uint32_t* c4 = column(w, n, 4);
  uint32_t* c5 = column(w, n, 5);
  uint32_t* c6 = column(w, n, 6);
  uint32_t* types = column(w, n, 7);
  std::fill(types, w + size, 0u);
  for (int i = 0; i < n; ++i) {
    const eman_edge& e = records[i];
    c0[i] = e.ptr;
    c1[i] = static_cast<uint32_t>(e.x1);
    c2[i] = static_cast<uint32_t>(e.y1);
    c3[i] = static_cast<uint32_t>(e.x2);
    c4[i] = static_cast<uint32_t>(e.y2);
    c5[i] = static_cast<uint32_t>(e.serial);
    c6[i] = e.node;
    types[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(e.type)) << (8 * (i % 4));
  }
  // Runs backwards so that each word still sees its undiminished predecessor: 100, 103, 103
  // becomes 100, 3, 0. Differences wrap modulo 2^32, which the running sums in emanDecompress
  // undo.
  for (uint32_t* c : {c1, c2, c3, c4, c5, c6})
    for (int i = n - 1; i > 0; --i) c[i] -= c[i - 1];

  packer p{out, room};
  size_t i = 0;
  while (i < size) {
    if (pair_at(w, size, i)) {
      // Counts the repeats, at most 64 because six bits hold r - 1. The words 5 0 5 0 5 0 give r =
      // 3, control byte 0x42 and just the two 16-bit values 5 and 0.
      size_t r = 2;
      while (r < 64 && i + 2 * r + 1 < size && w[i + 2 * r] == w[i] && w[i + 2 * r + 1] == w[i + 1]) ++r;
      bool small = fits16(w[i]) && fits16(w[i + 1]);
      if (!p.run(static_cast<unsigned char>((r - 1) | (small ? 0x40 : 0xC0)), w + i, 2, small)) return -1;
      i += 2 * r;
      continue;
    }
    bool small = fits16(w[i]);
    size_t k = 1;
    const size_t limit = std::min<size_t>(64, size - i);
    // The same bound as in pair_at, i + 3 < size. The test on size keeps the unsigned subtraction
    // from wrapping for very short blocks.
    const size_t pairs_end = size > 3 ? size - 3 : 0;  // where a pair can still start
    for (; k < limit; ++k) {
      const size_t j = i + k;
      // A literal run ends where the value width changes or a pair run can begin. Word i itself
      // was checked above, so k starts at 1 and the loop makes progress.
      if (fits16(w[j]) != small || (j < pairs_end && w[j] == w[j + 2] && w[j + 1] == w[j + 3])) break;
    }
    if (!p.run(static_cast<unsigned char>((k - 1) | (small ? 0 : 0x80)), w + i, k, small)) return -1;
    i += k;
  }
  return p.pos;
}

// Returns the record count, or -1 when the words exceed room_bytes. That limit counts packed bytes
// rounded to whole words: three records take 87 bytes but 22 words, so 88 are needed. The records
// array must hold room_bytes / 29 entries.
int emanDecompress(const unsigned char* in, int size, eman_edge* records, int room_bytes) {
  size_t max_words = static_cast<size_t>(room_bytes / 4);
  static thread_local std::vector<uint32_t> words;
  if (words.size() < max_words) words.resize(max_words);
  uint32_t* w = words.data();
  size_t count = 0;
  int pos = 0;
  // The second control byte of a slot, held until the first run's values have been read; -1 means
  // none is waiting.
  int pending = -1;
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
    // The top two bits choose the run: 0 and 2 are literals of 16 and 32 bits, 1 and 3 are pairs
    // of the same widths. The low six bits hold the count less one.
    int kind = c >> 6, cnt = (c & 63) + 1;
    if (kind == 0 || kind == 2) {
      int width = kind == 0 ? 2 : 4;
      if (pos + cnt * width > size) break;
      if (count + static_cast<size_t>(cnt) > max_words) {
        too_small = true;
        break;
      }
      uint32_t* to = w + count;
      if (width == 2)
        for (int j = 0; j < cnt; ++j) to[j] = get16(in + pos + 2 * j);
      else
        for (int j = 0; j < cnt; ++j) to[j] = get32(in + pos + 4 * j);
      count += static_cast<size_t>(cnt);
      pos += cnt * width;
    } else {
      int width = kind == 1 ? 2 : 4;
      if (pos + 2 * width > size) break;
      uint32_t a = width == 2 ? get16(in + pos) : get32(in + pos);
      uint32_t b = width == 2 ? get16(in + pos + width) : get32(in + pos + width);
      pos += 2 * width;
      if (count + 2 * static_cast<size_t>(cnt) > max_words) {
        too_small = true;
        break;
      }
      for (int j = 0; j < cnt; ++j) {
        w[count++] = a;
        w[count++] = b;
      }
    }
  }
  if (too_small) {
    kwWarn("Decompress buffer is too small %d for %d\n", room_bytes, size * 4);
    kwFlushWarning();
    return -1;
  }
  // Padding is at most three bytes, so the division cannot yield an extra record: 22 words are 88
  // bytes and give 3. The columns can be located only now, since their offsets depend on n.
  int n = static_cast<int>(count * 4 / 29);
  const uint32_t* c0 = column(w, n, 0);
  const uint32_t* c1 = column(w, n, 1);
  const uint32_t* c2 = column(w, n, 2);
  const uint32_t* c3 = column(w, n, 3);
  const uint32_t* c4 = column(w, n, 4);
  const uint32_t* c5 = column(w, n, 5);
  const uint32_t* c6 = column(w, n, 6);
  const uint32_t* types = column(w, n, 7);
  // Running sums turn the deltas back into values. They are unsigned so that wrapping is well
  // defined and cancels the wrapping of the subtraction.
  uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, serial = 0, node = 0;
  for (int i = 0; i < n; ++i) {
    x1 += c1[i];
    y1 += c2[i];
    x2 += c3[i];
    y2 += c4[i];
    serial += c5[i];
    node += c6[i];
    eman_edge& e = records[i];
    e.ptr = c0[i];
    e.x1 = static_cast<int32_t>(x1);
    e.y1 = static_cast<int32_t>(y1);
    e.x2 = static_cast<int32_t>(x2);
    e.y2 = static_cast<int32_t>(y2);
    e.serial = static_cast<int32_t>(serial);
    e.node = node;
    e.type = (types[i / 4] >> (8 * (i % 4))) & 0xFF;
  }
  return n;
}
