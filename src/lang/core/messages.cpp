// Message built-ins (info, warn, debug, error, progError, fatal and the
// print switches) and the foundation hooks through which every library's
// messages, error exits and error traps reach the interpreter.
#include "lang/core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/format.h"
#include "lang/lib/ports.h"
#include "runtime/kw.h"

using namespace il;

namespace {

bool print_stack = false;
bool interrupt_flag = false;

// Expands a printf format into a fixed buffer and returns a copy. Text past 8187 characters is
// cut, as vsnprintf keeps one byte for the terminator. The caller still owns args and has to call
// va_end itself where it started the list.
std::string vformat(const char* format, va_list args) {
  char buffer[8188];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

// Looks the variable up anew at each call, so a message follows whatever port the interpreter has
// assigned to it since the last one.
ilValue symbol_value(const char* name) { return symbol_cell(ilIntern(name))->value; }

}  // namespace

// ---- ports ------------------------------------------------------------------

void iliPortWrite(ilValue port, const std::string& text) {
  // The type test has to come first, because open_state can be read only from a port cell. Nil,
  // another kind of value or a closed port sends the text to stdout, even when the caller passed
  // the value of errport.
  if (!ilIsCellOf(port, IL_PORT) || ilPortOf(port)->open_state == IL_PORT_CLOSED)
    port = ilPortVariable("stdout");
  ilPortPuts(text.c_str(), port);
  ilDrainPort(port);
}

// ilPortFile is called for its effect on the variable and its result is dropped. The value is read
// afterwards, so a port stored by that call is the one returned.
ilValue iliCheckOutputPort(const char* variable, const char*) {
  ilValue var = ilIntern(variable);
  ilPortFile(var);
  return symbol_cell(var)->value;
}

// ---- formatting ----------------------------------------------------------------

std::string iliFormatValues(const char* format, int n, const ilValue* args) {
  // Consing from the last argument back keeps the original order: for two arguments the list grows
  // as (a1), then (a0 a1), and the format goes on the front last. With n of 0 the list holds just
  // the format.
  ilValue list = ilNil;
  for (int i = n; i-- > 0;) list = ilCons(args[i], list);
  list = ilCons(ilMakeString(format), list);
  char buffer[8188];
  ilSprintf(buffer, sizeof buffer, list);
  return buffer;
}

// ---- location and warnings --------------------------------------------------------

std::string iliFormatLocation(bool force, const char* name) {
  // The result ends in a space because callers put their message straight after it. With no file
  // loading and no call active it reads "File Unknown IL file, Line -1, Function *<toplevel>* "; a
  // name passed in wins over the current call.
  if (!force && !kwPrintFileOn()) return "";
  const char* file = iliCurrentLoadName();
  const char* fn = name ? name : iliCurrentCallName();
  char b[1200];
  std::snprintf(b, sizeof b, "File %s, Line %d, Function %s ", file ? file : "Unknown IL file", -1,
                fn ? fn : "*<toplevel>*");
  return b;
}

// kwTakeWarning hands over the text, which must go back through kwFree on the path where it is not
// null. A pending but empty warning prints nothing and still returns t; nil means that there was
// none.
ilValue iliFlushWarn() {
  char* text = kwTakeWarning();
  if (!text) return ilNil;
  if (*text) {
    ilValue port = iliCheckOutputPort("woport", "stdout");
    iliPortWrite(port, std::string("*WARNING* ") + text);
  }
  kwFree(text);
  return sym.t;
}

// ---- native printers ------------------------------------------------------------------

void ilInfo(const char* fname, const char* format, long a, long b) {
  // The format goes to snprintf with exactly two long values, so it may hold at most two
  // conversions and each must be for a long, such as %ld.
  char text[8188];
  std::snprintf(text, sizeof text, format, a, b);
  iliPortWrite(symbol_value("errport"), std::string("* Info  (") + fname + "):" + text + "\n");
}

// The message is written and drained before abort, which ends the process without running
// destructors or exit handlers. The format may use one long.
void ilFatalInfo(const char* fname, const char* format, long a) {
  char text[8188];
  std::snprintf(text, sizeof text, format, a);
  iliPortWrite(symbol_value("errport"), std::string("*Fatal Error* (") + fname + "):" + text + "\n");
  std::abort();
}

// Prints and returns; it raises no interpreter error. Flushing C stdout first keeps output already
// buffered there ahead of the error text.
void ilErrorMsg(const char* fname, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  std::fflush(stdout);
  ilValue port = iliCheckOutputPort("errport", "stderr");
  iliPortWrite(port, std::string("*ERROR* (") + fname + "): " + text + "\n");
}

void ilArgTypeError(const char* fname, int letter, ilValue value) {
  char text[128];
  std::snprintf(text, sizeof text, "argument should be %s", iliTypeLetterName(letter));
  ilErrorWithValue(fname, text, value);
}

// For n of 2 and template "tg" the text ends in (type template = "tg"). A null template is
// replaced by an empty string, since %s must not be given a null pointer.
void ilArgNthTypeError(const char* fname, int n, int letter, ilValue value, const char* templ) {
  char text[128];
  std::snprintf(text, sizeof text, "argument #%d should be %s (type template = \"%s\")", n,
                iliTypeLetterName(letter), templ ? templ : "");
  ilErrorWithValue(fname, text, value);
}

void ilListAssert(ilValue v, const char* text, const char* file, int line) {
  if (v == ilNil) return;
  // Sorts the word into a type code: 3 for an immediate, 2 for a list, the cell's own type for a
  // cell, and -1 for a word of no known kind. Codes 2 to 14 pass, so a plain integer or string is
  // accepted too; the check catches words that are no valid value, not values that are not lists.
  int code = ilIsImmediate(v) ? 3 : ilIsListWord(v) ? 2 : ilIsCellWord(v) ? ilCellType(v) : -1;
  if (code >= 2 && code <= 14) return;
  char b[8188];
  std::snprintf(b, sizeof b,
                "*Error*  ilListAssert : %s is an illegal list pointer (probably uninitialized)\n",
                text);
  iliPortWrite(symbol_value("errport"), b);
  ilAssert("illegal list pointer", file, line);
}

// ---- the foundation hooks ------------------------------------------------------------

namespace {

int hook_print(const char* format, va_list args) {
  std::string text = iliFormatLocation(false) + vformat(format, args);
  iliPortWrite(symbol_value("poport"), text);
  return int(text.size());
}

// An earlier warning is printed before the new one is queued, so warnings come out in the order
// they were raised. The 4095 limit covers the location prefix as well: a 50-character prefix with
// a 4100-character message is cut to 4095, which is also the count returned.
int hook_warn(const char* format, va_list args) {
  iliFlushWarn();
  std::string text = iliFormatLocation(false) + vformat(format, args);
  if (text.size() > 4095) text.resize(4095);
  kwSetPendingWarning(text.c_str());
  return int(text.size());
}

int hook_debug(const char* format, va_list args) {
  if (!kwPrintDebugOn()) return 0;
  iliPortWrite(symbol_value("poport"), "*DEBUG* " + vformat(format, args));
  return 0;
}

// There is no return statement, so this relies on iliSignalError not coming back.
int hook_error_exit(const char* format, va_list args) {
  std::string text = vformat(format, args);
  iliSignalError(iliMakeError(nullptr, text.c_str(), ilNil, false, "Error", false));
}

int hook_internal_error(const char* format, va_list args) {
  std::string text = vformat(format, args);
  kwStackTrace();
  iliSignalError(iliMakeError(nullptr, text.c_str(), ilNil, false, "Prog Error", false));
}

// The message goes out before the stack trace and the exit, while the port still works. The abort
// guarantees that control does not go back to the library that reported the error.
int hook_fatal(const char* format, va_list args) {
  std::string text = vformat(format, args);
  iliPortWrite(symbol_value("errport"), "*FATAL*" + text);
  kwStackTrace();
  ilExit(1, true);
  std::abort();
}

void hook_flush_warning() { iliFlushWarn(); }

int hook_push_cleanup(kw_cleanup_function fn, void* arg) {
  iliTlPushCleanup(fn, arg);
  return 0;
}

// The function argument is ignored and the top frame is removed whatever it is, so pushes and pops
// must nest strictly.
int hook_pop_cleanup(kw_cleanup_function) {
  iliTlPopFrame();
  return 0;
}

int hook_interrupted() { return interrupt_flag ? 1 : 0; }

int hook_push_error_set(void** slot, int print) {
  // The errset property and the caller's slot are cleared before the marker is pushed, so nothing
  // left by an earlier trap can be taken for an error of this one.
  ilPutProp(sym.errset, ilNil, sym.errset);
  *slot = nullptr;
  iliTlPushErrSet(slot, print);
  return 0;
}

int hook_pop_error_set(void**) {
  // Popping some other frame would leave the stack out of step with its callers, so a mismatch is
  // fatal.
  if (!iliTlTopIsErrSet()) kwFatal("ilPopErrSet: top of ilstack is not an error marker\n");
  iliTlPopFrame();
  return 0;
}

}  // namespace

int ilPopErrSet(void** slot) { return hook_pop_error_set(slot); }

void iliInstallFoundationHooks() {
  kw_hooks h;
  h.print = hook_print;
  h.warn = hook_warn;
  h.debug = hook_debug;
  h.error_exit = hook_error_exit;
  h.internal_error = hook_internal_error;
  h.fatal = hook_fatal;
  h.flush_warning = hook_flush_warning;
  h.push_cleanup = hook_push_cleanup;
  h.pop_cleanup = hook_pop_cleanup;
  h.interrupted = hook_interrupted;
  h.push_error_set = hook_push_error_set;
  h.pop_error_set = hook_pop_error_set;
  kwInstallHooks(h);
}

// ---- built-ins -----------------------------------------------------------------------

namespace {

// Needs n of at least 1, as a[0] is the format; with n of 3 it formats two values.
std::string format_args(int n, ilValue* a) { return iliFormatValues(ilGetString(a[0]), n - 1, a + 1); }

ilValue bi_info(int n, ilValue* a) {
  iliPortWrite(symbol_value("poport"), iliFormatLocation(false) + format_args(n, a));
  return ilNil;
}

ilValue bi_warn(int n, ilValue* a) {
  iliFlushWarn();
  std::string text = iliFormatLocation(false) + format_args(n, a);
  if (text.size() > 4095) text.resize(4095);
  kwSetPendingWarning(text.c_str());
  return ilNil;
}

// Takes the warning without printing it, so a later flush does not show it. The text is copied
// before kwFree releases it.
ilValue bi_get_warn(int, ilValue*) {
  char* text = kwTakeWarning();
  if (!text) return ilNil;
  std::string s = text;
  kwFree(text);
  if (s.size() > 4095) s.resize(4095);
  return ilMakeString(s.c_str());
}

ilValue bi_flush_warn(int, ilValue*) { return iliFlushWarn(); }

ilValue bi_debug(int n, ilValue* a) {
  if (!kwPrintDebugOn()) return ilNil;
  std::string prefix = iliFormatLocation(true);
  if (!prefix.empty()) prefix += "\n";
  iliPortWrite(symbol_value("poport"), prefix + "*DEBUG* " + format_args(n, a));
  return ilNil;
}

ilValue bi_error(int n, ilValue* a) {
  if (n == 0) iliSignalError(iliMakeError("", "", ilNil, false, "Error", true));
  // A first argument counts as a name if it is a symbol or a string without a percent sign. So
  // error("foo" "bad") reports bad under the name foo, while error("bad %d" 3) is formatted.
  bool named = is_symbol(a[0]) || (is_string(a[0]) && !std::strchr(ilGetString(a[0]), '%'));
  if (n == 1 && is_symbol(a[0])) iliSignalError(iliMakeError(pname(a[0]), "", ilNil, false, "Error", true));
  if (n == 2 && named) {
    std::string msg = is_string(a[1]) || is_symbol(a[1]) ? ilGetString(a[1]) : ilPrintToString(a[1]);
    iliSignalError(iliMakeError(ilGetString(a[0]), msg.c_str(), ilNil, false, "Error", true));
  }
  // Reached by a lone string, by a format with its values, and by three or more arguments whatever
  // the first one is.
  std::string text = format_args(n, a);
  iliSignalError(iliMakeError(nullptr, text.c_str(), ilNil, false, "Error", false));
}

ilValue bi_prog_error(int n, ilValue* a) {
  std::string text = iliFormatLocation(true) + format_args(n, a);
  iliSignalError(iliMakeError(nullptr, text.c_str(), ilNil, false, "Prog Error", false));
}

ilValue bi_fatal(int n, ilValue* a) {
  iliPortWrite(symbol_value("errport"), iliFormatLocation(true) + format_args(n, a));
  ilExit(1, true);
  std::abort();
}

// The switch goes by the number of arguments, not their value: setPrintDebug(nil) turns it on and
// setPrintDebug() turns it off. The two setters below work alike.
ilValue bi_set_print_debug(int n, ilValue*) {
  kwSetPrintDebug(n > 0);
  return n > 0 ? sym.t : ilNil;
}
ilValue bi_set_print_stack(int n, ilValue*) {
  print_stack = n > 0;
  return n > 0 ? sym.t : ilNil;
}
ilValue bi_set_print_file(int n, ilValue*) {
  kwSetPrintFile(n > 0);
  return n > 0 ? sym.t : ilNil;
}

// The minimum of 1 on the rows that format is what lets format_args read a[0] unchecked; error
// allows 0 and handles it itself. The row with a null name ends the table, so new rows go above
// it.
const ilBuiltinRow kMessageRows[] = {
    {"info", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_info, 0},
    {"warn", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_warn, 0},
    {"getWarn", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_warn, 0},
    {"_ilFlushWarn", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_flush_warn, 0},
    {"debug", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_debug, 0},
    {"error", 1, nullptr, IL_LAMBDA_VEC, 0, ilUnlimited, "Sg", (void*)bi_error, 0},
    {"progError", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_prog_error, 0},
    {"fatal", 1, nullptr, IL_LAMBDA_VEC, 1, ilUnlimited, "tg", (void*)bi_fatal, 0},
    {"setPrintDebug", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "g", (void*)bi_set_print_debug, 0},
    {"setPrintStack", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "g", (void*)bi_set_print_stack, 0},
    {"setPrintFile", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "g", (void*)bi_set_print_file, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_message_builtins() { ilAddFuncArray(kMessageRows); }
}  // namespace il
