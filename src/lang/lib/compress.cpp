// Compact program files, allocation-debugger controls and the hierarchical
// profiler's switch.
#include "lang/lib/compress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "lang/core/cells.h"
#include "lang/core/reader.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "lang/lib/profiler.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"

namespace il {
namespace compress_unit {
namespace {

bool hierarchical_profiling = false;

// A switch put back as it was, on every way out.
struct switch_kept {
  const char* name;
  ilValue before;
  switch_kept(const char* n, ilValue now) : name(n), before(ilStatus(n)) { iliSetStatus(n, now); }
  ~switch_kept() { iliSetStatus(name, before); }
};

struct file_closer {
  FILE* f;
  ~file_closer() {
    if (f) std::fclose(f);
  }
};

ilValue bi_compress(int, ilValue* a) {
  return iliCompressFile("compress", ilGetString(a[0]), ilGetString(a[1]));
}

// ---- the allocation debugger --------------------------------------------------
// The allocator keeps no debugging state here, so each option answers 0.

ilValue bi_alloc_debug(int n, ilValue* a) {
  static const char* const kOptions[] = {"allocFill", "freeFill", "check", "verify", "clean",
                                         "log",       "snap",     "dump",  "clear"};
  // ilAllocDebug takes the option as optional: a call without one names no
  // option of the table, so it answers as an unknown option does.
  if (n < 2) return ilNil;
  const char* option = ilGetString(a[1]);
  int index = -1;
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(kOptions[i], option) == 0) index = i;
  if (index < 0) return ilNil;
  if (std::strcmp(option, "dump") == 0) {
    if (n < 3 || !(is_string(a[2]) || is_symbol(a[2]))) return ilNil;
    const char* name = is_string(a[2]) ? ilGetString(a[2]) : pname(a[2]);
    FILE* f = ilFopen(name, "a");
    if (!f) {
      kwPrint("couldn't open file in append mode\n");
    } else {
      std::fclose(f);
    }
  }
  return ilCons(ilMakeInt(0), ilNil);
}

ilValue bi_alloc_stats(int, ilValue*) { return ilNil; }

// ---- the hierarchical profiler's switch ------------------------------------------

ilValue bi_hprof(int, ilValue* a) {
  if (iliProfState() == 1) kwErrorExit("can't turn hprof on until DREVO Profiler turned off.\n");
  ilValue v = a[0];
  bool good = false;
  if (ilIsCellWord(v) && is_symbol(v)) {
    std::string s = pname(v);
    if (s == "start" || s == "startRealtime") hierarchical_profiling = good = true;
    if (s == "stop" || s == "stopFlush") good = true;
    if (s == "stopClose") hierarchical_profiling = false, good = true;
  } else if (ilIsFixnum(v)) {
    long n = long(ilGetInt(v));
    good = n >= -2 && n <= 2;
  }
  if (!good) {
    std::string args = ilPrintString(ilCons(v, ilNil));
    kwErrorExit("Arg should be one of 'start, 'startRealtime, 'stop, 'stopFlush, or 'stopClose: %s\n", args.c_str());
  }
  return sym.t;
}

// ---- enciphered program files ----------------------------------------------------
// The constants are the program's own; writer and reader share them.  The
// pattern selects 48 of the 64 header positions (38 are needed), read from
// the most significant bit of each word.
constexpr uint32_t kHeaderPattern[2] = {0xEDB7EDB7u, 0xB7ED7BDEu};
constexpr unsigned char kHeaderStart = 0x5A;
constexpr int kKeyBytes = 127;
constexpr unsigned char kKey[kKeyBytes] = {
    0x3c, 0xa7, 0x19, 0xe2, 0x5d, 0x81, 0xf4, 0x26, 0x9b, 0x40, 0xd8, 0x6f, 0x13, 0xbe, 0x72, 0x05, 0xc9, 0x34,
    0xe8, 0x57, 0xaa, 0x1d, 0x90, 0x63, 0xfb, 0x2e, 0x84, 0x49, 0xd1, 0x7c, 0x0a, 0xb5, 0x68, 0xef, 0x22, 0x96,
    0x5b, 0xc3, 0x0f, 0x7a, 0xe5, 0x38, 0xac, 0x51, 0x87, 0xda, 0x14, 0x6d, 0xf0, 0x29, 0xb2, 0x45, 0x9e, 0x03,
    0xcb, 0x76, 0x1f, 0xe0, 0x5a, 0x8d, 0x31, 0xa4, 0x6a, 0xf7, 0x0c, 0xbf, 0x42, 0x95, 0xd6, 0x2b, 0x80, 0x5f,
    0xe9, 0x17, 0xc4, 0x7e, 0x33, 0xa1, 0x08, 0xdd, 0x64, 0x9a, 0xf2, 0x4d, 0xb8, 0x26, 0x71, 0xce, 0x15, 0x8a,
    0x3f, 0xe6, 0x59, 0xa3, 0x0d, 0xd4, 0x6b, 0xb0, 0x47, 0xfa, 0x1c, 0x92, 0x2d, 0xc7, 0x78, 0x04, 0xeb, 0x56,
    0xa9, 0x3b, 0x8f, 0xd0, 0x61, 0xf5, 0x1a, 0xbc, 0x43, 0x98, 0x27, 0xe1, 0x7d, 0x0e, 0xc2, 0x55, 0xad, 0x36,
    0x89};

bool header_position_taken(int p) {  // p from 0 to 63
  return (kHeaderPattern[p / 32] >> (31 - p % 32)) & 1u;
}

// The body's chaining: the key index runs from 126 down to 0 and round
// again; each byte is chained to the enciphered byte before it.
struct chain {
  int index = kKeyBytes - 1;
  unsigned char previous = 0;
  unsigned char step(unsigned char in, bool enciphering) {
    unsigned char out = static_cast<unsigned char>(in ^ kKey[index] ^ previous);
    previous = enciphering ? out : in;
    index = index == 0 ? kKeyBytes - 1 : index - 1;
    return out;
  }
};

struct decipher_state {
  chain body;
  int pushed = -1;
};
// The state of each enciphered input port, kept by its cell.
std::unordered_map<ilPortCell*, decipher_state> deciphering;

int decipher_getc(ilPortCell* p) {
  decipher_state& d = deciphering[p];
  if (d.pushed >= 0) {
    int c = d.pushed;
    d.pushed = -1;
    return c;
  }
  int c = p->stream ? std::fgetc(p->stream) : EOF;
  if (c == EOF) return EOF;
  return d.body.step(static_cast<unsigned char>(c), false);
}

int decipher_ungetc(int c, ilPortCell* p) {
  decipher_state& d = deciphering[p];
  if (c == EOF) return EOF;
  if (d.pushed >= 0) ilError("Internal (ilEUngetc)", "cannot ungetc more than one char at a time");
  d.pushed = c;
  return c;
}

char* decipher_gets(char* buffer, int size, ilPortCell* p) {
  int n = 0;
  while (n + 1 < size) {
    int c = decipher_getc(p);
    if (c == EOF) break;
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  if (n == 0) return nullptr;
  buffer[n] = 0;
  return buffer;
}

unsigned char random_byte() { return static_cast<unsigned char>(kwRandom() & 0xFF); }

ilValue bi_encrypt(int n, ilValue* a) {
  const char* source = ilGetString(a[0]);
  const char* destination = ilGetString(a[1]);
  if (std::strcmp(source, destination) == 0)
    ilErrorWithValue("encrypt", "can't overwrite source file", a[0]);
  // The compact form goes to a private temporary file first.
  std::string temp = (std::filesystem::temp_directory_path() / "kvencXXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) ilErrorWithValue("encrypt", "compression of file failed", a[0]);
  ::close(fd);
  struct temp_remover {
    const std::string& name;
    ~temp_remover() { std::remove(name.c_str()); }
  } remover{temp};
  iliCompressFile("encrypt", source, temp.c_str());
  long t1 = long(std::time(nullptr));
  const char* simplified = kwSimplifyFileName(destination, nullptr);
  FILE* out = simplified ? std::fopen(simplified, "wb") : nullptr;
  if (!out) ilErrorWithValue("encrypt", "file cannot be opened for writing", a[1]);
  file_closer out_closer{out};
  unsigned char record[ilEncryptRecordSize] = {0};
  if (n > 2 && is_string(a[2])) std::strncpy(reinterpret_cast<char*>(record + 1), ilGetString(a[2]), 15);
  if (n > 3 && ilIsFixnum(a[3])) std::snprintf(reinterpret_cast<char*>(record + 17), 12, "%ld", long(ilGetInt(a[3])));
  for (int i = 31; i < ilEncryptRecordSize; ++i) record[i] = random_byte();
  std::fputc(ilEncipheredMarker, out);
  unsigned char previous = kHeaderStart;
  int used = 0;
  for (int p = 0; p < 64; ++p) {
    unsigned char taken = header_position_taken(p) && used < ilEncryptRecordSize ? record[used++] : random_byte();
    previous = static_cast<unsigned char>(taken ^ previous);
    std::fputc(previous, out);
  }
  chain body;
  body.previous = previous;
  auto put = [&](const std::string& text) {
    for (unsigned char c : text) std::fputc(body.step(c, true), out);
  };
  FILE* in = std::fopen(temp.c_str(), "rb");
  if (!in) ilErrorWithValue("encrypt", "compression of file failed", a[0]);
  char line[64];
  std::snprintf(line, sizeof line, "/* %ld */\n", (t1 & 255) * (t1 / 65536));
  put(line);
  for (int c; (c = std::fgetc(in)) != EOF;) std::fputc(body.step(static_cast<unsigned char>(c), true), out);
  bool read_ok = !std::ferror(in);
  std::fclose(in);
  long t2 = long(std::time(nullptr));
  std::snprintf(line, sizeof line, "; %.16e\n", double(t2) * double(t1));
  put(line);
  out_closer.f = nullptr;
  bool closed = std::fclose(out) == 0;
  if (!read_ok || !closed) ilErrorWithValue("encrypt", "writing of output failed", a[1]);
  return sym.t;
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kCompressRows[] = {
    VEC("compress", 2, 2, "t", bi_compress),
    VEC("encrypt", 2, 4, "tttx", bi_encrypt),
    VEC("allocDebug", 3, 3, "ttg", bi_alloc_debug),
    VEC("ilAllocDebug", 1, 10, "ttg", bi_alloc_debug),
    VEC("ilAllocStats", 0, 1, "t", bi_alloc_stats),
    VEC("hprof", 1, 1, "g", bi_hprof),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};
#undef VEC

}  // namespace
}  // namespace compress_unit
}  // namespace il


ilValue iliCompressFile(const char* fname, const char* source, const char* destination) {
  if (std::strcmp(source, destination) == 0)
    ilErrorWithValue(fname, "can't overwrite source file", ilMakeString(source));
  int depth = iliTlPushCleanup([](void*) {}, nullptr);
  iliTlBind(ilIntern("_echo"), ilNil);
  ilValue in = ilOpenInfile(source);
  if (in == ilNil) ilErrorWithValue(fname, "can't open input file", ilMakeString(source));
  il::compress_unit::file_closer out{ilFopen(destination, "wb")};
  if (!out.f) {
    ilClosePortQuietly(in);
    ilErrorWithValue(fname, "can't open output file", ilMakeString(destination));
  }
  {
    struct port_closer {
      ilValue port;
      ~port_closer() { ilClosePortQuietly(port); }
    } closer{in};
    il::compress_unit::switch_kept infix("printinfix", ilNil);
    for (;;) {
      ilValue line = iliRead(in, 0, IL_READ_LINE);
      if (line == ilNil) break;
      if (!ilIsListWord(line)) continue;
      il::compress_unit::switch_kept full("fullPrecision", il::sym.t);
      std::string text;
      for (ilValue l = line; ilIsListWord(l); l = il::cdr_of(l)) text += ilPrintString(il::car_of(l)) + " ";
      text += "\n";
      std::fputs(text.c_str(), out.f);
    }
  }
  iliTlUnwindTo(depth);
  return il::sym.t;
}

bool ilReadEncryptHeader(ilValue port, unsigned char record[ilEncryptRecordSize]) {
  using namespace il::compress_unit;
  ilPortCell* p = ilPortOf(port);
  if (!p->stream) return false;
  unsigned char previous = kHeaderStart;
  int used = 0;
  for (int i = 0; i < 64; ++i) {
    int c = std::fgetc(p->stream);
    if (c == EOF) return false;
    if (header_position_taken(i) && used < ilEncryptRecordSize)
      record[used++] = static_cast<unsigned char>(c ^ previous);
    previous = static_cast<unsigned char>(c);
  }
  decipher_state& d = deciphering[p];
  d = decipher_state{};
  d.body.previous = previous;
  p->direction = IL_PORT_IN_ENCIPHERED;
  p->getc = decipher_getc;
  p->ungetc = decipher_ungetc;
  p->gets = decipher_gets;
  return true;
}

namespace il {
void register_compress_builtins() { ilAddFuncArray(compress_unit::kCompressRows); }
}  // namespace il
