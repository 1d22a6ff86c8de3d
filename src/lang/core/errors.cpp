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
#include "lang/core/native_call.h"
#include "lang/core/toplevel.h"
#include "runtime/kw.h"

namespace il {

namespace {

long error_count = 0;
unsigned status_word = 0;  // bit 0 delivering, bit 1 fatal, bit 3 trace printed
bool errset_trace = false;
bool making_error = false;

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
  iliPutErrorText(line.c_str());
}

// The innermost marker: an error trap, a top level or the stack bottom.
iliFrame* find_marker() {
  for (iliFrame* f = iliES.ks_top;; --f) {
    uint8_t t = f->type;
    if (t == KS_ERRSET || t == KS_TOPLEVEL || t == KS_CATCH_TOP || t == KS_BOTTOM) return f;
  }
}

void set_errset_props(ilValue e) {
  ilPutProp(sym.errset, e, sym.errset);
  ilPutProp(sym.errset, ilCar(e), sym.err);
}

}  // namespace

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
  iliFrame* marker = find_marker();
  if (marker->type == KS_ERRSET) {
    if (errset_trace || (marker->mark & 1)) print_error_message(e);
    set_errset_props(e);
    status_word &= ~1u;
    ilJmp(marker, ilNil, 1);
  }
  ilValue r = sym.error;
  ilValue handler = symbol_cell(sym.errorHandler)->function;
  // The delivery bit stays set while the handler runs, so an error inside
  // the handler aborts rather than calling the handler again without end.
  if (e != sym.error && handler != ilNil) r = ilApply(sym.errorHandler, e);
  if (r == sym.error && e != sym.error) {
    print_error_message(e);
    if (symbol_cell(sym.toplevelErrorHandler)->function != ilNil) {
      r = ilApply(sym.toplevelErrorHandler, ilNil);
      if (r == ilNil) r = sym.error;
    }
  }
  marker = find_marker();
  if (marker->type == KS_BOTTOM) {
    std::fputs("******* Non-recoverable error (no top-level or error handler)\n******* Exiting program ...\n",
               stderr);
    std::exit(-1);
  }
  status_word &= ~1u;
  ilJmp(marker, r, 1);
}

void ilJmp(iliFrame* marker, ilValue value, int status) {
  if (marker->type == KS_BOTTOM) {
    std::fprintf(stderr, "*Fatal Error* (INTERNAL): bad call to ilJmp\n");
    std::exit(1);
  }
  iliUnwindKS(iliES.ks_top, marker);
  iliResetKSLimit();
  if (marker->a) *reinterpret_cast<ilValue*>(marker->a) = value;
  throw Jump{int(marker - iliES.ks_base), status};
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

void iliPutErrorText(const char* text) {
  auto open_out = [](ilValue port) {
    return ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED && ilPortOf(port)->direction == IL_PORT_OUT;
  };
  ilValue out = symbol_cell(sym.poport)->value;
  if (open_out(out)) ilPortOf(out)->flush(ilPortOf(out));
  std::fflush(stdout);
  ilValue port = symbol_cell(sym.errport)->value;
  if (open_out(port)) {
    ilPortPuts(text, port);
    ilPortOf(port)->flush(ilPortOf(port));
  } else {
    std::fputs(text, stderr);
  }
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
  std::string line = "*Fatal Error* (" + std::string(fname) + "): " + text;
  iliPutErrorText(line.c_str());
  // The exit functions run; a forced exit does not return.
  ilExit(1, true);
  std::abort();
}

namespace {

// Runs fn under a marker frame of the type; false when a jump to the
// marker ended it.  print sets the marker's mark: an errset's print flag, a
// top level's break-level mark.  The VS goes back to its height at the marker either way.
bool under_marker(int type, bool print, const std::function<ilValue()>& fn, ilValue* value,
                  TrapRecord& record) {
  iliFrame* marker = iliPushKS(type, reinterpret_cast<uintptr_t>(&record.result), 0);
  marker->mark = print ? 1 : 0;
  int index = int(marker - iliES.ks_base);
  try {
    *value = fn();
    iliUnwindKS(iliES.ks_top, iliES.ks_base + index - 1);
    return true;
  } catch (const Jump& j) {
    if (j.frame != index) throw;
    record.status = j.status;
    // A jump that lands here ends any error delivery it passed on the way.
    status_word &= ~1u;
    iliSetVSIndex(iliES.ks_base[index].vs_mark);
    iliES.ks_top = iliES.ks_base + index - 1;
    return false;
  }
}

}  // namespace

bool ilErrSet(const std::function<ilValue()>& fn, bool print, ilValue* result, bool strict) {
  TrapRecord record;
  ilPutProp(sym.errset, ilNil, sym.errset);
  long count = error_count;
  ilValue v;
  if (under_marker(KS_ERRSET, print, fn, &v, record)) {
    *result = (strict && error_count != count) ? ilNil : ilCons(v, ilNil);
    return true;
  }
  *result = record.result == sym.error ? ilNil : record.result;
  return false;
}

bool iliSuspendErrorDelivery() {
  bool delivering = status_word & 1;
  status_word &= ~1u;
  return delivering;
}

void iliResumeErrorDelivery(bool delivering) {
  if (delivering) status_word |= 1;
}

bool ilTopLevelCall(const std::function<ilValue()>& fn, ilValue* result, int* status, bool break_level) {
  TrapRecord record;
  ilValue v;
  if (under_marker(KS_TOPLEVEL, break_level, fn, &v, record)) {
    *result = v;
    return true;
  }
  *result = record.result;
  if (status) *status = record.status;
  return false;
}

void ilErr(ilValue args, bool has_arg) {
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    uint8_t t = f->type;
    if (t == KS_ERRSET) ilJmp(f, has_arg ? args : ilNil, 5);
    if (t == KS_TOPLEVEL || t == KS_CATCH_TOP) break;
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
