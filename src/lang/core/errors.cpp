// Errors and error traps: the error value, its delivery to the innermost
// trap or top level through the control stack, err, warnings and internal
// assertions.  A delivery unwinds native frames with a C++ exception that
// only the native code which planted the marker catches.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "runtime/kw.h"

namespace il {

std::vector<Frame> ks;
ilValue vs[kVsSize];
size_t vs_top = 0;

namespace {

long error_count = 0;
unsigned status_word = 0;  // bit 0 delivering, bit 1 fatal, bit 3 trace printed
bool errset_trace = false;
bool making_error = false;
constexpr size_t kKsLimit = 65536;

std::string vformat(const char* format, va_list args) {
  char buffer[8188];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

void print_error_message(ilValue e) {
  // The message and its value go to the error port; the stack trace waits
  // for the evaluator's frames.
  ilValue msg = e;
  while (ilIsListWord(msg) && ilIsListWord(cdr_of(msg))) msg = cdr_of(msg);
  msg = ilCar(msg);
  std::string line = ilIsListWord(msg) ? ilPrintToString(car_of(msg)) : ilPrintToString(msg);
  if (ilIsListWord(msg) && is_string(car_of(msg))) line = string_cell(car_of(msg))->chars;
  if (ilIsListWord(msg) && ilIsListWord(cdr_of(msg)))
    line += " - " + ilPrintToString(car_of(cdr_of(msg)));
  line += "\n";
  ilValue port = symbol_cell(sym.errport)->value;
  ilValue out = symbol_cell(sym.poport)->value;
  if (ilIsPort(out) && ilPortOf(out)->open_state != IL_PORT_CLOSED && ilPortOf(out)->direction == IL_PORT_OUT)
    ilPortOf(out)->flush(ilPortOf(out));
  if (ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED &&
      ilPortOf(port)->direction == IL_PORT_OUT) {
    ilPortPuts(line.c_str(), port);
    ilPortOf(port)->flush(ilPortOf(port));
  } else {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

// The innermost marker of the given kinds, as an index into the KS.
size_t find_marker(bool errset_only_above_barriers) {
  for (size_t i = ks.size(); i-- > 0;) {
    uint8_t t = ks[i].type;
    if (t == F_ERRSET || t == F_TOPLEVEL || t == F_CATCH_TOP || t == F_BOTTOM) return i;
  }
  (void)errset_only_above_barriers;
  return 0;
}

[[noreturn]] void jump_to(size_t marker, ilValue value, int status) {
  if (ks[marker].type == F_BOTTOM) {
    std::fprintf(stderr, "*Fatal Error* (INTERNAL): bad call to ilJmp\n");
    std::exit(1);
  }
  ks_unwind_to(marker + 1);
  if (ks[marker].a) *reinterpret_cast<ilValue*>(ks[marker].a) = value;
  throw Jump{marker, status};
}

void set_errset_props(ilValue e) {
  ilPutProp(sym.errset, e, sym.errset);
  ilPutProp(sym.errset, ilCar(e), sym.err);
}

}  // namespace

void ks_push(uint8_t type, uint8_t mark, uintptr_t a, uintptr_t b) {
  if (ks.size() >= kKsLimit) ilError("eval", "Runtime Stack Overflow!!!");
  ks.push_back(Frame{type, mark, 0, a, b});
}

// Pops frames down to the given depth, restoring bindings and running
// clean-up frames on the way.
void ks_unwind_to(size_t depth) {
  while (ks.size() > depth) {
    Frame f = ks.back();
    ks.pop_back();
    if (f.type == F_BINDING)
      symbol_cell(f.a)->value = f.b;
    else if (f.type == F_NATIVE_CALL)
      vs_top = size_t(intptr_t(f.a) >> 2);
    else if (f.type == F_CLEANUP && f.a)
      reinterpret_cast<void (*)(void*)>(f.a)(reinterpret_cast<void*>(f.b));
  }
}

ilValue* vs_push_args(int n, const ilValue* args) {
  if (vs_top + size_t(n) + 1 > kVsSize) ilError("eval", "Value Stack Overflow!!!");
  ilValue* base = vs + vs_top;
  for (int i = 0; i < n; ++i) base[i] = args[i];
  base[n] = ilNil;
  vs_top += size_t(n) + 1;
  return base;
}

void bind_dynamic(ilValue symbol, ilValue value) {
  ks_push(F_BINDING, 0, symbol, symbol_cell(symbol)->value);
  symbol_cell(symbol)->value = value;
}

void unbind_dynamic() {
  if (ks.empty() || ks.back().type != F_BINDING)
    ilAssert("Mismatch between RESTORE/REBIND macros -", __FILE__, __LINE__);
  ks_unwind_to(ks.size() - 1);
}

}  // namespace il

using namespace il;

long ilErrorCount() { return error_count; }
void ilSetErrsetTrace(bool on) { errset_trace = on; }

ilValue iliMakeError(const char* fname, const char* text, ilValue value, bool has_value,
                     const char* kind, bool with_name) {
  if (!ilIsInitialized()) {
    std::fputs("******* Error occurred before DREVO is properly initialized\n******* Exiting program ...\n",
               stderr);
    std::exit(-1);
  }
  std::string name = fname ? fname : "";
  if (name.empty()) name = ilCurrentFunctionName();
  std::string body = text ? text : "";
  size_t room = 8168 - std::strlen(kind) - name.size();
  if (body.size() > room) body.resize(room);
  std::string message = with_name ? "*" + std::string(kind) + "* " + name + ": " + body
                                  : "*" + std::string(kind) + "* " + body;
  making_error = true;
  ilValue msg = ilMakeString(message.c_str());
  ilValue inner = has_value ? ilList2(msg, value) : ilCons(msg, ilNil);
  ilValue e = ilMakeList5(ilMakeString(name.c_str()), ilMakeInt(error_count), sym.t, ilNil, inner);
  making_error = false;
  return e;
}

void iliSignalError(ilValue e) {
  if (status_word & 3) {
    std::fputs("** Program aborted -- error while reporting error.\n", stderr);
    std::abort();
  }
  status_word |= 1;
  ++error_count;
  size_t marker = find_marker(false);
  if (ks[marker].type == F_ERRSET) {
    if (errset_trace || (ks[marker].mark & 1)) print_error_message(e);
    set_errset_props(e);
    status_word &= ~1u;
    jump_to(marker, ilNil, 1);
  }
  ilValue r = sym.error;
  ilValue handler = symbol_cell(sym.errorHandler)->function;
  // Stand-in until the native call interface: only built-in handlers run.
  // The delivery bit stays set, so an error inside the handler aborts.
  if (e != sym.error && ilIsCellOf(handler, IL_BINARY)) r = ilCallBuiltinList(handler, e);
  if (r == sym.error && e != sym.error) {
    print_error_message(e);
    ilValue top = symbol_cell(sym.toplevelErrorHandler)->function;
    if (ilIsCellOf(top, IL_BINARY)) {
      r = ilCallBuiltin(top, 0, nullptr);
      if (r == ilNil) r = sym.error;
    }
  }
  marker = find_marker(false);
  if (ks[marker].type == F_BOTTOM) {
    std::fputs("******* Non-recoverable error (no top-level or error handler)\n******* Exiting program ...\n",
               stderr);
    std::exit(-1);
  }
  status_word &= ~1u;
  jump_to(marker, r, 1);
}

void ilError(const char* fname, const char* msg) {
  iliSignalError(iliMakeError(fname, msg, ilNil, false, "Error", true));
}

void ilErrorWithValue(const char* fname, const char* msg, ilValue value) {
  iliSignalError(iliMakeError(fname, msg, value, true, "Error", true));
}

void ilErrorf(const char* fname, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  ilError(fname, text.c_str());
}

void iliUserInterrupt(const char* fname, const char* text) {
  std::string message = std::string("*Error* ") + fname + ": " + text;
  ilValue e = ilMakeList5(sym.interrupt, ilMakeInt(error_count), sym.t, ilNil,
                          ilCons(ilMakeString(message.c_str()), ilNil));
  iliSignalError(e);
}

void ilAssert(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "*** INTERNAL ASSERTION FAILURE *** (%s) in file %s line %d\n", condition,
               file, line);
  std::fprintf(stderr, "Please copy down the error message and notify Malvory!\n");
  ilError("ilAssert", "Assertion Failure");
}

void ilWarn(const char* fname, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  kwWarn("(%s): %s\n", fname, text.c_str());
}

void ilPrintOut(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  ilValue port = symbol_cell(sym.poport)->value;
  if (ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED &&
      ilPortOf(port)->direction == IL_PORT_OUT) {
    ilPortPuts(text.c_str(), port);
    ilPortOf(port)->flush(ilPortOf(port));
  } else {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
}

void ilPrintErr(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  std::fflush(stdout);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void ilFatal(const char* fname, const char* format, ...) {
  if (status_word & 3) {
    std::fputs("** Program aborted -- error while reporting error.\n", stderr);
    std::abort();
  }
  status_word |= 2;
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  std::fflush(stdout);
  std::fprintf(stderr, "*Fatal Error* (%s): %s", fname, text.c_str());
  std::fflush(stderr);
  // Stand-in until the top level's exit routine.
  std::exit(1);
}

bool ilErrSet(const std::function<ilValue()>& fn, bool print, ilValue* result, bool strict) {
  TrapRecord record;
  size_t depth = ks.size();
  ilPutProp(sym.errset, ilNil, sym.errset);
  ks_push(F_ERRSET, print ? 1 : 0, reinterpret_cast<uintptr_t>(&record.result), 0);
  long count = error_count;
  try {
    ilValue v = fn();
    ks_unwind_to(depth);
    *result = (strict && error_count != count) ? ilNil : ilCons(v, ilNil);
    return true;
  } catch (const Jump& j) {
    if (j.frame != depth) throw;
    ks_unwind_to(depth);
    *result = record.result == sym.error ? ilNil : record.result;
    return false;
  }
}

bool ilTopLevelCall(const std::function<ilValue()>& fn, ilValue* result) {
  TrapRecord record;
  size_t depth = ks.size();
  ks_push(F_TOPLEVEL, 0, reinterpret_cast<uintptr_t>(&record.result), 0);
  try {
    ilValue v = fn();
    ks_unwind_to(depth);
    *result = v;
    return true;
  } catch (const Jump& j) {
    if (j.frame != depth) throw;
    ks_unwind_to(depth);
    *result = record.result;
    return false;
  }
}

void ilErr(ilValue args, bool has_arg) {
  for (size_t i = ks.size(); i-- > 0;) {
    uint8_t t = ks[i].type;
    if (t == F_ERRSET) jump_to(i, has_arg ? args : ilNil, 5);
    if (t == F_TOPLEVEL || t == F_CATCH_TOP || t == F_BOTTOM) break;
  }
  ilError("err", "no error marker on top of stack");
}

namespace il {
namespace {

ilValue bi_err(ilValue args) { ilErr(args, args != ilNil); }

const ilBuiltinRow kErrorRows[] = {
    {"err", 1, nullptr, IL_LAMBDA, 0, 1, nullptr, (void*)bi_err, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_error_builtins() { ilAddFuncArray(kErrorRows); }

}  // namespace il
