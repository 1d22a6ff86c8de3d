// Ports: cells, callbacks, checks, opening and closing, buffered, string,
// temporary-file and digest ports, and the port built-ins.
#include "lang/lib/ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/lib/ports_md5.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"

using namespace il;

namespace {

bool port_error_switch = true;
bool hidden_file_open = false;
bool record_full_names = false;
FILE* static_descriptor = nullptr;
ilValue ss_port_symbol = 0;
ilValue ilpath_symbol = 0;

bool is_port(ilValue v) { return ilIsCellOf(v, IL_PORT); }
ilValue symbol_value(const char* name) { return ilGetValue(ilIntern(name)); }

[[noreturn]] void unimplemented(ilPortCell* p) {
  ilErrorWithValue("port", "operation not implemented for this port", ilPortValue(p));
}

// ---- plain callbacks ----------------------------------------------------------
// A writer that skipped the output check still gets a temporary-file port's
// file; any other port without a stream refuses the output.
bool has_stream(ilPortCell* p) {
  if (!p->stream && p->kind == IL_PORT_TEMPFILE) ilCheckOutputPort("write", ilPortValue(p));
  return p->stream != nullptr;
}
int plain_putc(int c, ilPortCell* p) {
  return has_stream(p) && std::fputc(c, p->stream) != EOF ? 0 : EOF;
}
int plain_puts(const char* s, ilPortCell* p) {
  return has_stream(p) && std::fputs(s, p->stream) != EOF ? 0 : EOF;
}
int plain_flush(ilPortCell* p) {
  if (!p->stream) return p->kind == IL_PORT_TEMPFILE ? 0 : -1;
  return std::fflush(p->stream) == 0 ? 0 : -1;
}
int plain_ungetc(int c, ilPortCell* p) { return std::ungetc(c, p->stream); }
int plain_getc(ilPortCell* p) { return std::fgetc(p->stream); }
char* plain_gets(char* b, int n, ilPortCell* p) { return std::fgets(b, n, p->stream); }

int no_putc(int, ilPortCell* p) { unimplemented(p); }
int no_puts(const char*, ilPortCell* p) { unimplemented(p); }
int no_flush(ilPortCell* p) { unimplemented(p); }
int no_ungetc(int, ilPortCell* p) { unimplemented(p); }
int no_getc(ilPortCell* p) { unimplemented(p); }
char* no_gets(char*, int, ilPortCell* p) { unimplemented(p); }
char* no_fill(char*, int, ilPortCell* p) { unimplemented(p); }

void install_plain(ilPortCell* p) {
  if (p->direction == IL_PORT_IN || p->direction == IL_PORT_IN_ENCIPHERED) {
    p->getc = plain_getc;
    p->gets = plain_gets;
    p->ungetc = plain_ungetc;
    p->putc = no_putc;
    p->puts = no_puts;
    p->flush = no_flush;
  } else {
    p->putc = plain_putc;
    p->puts = plain_puts;
    p->flush = plain_flush;
    p->getc = no_getc;
    p->gets = no_gets;
    p->ungetc = no_ungetc;
  }
  p->fill = no_fill;
}

// ---- buffered callbacks ---------------------------------------------------------
char* buffer_of(ilPortCell* p) { return static_cast<char*>(p->buffer); }

int buffer_flush(ilPortCell* p) {
  char* b = buffer_of(p);
  b[p->length] = 0;
  int r = 0;
  if (p->stream) {
    if (p->length && std::fputs(b, p->stream) == EOF) r = -1;
    if (std::fflush(p->stream) != 0) r = -1;
  }
  p->length = 0;
  p->position = 0;
  b[0] = 0;
  return r;
}

int buffer_putc(int c, ilPortCell* p) {
  if (p->length > ilPortBufferSize - 2) {
    int r = p->flush(p);
    if (r) return r;
  }
  buffer_of(p)[p->length++] = char(c);
  buffer_of(p)[p->length] = 0;
  return 0;
}

int buffer_puts(const char* s, ilPortCell* p) {
  size_t n = std::strlen(s);
  if (long(n) + 1 >= long(ilPortBufferSize) - p->length) {
    int r = p->flush(p);
    if (r) return r;
  }
  // A text longer than the whole buffer goes through in buffer-sized pieces.
  while (long(n) + 1 >= long(ilPortBufferSize) - p->length) {
    size_t piece = size_t(ilPortBufferSize - 1 - p->length);
    std::memcpy(buffer_of(p) + p->length, s, piece);
    p->length += int32_t(piece);
    buffer_of(p)[p->length] = 0;
    s += piece;
    n -= piece;
    int r = p->flush(p);
    if (r) return r;
  }
  std::memcpy(buffer_of(p) + p->length, s, n + 1);
  p->length += int32_t(n);
  return 0;
}

bool refuse_enciphered(ilPortCell* p) {
  if (p->direction != IL_PORT_IN_ENCIPHERED) return false;
  ilErrorWithValue("lineread", "Buffered input ports cannot be encrypted: ", ilPortValue(p));
}

bool refill(ilPortCell* p) {
  char* b = buffer_of(p);
  p->position = 0;
  p->length = 0;
  b[0] = 0;
  if (!p->fill(b, ilPortBufferSize, p)) return false;
  p->length = int32_t(std::strlen(b));
  return p->length > 0;
}

int buffer_getc(ilPortCell* p) {
  if (refuse_enciphered(p)) return -1;
  if (p->position >= p->length) {
    if (!refill(p)) return -1;
  }
  return static_cast<unsigned char>(buffer_of(p)[p->position++]);
}

int buffer_ungetc(int c, ilPortCell* p) {
  if (refuse_enciphered(p)) return -1;
  if (c == -1) return -1;
  if (p->position > 0) {
    buffer_of(p)[--p->position] = char(c);
    return c;
  }
  return -1;
}

// Lines come out as the runtime's fgets gives them: the newline is part of
// the line and the position moves past it.
char* buffer_gets(char* out, int size, ilPortCell* p) {
  if (p->position >= p->length && !refill(p)) return nullptr;
  int n = 0;
  while (n < size - 1) {
    if (p->position >= p->length && !refill(p)) break;
    char c = buffer_of(p)[p->position++];
    out[n++] = c;
    if (c == '\n') break;
  }
  out[n] = 0;
  return n ? out : nullptr;
}

char* stream_fill(char* b, int size, ilPortCell* p) {
  if (!p->stream) return nullptr;
  size_t n = std::fread(b, 1, size_t(size - 1), p->stream);
  b[n] = 0;
  return n ? b : nullptr;
}

// ---- digest callbacks ----------------------------------------------------------------
Md5Context* md5_of(ilPortCell* p) { return static_cast<Md5Context*>(p->buffer); }
int md5_putc(int c, ilPortCell* p) {
  uint8_t b = uint8_t(c);
  md5_update(md5_of(p), &b, 1);
  return 0;
}
int md5_puts(const char* s, ilPortCell* p) {
  md5_update(md5_of(p), reinterpret_cast<const uint8_t*>(s), std::strlen(s));
  return 0;
}
int md5_flush(ilPortCell*) { return 0; }

bool is_md5_port(ilPortCell* p) { return p->putc == md5_putc; }

void free_buffers(ilPortCell* p) {
  std::free(p->buffer);
  p->buffer = nullptr;
  p->length = p->position = 0;
}

ilPortCell* new_cell(bool permanent) {
  auto* p = static_cast<ilPortCell*>(permanent ? get_static_cell(IL_PORT) : get_free_cell(IL_PORT));
  uint8_t type = p->type;
  std::memset(p, 0, sizeof *p);
  p->type = type;
  return p;
}

// The standard streams are never closed by a port.
int guarded_fclose(FILE* f) {
  if (f == stdin || f == stdout || f == stderr) return 0;
  return ilFclose(f);
}

// Splits a text at white space.
std::vector<std::string> split_words(const char* s) {
  std::vector<std::string> out;
  std::string cur;
  for (; *s; ++s) {
    if (std::isspace(static_cast<unsigned char>(*s))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *s;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool explicit_name(const char* n) {
  if (n[0] == '/' || n[0] == '\\' || n[0] == '~') return true;
  if (n[0] == '.' && (n[1] == '/' || n[1] == '\\')) return true;
  if (n[0] == '.' && n[1] == '.' && (n[2] == '/' || n[2] == '\\')) return true;
  if (std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':' && (n[2] == '/' || n[2] == '\\'))
    return true;
  return false;
}

bool reserved_device(const char* n) {
  if (std::strlen(n) <= 2) return false;
  std::string up = n;
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ilIsDeviceName(up.c_str());
}

// The name with a leading "~" expanded; empty on failure.
std::string expand(const char* name) {
  char buf[kKwPathMax];
  if (std::strlen(name) >= sizeof buf) return "";
  std::strcpy(buf, name);
  if (kwExpandTilde(buf) != 0) return "";
  return buf;
}

FILE* hidden_open(const char* name, const char* mode) {
  int fd;
  if (mode[0] == 'a')
    fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  else
    fd = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
  FILE* f = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
  if (!f) {
    int e = errno;
    if (fd >= 0) ::close(fd);
    kwWarn("open : Failed on hidden file '%s' - %s\n", name, std::strerror(e));
  }
  return f;
}

FILE* open_plain(const char* name, const char* mode, bool hidden) {
  return hidden ? hidden_open(name, mode) : std::fopen(name, mode);
}

}  // namespace

// ---- making ports ----------------------------------------------------------------

ilValue ilMakePort(FILE* stream, int direction, int reader_byte, int reader_count, const char* name,
                   int line) {
  ilPortCell* p = new_cell(false);
  p->direction = uint8_t(direction);
  p->kind = IL_PORT_PLAIN;
  p->open_state = IL_PORT_OPEN;
  p->reader_byte = uint8_t(reader_byte);
  p->reader_count = uint16_t(reader_count);
  p->name = perm_string(name ? name : "");
  p->line = uint16_t(line);
  p->stream = stream;
  install_plain(p);
  return ilPortValue(p);
}

ilValue ilMakeStandardPort(FILE* stream, int direction, const char* name) {
  ilPortCell* p = new_cell(true);
  p->direction = uint8_t(direction);
  p->open_state = IL_PORT_PERMANENT;
  p->name = perm_string(name);
  p->line = 1;
  p->stream = stream;
  install_plain(p);
  return ilPortValue(p);
}

ilValue ilMakeStringPort() {
  ilValue v = ilMakePort(nullptr, IL_PORT_OUT, 0, 0, "", 0);
  ilPortOf(v)->kind = IL_PORT_TEMPFILE;
  return v;
}

ilValue ilResetPort(ilValue port) {
  if (!is_port(port)) ilErrorWithValue("ilResetPort", "argument must be a port: ", port);
  ilPortCell* p = ilPortOf(port);
  if (p->kind == IL_PORT_BUFFERED) free_buffers(p);
  p->kind = IL_PORT_PLAIN;
  install_plain(p);
  return port;
}

ilValue ilMakeMD5Port() {
  ilValue v = ilMakePort(nullptr, IL_PORT_OUT, 0, 0, "*MD5*", 1);
  ilBufferOutputPort(v, md5_putc, md5_puts, md5_flush);
  ilPortCell* p = ilPortOf(v);
  std::free(p->buffer);
  p->buffer = std::calloc(1, sizeof(Md5Context));
  md5_init(md5_of(p));
  return v;
}

const char* ilGetMD5Result(ilValue port, char out[33]) {
  if (!is_port(port) || !is_md5_port(ilPortOf(port)))
    kwErrorExit("not an MD5 output port - %s", ilPrintToString(port).c_str());
  Md5Context* c = md5_of(ilPortOf(port));
  uint8_t digest[16];
  md5_final(digest, c);
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
  md5_init(c);
  return out;
}

// ---- the calls -----------------------------------------------------------------

int ilPortPutc(int c, ilValue port) {
  if (!is_port(port)) kwInternalError("argument must be a port: %s\n", ilPrintToString(port).c_str());
  return ilPortOf(port)->putc(c, ilPortOf(port));
}

int ilPortPuts(const char* text, ilValue port) {
  if (!is_port(port)) kwInternalError("argument must be a port: %s\n", ilPrintToString(port).c_str());
  return ilPortOf(port)->puts(text, ilPortOf(port));
}

int ilPortUngetc(int c, ilValue port) {
  if (!is_port(port)) kwInternalError("argument must be a port: %s\n", ilPrintToString(port).c_str());
  return ilPortOf(port)->ungetc(c, ilPortOf(port));
}

int ilPortGetc(ilValue port) {
  if (!is_port(port)) kwInternalError("argument must be a port: %s\n", ilPrintToString(port).c_str());
  if (ilPortOf(port)->open_state == IL_PORT_CLOSED)
    kwInternalError("%s is a closed port\n", ilPrintToString(port).c_str());
  return ilPortOf(port)->getc(ilPortOf(port));
}

char* ilPortGets(char* buffer, int size, ilValue port) {
  if (!is_port(port)) kwInternalError("argument must be a port: %s\n", ilPrintToString(port).c_str());
  return ilPortOf(port)->gets(buffer, size, ilPortOf(port));
}

ilValue ilDrainPort(ilValue port) {
  if (!is_port(port)) return ilNil;
  ilCheckOutputPort("drain", port);
  ilPortCell* p = ilPortOf(port);
  if (p->kind == IL_PORT_BUFFERED && p->length == 0) return ilNil;
  if (p->flush(p) == -1) ilErrorWithValue("drain", "port cannot be drained", port);
  return ilSymT();
}

int ilBufferOutputPort(ilValue port, ilPortPutcFn putc, ilPortPutsFn puts, ilPortFlushFn flush) {
  if (!is_port(port)) kwErrorExit("first argument must be a port: %s\n", ilPrintToString(port).c_str());
  ilPortCell* p = ilPortOf(port);
  if (p->direction != IL_PORT_OUT)
    kwErrorExit("Port is not an output port: %s\n", ilPrintToString(port).c_str());
  if (p->kind != IL_PORT_BUFFERED || !p->buffer) p->buffer = std::calloc(1, ilPortBufferSize);
  p->kind = IL_PORT_BUFFERED;
  p->length = p->position = 0;
  p->putc = putc ? putc : buffer_putc;
  p->puts = puts ? puts : buffer_puts;
  p->flush = flush ? flush : buffer_flush;
  return 1;
}

int ilBufferInputPort(ilValue port, ilPortGetcFn getc, ilPortGetsFn gets, ilPortUngetcFn ungetc,
                      ilPortFillFn fill) {
  if (!is_port(port)) kwErrorExit("first argument must be a port: %s\n", ilPrintToString(port).c_str());
  ilPortCell* p = ilPortOf(port);
  if (p->direction != IL_PORT_IN)
    kwErrorExit("Port is not an input port: %s\n", ilPrintToString(port).c_str());
  if (p->kind != IL_PORT_BUFFERED || !p->buffer) p->buffer = std::calloc(1, ilPortBufferSize);
  p->kind = IL_PORT_BUFFERED;
  p->length = p->position = 0;
  p->getc = getc ? getc : buffer_getc;
  p->gets = gets ? gets : buffer_gets;
  p->ungetc = ungetc ? ungetc : buffer_ungetc;
  p->fill = fill ? fill : stream_fill;
  return 0;
}

// ---- checks ---------------------------------------------------------------------

FILE* ilCheckOutputPort(const char* op, ilValue port) {
  if (!is_port(port)) ilErrorWithValue(op, "bad argument (output port expected)", port);
  ilPortCell* p = ilPortOf(port);
  if (p->direction == IL_PORT_IN || p->direction == IL_PORT_IN_ENCIPHERED)
    ilErrorWithValue(op, "cannot send output to an input port", port);
  if (p->open_state == IL_PORT_CLOSED) ilErrorWithValue(op, "cannot send output to a closed port", port);
  if (p->kind == IL_PORT_TEMPFILE && (!p->name || !*p->name)) {
    // Under the user's temporary folder, so that runs of different users
    // and machines sharing /tmp do not meet there.
    std::string name = std::string(kwGetTempPath()) + "/ilTmpPtXXXXXX";
    if (!kwMktemp(name.data())) ilErrorWithValue(op, "cannot make a temporary file", port);
    p->stream = ilFopen(name.c_str(), "a");
    if (!p->stream) ilErrorWithValue(op, "cannot make a temporary file", port);
    p->name = perm_string(name.c_str());
  }
  return p->stream;
}

FILE* ilCheckInputPort(const char* op, ilValue port) {
  if (!is_port(port)) ilErrorWithValue(op, "bad argument (input port expected)", port);
  ilPortCell* p = ilPortOf(port);
  if (p->direction == IL_PORT_OUT) ilErrorWithValue(op, "cannot read input from an output port", port);
  if (p->open_state == IL_PORT_CLOSED) ilErrorWithValue(op, "cannot read input from a closed port", port);
  return p->stream;
}

FILE* ilPortFile(ilValue v) {
  ilValue symbol = is_symbol(v) ? v : ilNil;
  ilValue port = symbol ? symbol_cell(symbol)->value : v;
  std::string message;
  if (is_port(port)) {
    ilPortCell* p = ilPortOf(port);
    if (p->kind == IL_PORT_TEMPFILE && (!p->name || !*p->name)) return nullptr;
    if (p->open_state != IL_PORT_CLOSED) return p->stream;
    message = "port has already been closed";
  } else if (symbol) {
    message = std::string("value of symbol ") + pname(symbol) + " must be a port";
  } else {
    message = "expecting a port";
  }
  struct Reset {
    const char* var;
    const char* standard;
    const char* text;
  };
  static const Reset kResets[] = {{"piport", "stdin", ", piport reset to stdin"},
                                  {"poport", "stdout", ", poport reset to stdout"},
                                  {"ptport", "stdout", ", ptport reset to stdout"},
                                  {"errport", "stderr", ", errport reset to stderr"}};
  bool errport_done = false;
  if (symbol) {
    for (const Reset& r : kResets) {
      if (std::strcmp(pname(symbol), r.var) != 0) continue;
      symbol_cell(symbol)->value = symbol_value(r.standard);
      message += r.text;
      errport_done = std::strcmp(r.var, "errport") == 0;
    }
  }
  if (!errport_done && !is_port(symbol_cell(sym.errport)->value)) {
    symbol_cell(sym.errport)->value = symbol_value("stderr");
    message += ", errport reset to stderr";
  }
  if (symbol_cell(sym.gcdisable)->value != ilNil) return stderr;
  ilErrorWithValue("I/O", message.c_str(), port);
}

// ---- files ---------------------------------------------------------------------

FILE* ilOpenFile(const char* given, const char* mode, char* full_path) {
  bool hidden = hidden_file_open;
  hidden_file_open = false;
  const char* s = given;
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  const char* e = s;
  while (*e && !std::isspace(static_cast<unsigned char>(*e))) ++e;
  std::string name(s, e);
  for (const char* r = e; *r; ++r) {
    if (!std::isspace(static_cast<unsigned char>(*r))) {
      kwWarn("open : compound file name - %s \n", given);
      return nullptr;
    }
  }
  if (name.empty()) {
    kwWarn("open : empty file name\n");
    return nullptr;
  }
  ilValue path = ilpath_symbol ? symbol_cell(ilpath_symbol)->value : ilNil;
  if (!ilIsListWord(path)) path = ilNil;
  if (explicit_name(name.c_str()) || path == ilNil) {
    std::string full = expand(name.c_str());
    if (full.empty()) ilErrorWithValue("File Open", "illegal filename", ilMakeString(name.c_str()));
    FILE* f = open_plain(full.c_str(), mode, hidden);
    if (f && full_path) std::snprintf(full_path, 1025, "%s", full.c_str());
    return f;
  }
  if (reserved_device(name.c_str())) return std::fopen(name.c_str(), mode);
  auto joined = [&](ilValue dir) {
    std::string d = ilGetString(dir);
    if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
    return expand((d + name).c_str());
  };
  if (mode[0] != 'r') {
    for (ilValue l = path; ilIsListWord(l); l = cdr_of(l)) {
      if (!is_string(car_of(l)) && !is_symbol(car_of(l))) continue;
      std::string full = joined(car_of(l));
      if (!full.empty() && ::access(full.c_str(), R_OK | W_OK) == 0) {
        FILE* f = open_plain(full.c_str(), mode, hidden);
        if (f) return f;
      }
    }
  }
  if (hidden) return nullptr;
  for (ilValue l = path; ilIsListWord(l); l = cdr_of(l)) {
    if (!is_string(car_of(l)) && !is_symbol(car_of(l))) continue;
    std::string full = joined(car_of(l));
    if (full.empty()) continue;
    FILE* f = std::fopen(full.c_str(), mode);
    if (f) {
      if (full_path && mode[0] == 'r') std::snprintf(full_path, 1025, "%s", full.c_str());
      return f;
    }
  }
  return nullptr;
}

FILE* ilFopen(const char* name, const char* mode) { return ilOpenFile(name, mode, nullptr); }

ilValue ilOpenInfile(const char* name) {
  char full[1025] = {0};
  char* buffer = record_full_names ? full : nullptr;
  FILE* f = ilOpenFile(name, "rb", buffer);
  if (!f) {
    ilGC();
    f = ilOpenFile(name, "rb", buffer);
  }
  if (!f) {
    kwFlushWarning();
    return ilNil;
  }
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      ilWarn("infile", "%s is a directory", name);
    else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
      ilWarn("infile", "not a normal file - %s", name);
  }
  ilValue port = ilMakePort(f, IL_PORT_IN, 0, 0, name, 1);
  if (record_full_names && full[0]) {
    ilValue file_symbol = ilIntern(name);
    ilValue known = ilGetPropNamed(file_symbol, "_fullFileName");
    if (!is_string(known) || std::strcmp(string_cell(known)->chars, full) != 0)
      ilPutPropNamed(file_symbol, ilMakeString(full), "_fullFileName");
  }
  return port;
}

ilValue ilOpenOutfile(const char* name, const char* mode) {
  if (mode[0] != 'a' && mode[0] != 'w')
    ilErrorWithValue("outfile", "illegal output mode", ilMakeString(mode));
  bool hidden = hidden_file_open;
  FILE* f = ilFopen(name, mode);
  if (!f) {
    ilGC();
    hidden_file_open = hidden;
    f = ilFopen(name, mode);
  }
  hidden_file_open = false;
  if (!f) {
    kwFlushWarning();
    return ilNil;
  }
  return ilMakePort(f, IL_PORT_OUT, 0, 0, name, 1);
}

int ilFclose(FILE* stream) {
  int r = std::fclose(stream);
  if (r < 0) {
    if (port_error_switch) ilError("close", "Error closing file");
    ilWarn("close", "Error closing file");
  }
  return r;
}

ilValue ilClosePort(ilValue port) {
  if (!is_port(port)) ilErrorWithValue("close", "arg is not a port", port);
  ilPortCell* p = ilPortOf(port);
  if (p->open_state != IL_PORT_OPEN) return ilSymT();
  if (p->kind == IL_PORT_BUFFERED && p->direction == IL_PORT_OUT && p->flush) p->flush(p);
  FILE* f = p->stream;
  p->open_state = IL_PORT_CLOSED;
  int r = 0;
  if (f && f == static_descriptor) {
    // The static descriptor stays open for the life of the process.
  } else if (f) {
    p->stream = nullptr;
    r = p->string_source ? std::fclose(f) : guarded_fclose(f);
  }
  if (r < 0 && port_error_switch) ilErrorWithValue("close", "port can't be closed", port);
  return ilSymT();
}

void ilClosePortQuietly(ilValue port) {
  bool saved = port_error_switch;
  port_error_switch = false;
  ilClosePort(port);
  port_error_switch = saved;
}

void iliFreePort(ilValue port) {
  ilPortCell* p = ilPortOf(port);
  if (p->open_state == IL_PORT_OPEN) {
    // The sweep must not write through callbacks into other cells.
    if (p->kind == IL_PORT_BUFFERED && p->direction == IL_PORT_OUT && p->putc != md5_putc)
      buffer_flush(p);
    if (p->stream && p->stream != static_descriptor) {
      bool saved = port_error_switch;
      port_error_switch = false;
      if (p->string_source ? std::fclose(p->stream) : guarded_fclose(p->stream)) {
      }
      port_error_switch = saved;
    }
    p->stream = nullptr;
    p->open_state = IL_PORT_CLOSED;
  }
  free_buffers(p);
}

FILE* ilSopen(const char* text, const char* mode, bool new_stream) {
  (void)mode;
  (void)new_stream;
  // A memory stream of its own holds a copy of the text and frees it when it
  // is closed, so the text may go away while the port is read.
  size_t n = std::strlen(text);
  FILE* f = ::fmemopen(nullptr, n + 1, "w+");
  if (!f) return nullptr;
  if (n && std::fwrite(text, 1, n, f) != n) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

void ilInitStaticDescriptor() {
  if (static_descriptor) return;
  static_descriptor = std::fopen("/dev/null", "r");
  if (!static_descriptor) ilWarn("ilInit", "static descriptor initialization failed");
}

ilValue ilMakeStringInPort(const char* text, bool new_stream, ilValue source) {
  FILE* f = ilSopen(text, "r", new_stream);
  if (!f) {
    ilGC();
    f = ilSopen(text, "r", new_stream);
  }
  if (!f) ilError("instring", "no more file descriptors");
  ilValue reuse = ss_port_symbol ? symbol_cell(ss_port_symbol)->value : ilNil;
  ilValue port;
  if (is_port(reuse) && ilPortOf(reuse)->open_state == IL_PORT_CLOSED) {
    ilPortCell* p = ilPortOf(reuse);
    free_buffers(p);
    p->stream = f;
    p->direction = IL_PORT_IN;
    p->open_state = IL_PORT_OPEN;
    p->kind = IL_PORT_PLAIN;
    p->reader_byte = 0;
    p->reader_count = 0;
    p->name = perm_string("*string*");
    p->line = 1;
    install_plain(p);
    port = reuse;
  } else {
    port = ilMakePort(f, IL_PORT_IN, 0, 0, "*string*", 1);
    if (ss_port_symbol) symbol_cell(ss_port_symbol)->value = port;
  }
  ilPortOf(port)->source = source;
  ilPortOf(port)->string_source = 1;
  return port;
}

void ilSetHiddenFileOpen(bool on) { hidden_file_open = on; }
bool ilPortErrorSwitch() { return port_error_switch; }
void ilSetPortErrorSwitch(bool on) { port_error_switch = on; }
void ilSetRecordFullNames(bool on) { record_full_names = on; }
ilValue ilPortVariable(const char* name) { return symbol_cell(ilIntern(name))->value; }

// ---- built-ins --------------------------------------------------------------------

namespace {

ilValue bi_infile(int, ilValue* a) { return ilOpenInfile(ilGetString(a[0])); }

ilValue bi_outfile(int n, ilValue* a) {
  const char* mode = n > 1 && a[1] ? ilGetString(a[1]) : "wt";
  if (mode[0] != 'a' && mode[0] != 'w') ilErrorWithValue("outfile", "illegal output mode", a[1]);
  if (n > 2 && a[2] != ilNil) hidden_file_open = true;
  return ilOpenOutfile(ilGetString(a[0]), mode);
}

ilValue bi_close(int, ilValue* a) {
  if (!is_port(a[0])) ilErrorWithValue("close", "arg is not a port", a[0]);
  ilPortCell* p = ilPortOf(a[0]);
  if (p->open_state == IL_PORT_OPEN && !p->string_source &&
      (p->stream == stdin || p->stream == stdout || p->stream == stderr))
    ilErrorWithValue("close", "user is not allowed to close the stdin/stdout/stderr ports", a[0]);
  return ilClosePort(a[0]);
}

ilValue bi_drain(int n, ilValue* a) {
  if (n == 0) return ilSymT();
  FILE* f = ilCheckOutputPort("drain", a[0]);
  ilPortCell* p = ilPortOf(a[0]);
  if (p->flush(p) != 0) return ilNil;
  if (f && ::fsync(::fileno(f)) != 0 && errno != EINVAL && errno != EROFS) return ilNil;
  return ilSymT();
}

ilValue bi_inportp(int, ilValue* a) {
  return t_or_nil(is_port(a[0]) && (ilPortOf(a[0])->direction == IL_PORT_IN ||
                                    ilPortOf(a[0])->direction == IL_PORT_IN_ENCIPHERED));
}
ilValue bi_outportp(int, ilValue* a) {
  return t_or_nil(is_port(a[0]) && ilPortOf(a[0])->direction == IL_PORT_OUT);
}
ilValue bi_openportp(int, ilValue* a) {
  return t_or_nil(is_port(a[0]) && ilPortOf(a[0])->open_state != IL_PORT_CLOSED);
}

ilValue bi_get_filename(int, ilValue* a) {
  ilValue v = a[0];
  if (is_string(v)) return v;
  if (is_symbol(v) && is_port(symbol_cell(v)->value)) v = symbol_cell(v)->value;
  if (!is_port(v)) ilErrorWithValue("get_filename", "value of S_arg must be a port", a[0]);
  ilPortCell* p = ilPortOf(v);
  if (p->kind == IL_PORT_TEMPFILE && (!p->name || !*p->name)) return ilNil;
  return ilMakeString(p->name ? p->name : "");
}

ilValue bi_instring(int, ilValue* a) {
  return ilMakeStringInPort(ilGetString(a[0]), false, a[0]);
}

ilValue bi_num_open_files(int, ilValue*) {
  int open = 0;
  struct stat st;
  for (int fd = 0; fd < 512; ++fd)
    if (::fstat(fd, &st) == 0) ++open;
  return ilList2(ilMakeInt(open), ilMakeInt(512));
}

ilValue bi_make_md5_port(int, ilValue*) { return ilMakeMD5Port(); }

ilValue bi_get_md5_result(int, ilValue* a) {
  char out[33];
  return ilMakeString(ilGetMD5Result(a[0], out));
}

ilValue bi_simplify_filename(int n, ilValue* a) {
  const char* s = ilGetString(a[0]);
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (!*s) return ilMakeString("");
  const char* r = kwSimplifyFileName(s, nullptr);
  if (r && n > 1 && a[1] != ilNil) {
    std::string simple = r;
    r = kwResolvePath(simple.c_str());
    if (!r) r = kwSimplifyFileName(simple.c_str(), nullptr);
  }
  if (!r) ilErrorWithValue("simplifyFilename", "Bad filename", a[0]);
  return ilMakeString(r);
}

ilValue bi_get_install_path(int, ilValue*) {
  char* root = qvdGetInstallRoot();
  std::string s = root ? root : "";
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return ilCons(ilMakeString(s.c_str()), ilNil);
}

ilValue bi_get_drevo_path(int, ilValue*) { return symbol_cell(ilpath_symbol)->value; }

ilValue bi_set_drevo_path(int, ilValue* a) {
  ilValue arg = a[0];
  if (is_string(arg)) {
    std::vector<std::string> words = split_words(string_cell(arg)->chars);
    ilValue list = ilNil;
    for (size_t i = words.size(); i-- > 0;) list = ilCons(ilMakeString(words[i].c_str()), list);
    arg = list;
  } else if (arg != ilNil && !ilIsListWord(arg)) {
    ilErrorWithValue("setDrevoPath", "value must be list or string", arg);
  }
  for (ilValue l = arg; ilIsListWord(l); l = cdr_of(l))
    if (!is_string(car_of(l))) ilErrorWithValue("setDrevoPath", "list component must be a string", car_of(l));
  ilValue missing = ilNil, tail = ilNil;
  for (ilValue l = arg; ilIsListWord(l); l = cdr_of(l)) {
    const char* name = string_cell(car_of(l))->chars;
    if (std::strlen(name) >= 1024) ilErrorWithValue("setDrevoPath", "filename exceeds buffer limit", car_of(l));
    std::string full = expand(name);
    if (full.size() >= 1024)
      ilErrorWithValue("setDrevoPath", "expanded filename exceeds buffer limit.", car_of(l));
    if (full.empty() || !kwIsDir(full.c_str())) {
      ilValue cell = ilCons(car_of(l), ilNil);
      if (tail)
        ilRplacd(tail, cell);
      else
        missing = cell;
      tail = cell;
    }
  }
  symbol_cell(ilpath_symbol)->value = arg;
  return missing;
}

ilValue bi_probef(int, ilValue* a) {
  const char* r = kwSimplifyFileName(ilGetString(a[0]), nullptr);
  return t_or_nil(r && kwStat(r));
}

const ilBuiltinRow kPortRows[] = {
    {"infile", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_infile, 0},
    {"outfile", 1, nullptr, IL_LAMBDA_VEC, 1, 3, "Stg", (void*)bi_outfile, 0},
    // close checks its argument itself, so that a non-port gets its own message.
    {"close", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_close, 0},
    {"drain", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_drain, 0},
    {"inportp", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_inportp, 0},
    {"outportp", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_outportp, 0},
    {"openportp", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_openportp, 0},
    {"get_filename", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_get_filename, 0},
    {"instring", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_instring, 0},
    {"numOpenFiles", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_num_open_files, 0},
    {"_ilMakeMD5Port", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_make_md5_port, 0},
    {"_ilGetMD5Result", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_get_md5_result, 0},
    {"simplifyFilename", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "tg", (void*)bi_simplify_filename, 0},
    {"getInstallPath", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_install_path, 0},
    {"getDrevoPath", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_drevo_path, 0},
    {"setDrevoPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_set_drevo_path, 0},
    {"probef", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_probef, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {

void register_port_builtins() {
  ilInitStaticDescriptor();
  ilpath_symbol = ilIntern("_ILPath");
  if (symbol_cell(ilpath_symbol)->value == sym.unbound) symbol_cell(ilpath_symbol)->value = ilNil;
  ss_port_symbol = ilIntern("_ssport");
  ilValue ss = ilMakeStringInPort("", true);
  symbol_cell(ss_port_symbol)->value = ss;
  ilClosePort(ss);
  ilAddFuncArray(kPortRows);
}

}  // namespace il
