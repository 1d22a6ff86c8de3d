// Ports: the interpreter's handles on byte streams.  Every reading and
// printing operation goes through a port's seven callbacks, so the reader,
// the printer and the formatted output never need to know whether a file, a
// string, a temporary file, a buffer or a digest lies behind the port.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lang/core/il.h"

struct ilPortCell;

// The callbacks.  Writers give 0 or an error code (putc and puts), flush
// gives 0 or -1; getc gives the character or -1 at end of input; gets and
// fill give the buffer or NULL at end of input.
typedef int (*ilPortPutcFn)(int c, ilPortCell* port);
typedef int (*ilPortPutsFn)(const char* text, ilPortCell* port);
typedef int (*ilPortFlushFn)(ilPortCell* port);
typedef int (*ilPortUngetcFn)(int c, ilPortCell* port);
typedef int (*ilPortGetcFn)(ilPortCell* port);
typedef char* (*ilPortGetsFn)(char* buffer, int size, ilPortCell* port);
typedef char* (*ilPortFillFn)(char* buffer, int size, ilPortCell* port);

// Directions, kinds and open states of the port cell.
enum ilPortDirection : uint8_t { IL_PORT_IN = 1, IL_PORT_OUT = 2, IL_PORT_IN_ENCIPHERED = 3 };
enum ilPortKind : uint8_t { IL_PORT_PLAIN = 0, IL_PORT_TEMPFILE = 1, IL_PORT_BUFFERED = 2 };
enum ilPortOpen : uint8_t { IL_PORT_CLOSED = 0, IL_PORT_OPEN = 1, IL_PORT_PERMANENT = 2 };

// A buffered port's buffer: 8,187 characters and a terminator.
inline constexpr int ilPortBufferSize = 8188;

struct ilPortCell {
  uint8_t type;           // 10
  uint8_t direction;      // ilPortDirection
  uint8_t kind;           // ilPortKind
  uint8_t string_source;  // 1: reads a string; closed without the standard-stream guard
  uint8_t spare[2];
  uint8_t open_state;     // ilPortOpen
  uint8_t reader_byte;
  uint16_t reader_count;
  uint16_t line;
  ilPortPutcFn putc;
  ilPortPutsFn puts;
  ilPortFlushFn flush;
  ilPortUngetcFn ungetc;
  ilPortGetcFn getc;
  ilPortGetsFn gets;
  ilPortFillFn fill;
  const char* name;  // permanent string; empty for a temporary-file port not yet used
  ilValue source;    // the string a string input port reads (kept alive)
  void* buffer;      // a buffered port's buffer, an MD5 port's digest context
  int32_t position;  // read position in a buffered input port's buffer
  int32_t length;    // characters held in the buffer
  FILE* stream;      // the runtime stream, or NULL
  char* text;        // the copy of the text a string input port's stream reads
};

inline ilPortCell* ilPortOf(ilValue v) { return reinterpret_cast<ilPortCell*>(v); }
inline ilValue ilPortValue(ilPortCell* p) { return reinterpret_cast<ilValue>(p); }

// ---- making and resetting ports -------------------------------------------
ilValue ilMakePort(FILE* stream, int direction, int reader_byte, int reader_count,
                   const char* name, int line);
// A permanent port on a standard stream (start-up only).
ilValue ilMakeStandardPort(FILE* stream, int direction, const char* name);
// A temporary-file output port: its file is made at the first output.
ilValue ilMakeStringPort();
ilValue ilResetPort(ilValue port);
// A string input port reading the text (the engine of instring); source is
// the string value kept alive by the port, or nil for native callers.
ilValue ilMakeStringInPort(const char* text, bool new_stream, ilValue source = ilNil);
ilValue ilMakeMD5Port();
// The 32 hexadecimal digits of the digest; the port's digest starts over.
const char* ilGetMD5Result(ilValue port, char out[33]);

// ---- the calls every reader and printer uses ------------------------------
int ilPortPutc(int c, ilValue port);
int ilPortPuts(const char* text, ilValue port);
int ilPortUngetc(int c, ilValue port);
int ilPortGetc(ilValue port);
char* ilPortGets(char* buffer, int size, ilValue port);
ilValue ilDrainPort(ilValue port);
int ilBufferOutputPort(ilValue port, ilPortPutcFn putc = nullptr, ilPortPutsFn puts = nullptr,
                       ilPortFlushFn flush = nullptr);
int ilBufferInputPort(ilValue port, ilPortGetcFn getc = nullptr, ilPortGetsFn gets = nullptr,
                      ilPortUngetcFn ungetc = nullptr, ilPortFillFn fill = nullptr);

// ---- checks ------------------------------------------------------------------
// Each raises the language's error naming the operation; the output check
// gives a temporary-file port its file.
FILE* ilCheckOutputPort(const char* op, ilValue port);
FILE* ilCheckInputPort(const char* op, ilValue port);
// The stream of a port or of a symbol holding one (piport, poport, ptport,
// errport), resetting a variable that no longer holds an open port.
FILE* ilPortFile(ilValue port_or_symbol);

// ---- files ---------------------------------------------------------------------
FILE* ilOpenFile(const char* name, const char* mode, char* full_path = nullptr);
FILE* ilFopen(const char* name, const char* mode);
ilValue ilOpenInfile(const char* name);
ilValue ilOpenOutfile(const char* name, const char* mode);
ilValue ilClosePort(ilValue port);
void ilClosePortQuietly(ilValue port);
int ilFclose(FILE* stream);
FILE* ilSopen(const char* text, const char* mode, bool new_stream);
void ilInitStaticDescriptor();
// The hidden-file flag of the next open (cleared by it).
void ilSetHiddenFileOpen(bool on);
// The port-error switch: close failures are errors while on, warnings while off.
bool ilPortErrorSwitch();
void ilSetPortErrorSwitch(bool on);
// Full file names recorded by ilOpenInfile (debug and test start-up).
void ilSetRecordFullNames(bool on);

// ---- the standard ports ----------------------------------------------------------
// The value of a port variable ("poport", "piport", "errport", ...).
ilValue ilPortVariable(const char* name);

// The collector's sweep: an unreachable port's stream is closed quietly and
// its buffers freed.
void iliFreePort(ilValue port);

// The port built-ins and the standard ports and their variables.
namespace il {
void register_port_builtins();
}
