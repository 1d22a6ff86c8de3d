// The loader: program files and text evaluated line by line, in the syntax
// their extension selects, found along the load path; include, the string
// reads and the completeness check of typed input.
#include "lang/lib/loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/messages.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/core/reader.h"
#include "lang/lib/compress.h"
#include "lang/lib/loadpos.h"
#include "lang/lib/ports.h"
#include "lang/lib/system.h"
#include "lang/lib/tcov.h"

using namespace il;

namespace {

// The privileged load's fixed access code.
const char* const kAccessCode = "KestRoveLds";

ilValue pending_password = ilNil;

// An enciphered program file is read through the decipher from its header
// on, and its password must match the pending one (on its first 15
// characters).  The pending password is used up by the check.
bool check_password(const char* caller, ilValue port, const char* name) {
  ilValue pending = pending_password;
  pending_password = ilNil;
  ilPortCell* p = ilPortOf(port);
  // Only the first byte of a file can be the marker: later reads of the
  // first line start further on.
  if (p->direction != IL_PORT_IN || p->kind == IL_PORT_BUFFERED || p->string_source || !p->stream || p->line != 1 ||
      std::ftell(p->stream) != 0)
    return p->direction == IL_PORT_IN_ENCIPHERED;
  int c = std::fgetc(p->stream);
  if (c != ilEncipheredMarker) {
    if (c != EOF) std::ungetc(c, p->stream);
    return false;
  }
  unsigned char record[ilEncryptRecordSize] = {0};
  if (!ilReadEncryptHeader(port, record)) {
    ilClosePortQuietly(port);
    ilErrorWithValue(caller, "can't read the header of enciphered file", ilMakeString(name));
  }
  std::string stored(reinterpret_cast<const char*>(record + 1), strnlen(reinterpret_cast<const char*>(record + 1), 15));
  if (!stored.empty()) {
    bool given = is_string(pending);
    if (!given || std::string(ilGetString(pending)).substr(0, 15) != stored) {
      ilClosePortQuietly(port);
      ilErrorWithValue(caller, given ? "wrong password for reading file" : "password required for reading file",
                       ilMakeString(name));
    }
  }
  return true;
}
std::string current_load_name;

ilValue var(const char* name) { return symbol_cell(ilIntern(name))->value; }
void close_port(void* port) { ilClosePortQuietly(reinterpret_cast<ilValue>(port)); }

bool callable(ilValue s) {
  ilValue f = symbol_cell(s)->function;
  return f != ilNil && (ilIsFunction(f) || ilIsListWord(f));
}

// One line of a loaded file, by the loader's rules for bare symbols.
void eval_loaded_line(ilValue line, int mode) {
  if (line == ilNil || line == sym.t) return;
  if (!ilIsListWord(line)) {
    iliEvalInSyntax(line, mode, ilNil);
    return;
  }
  ilValue first = car_of(line);
  if (cdr_of(line) != ilNil) {
    if (is_symbol(first))
      iliEvalInSyntax(line, mode, ilNil);
    else
      iliEvalTopForms(line, mode, ilNil);
    return;
  }
  if (is_symbol(first) && pname(first)[0] != '?') {
    if (mode & 1) {
      iliEvalInSyntax(callable(first) ? ilCons(first, ilNil) : first, mode, ilNil);
    } else if (symbol_cell(first)->value == sym.unbound) {
      if (!callable(first)) ilErrorWithValue("load/loadstring", "undefined variable", first);
      iliEvalInSyntax(ilCons(first, ilNil), mode, ilNil);
    }
    return;
  }
  iliEvalInSyntax(first, mode, ilNil);
}

}  // namespace

ilValue iliLoadPort(ilValue port, int mode, bool ignore_errors, const char* name) {
  if (port == ilNil) ilErrorWithValue("load", "can't access file", ilMakeString(name));
  ilCheckInputPort("load", port);
  // The program text of an enciphered file is never echoed.
  bool enciphered = check_password("load", port, name);
  if (enciphered) iliTlBind(ilIntern("_echo"), ilNil);
  long errors = ilErrorCount();
  ilValue saved_list = var("piportlist");
  ilValue saved_port = var("piport");
  std::string saved_name = current_load_name;
  current_load_name = name;
  ilValue piport = ilIntern("piport");
  ilValue piportlist = ilIntern("piportlist");
  symbol_cell(piportlist)->value = ilCons(saved_port, saved_list);
  symbol_cell(piport)->value = port;
  // Under test coverage the tool decides whether this file's functions get
  // line counters; the switch goes back as it was when the load ends.
  ilValue saved_coverage = ilStatus("tCovMode");
  if (iliTCovBeginFile(name)) iliSetStatus("tCovMode", ilSymT());
  iliNoteLoadStart(port);
  bool failed = false;
  // Files this one includes are read to their end inside the load: the
  // load ends when the reader has popped this port off the input stack.
  while (symbol_cell(piportlist)->value != saved_list) {
    ilValue trapped;
    bool ok = ilErrSet(
        [&] {
          iliNoteFormPosition(symbol_cell(piport)->value);
          eval_loaded_line(iliRead(ilNil, mode, IL_READ_LINE), mode);
          return ilNil;
        },
        true, &trapped);
    if (!ok) {
      iliResetLexer();
      if (!ignore_errors) {
        failed = true;
        break;
      }
    }
  }
  current_load_name = saved_name;
  if (enciphered) iliTlUnbindSymbols(1);
  iliNoteLoadEnd();
  iliSetStatus("tCovMode", saved_coverage);
  if (failed) {
    // The abandoned file and every file it was including are closed.
    for (ilValue l = symbol_cell(piportlist)->value; l != saved_list && ilIsListWord(l); l = cdr_of(l)) {
      ilValue p = symbol_cell(piport)->value;
      if (ilIsCellOf(p, IL_PORT)) ilClosePortQuietly(p);
      symbol_cell(piport)->value = car_of(l);
    }
    symbol_cell(piportlist)->value = saved_list;
    symbol_cell(piport)->value = saved_port;
    ilErrorWithValue("load", "error while loading file", ilMakeString(name));
  }
  (void)errors;
  iliTCovEndFile(name);
  return sym.t;
}

bool iliCheckPassword(const char* caller, ilValue port, const char* name) {
  return check_password(caller, port, name);
}

ilValue ilIncludePort(ilValue port) {
  if (!ilIsCellOf(port, IL_PORT)) ilError("ilIncludePort", "Argument must be a port.");
  if (ilPortOf(port)->open_state == IL_PORT_CLOSED)
    ilErrorWithValue("ilIncludePort", "Argument is a closed port\n", port);
  // An included enciphered file is read through the decipher, and one with
  // a password is refused as load refuses it without one.
  ilPortCell* p = ilPortOf(port);
  if (p->direction == IL_PORT_IN) iliCheckPassword("include", port, p->name ? p->name : "");
  ilValue piportlist = ilIntern("piportlist");
  symbol_cell(piportlist)->value = ilCons(var("piport"), symbol_cell(piportlist)->value);
  symbol_cell(ilIntern("piport"))->value = port;
  return sym.t;
}

namespace {

bool blank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

}  // namespace

const char* iliCurrentLoadName() { return current_load_name.empty() ? nullptr : current_load_name.c_str(); }

int iliSyntaxModeOf(ilValue s) {
  if (s == ilIntern("ils")) return 1;
  if (s == ilIntern("scm")) return 3;
  return 0;
}

int iliFileSyntaxMode(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strlen(dot) != 4) return 0;
  if (std::strcmp(dot, ".ils") == 0) return 1;
  if (std::strcmp(dot, ".scm") == 0) return 3;
  return 0;
}

std::string iliFindOnLoadPath(const char* name) {
  char full[1025] = {0};
  FILE* f = ilOpenFile(name, "rb", full);
  if (!f) return "";
  std::fclose(f);
  return full[0] ? full : name;
}

ilValue ilLoad(const char* name, bool ignore_errors) {
  if (!*name || blank(name)) ilErrorWithValue("load", "bad file name", ilMakeString(name));
  int mode = iliFileSyntaxMode(name);
  ilValue port = ilOpenInfile(name);
  return iliLoadPort(port, mode, ignore_errors, name);
}

ilValue ilInclude(const char* name) {
  ilValue port = ilOpenInfile(name);
  if (port == ilNil) ilErrorWithValue("include", "can't access file", ilMakeString(name));
  return ilIncludePort(port);
}

ilValue iliLoadString(const char* text, int mode) {
  ilValue port = ilMakeStringInPort(text, true);
  if (port == ilNil) ilError("loadstring", "can't read string");
  return iliLoadPort(port, mode, false, "*loadstring*");
}

namespace {

// Reads from a string port on the text with syntax errors closing the port.
ilValue read_string_port(const char* text, int mode, int line_mode, const char* op) {
  ilValue port = ilMakeStringInPort(text, true);
  if (port == ilNil) ilError(op, "can't read string");
  // The port is closed however the read ends.
  int depth = iliTlPushCleanup(close_port, reinterpret_cast<void*>(port));
  iliTlBind(ilIntern("_closePortOnError"), sym.t);
  ilValue result = iliRead(port, mode, line_mode);
  iliTlUnwindTo(depth);
  return result;
}
}  // namespace

ilValue iliLineReadString(const char* text, int mode, bool) {
  return read_string_port(text, mode, IL_READ_LINE, "linereadstring");
}

ilValue iliReadString(const char* text, int mode) {
  ilValue v = read_string_port(text, mode, IL_READ_ONE, "readstring");
  iliResetLexer();
  return v;
}

ilValue iliEvalStringForms(const char* text, int mode, bool string_port) {
  long errors = ilErrorCount();
  ilValue line = iliLineReadString(text, mode, string_port);
  if (ilErrorCount() != errors || !ilIsListWord(line)) return ilNil;
  return iliEvalTopForms(line, mode, ilNil);
}

ilValue iliStringToThunk(const char* text) {
  long errors = ilErrorCount();
  ilValue body = iliLineReadString(text, 0, true);
  if (ilErrorCount() != errors) return ilNil;
  if (!ilIsList(body)) body = ilCons(body, ilNil);
  if (body == sym.t) body = ilNil;
  return iliEvalInSyntax(ilCons(ilIntern("lambda"), ilCons(ilNil, body)), 0, ilNil);
}

ilValue ilStringToThunkMode(const char* text, int) { return iliStringToThunk(text); }

const char* ilCurrentInputFileName() {
  ilValue port = var("piport");
  return ilIsCellOf(port, IL_PORT) && ilPortOf(port)->name ? ilPortOf(port)->name : "";
}

ilValue ilSetEcho(bool on) {
  symbol_cell(ilIntern("_echo"))->value = on ? sym.t : ilNil;
  return sym.t;
}

bool iliCommandComplete(const char* text, bool line_mode) {
  ilValue port = ilMakeStringInPort(text, true);
  if (port == ilNil) return true;
  int depth = iliTlPushCleanup(close_port, reinterpret_cast<void*>(port));
  iliTlBind(ilIntern("_insideilparser"), sym.t);
  iliSetCompletenessCheck(1);
  ilValue result;
  bool read = ilErrSet([&] { return iliRead(port, 0, line_mode ? IL_READ_LINE : IL_READ_ONE); }, false, &result);
  int state = iliCompletenessState();
  iliSetCompletenessCheck(0);
  iliTlUnwindTo(depth);
  return read ? (state & 4) == 0 : state >= 8;
}

// ---- built-ins ------------------------------------------------------------------------

namespace {

ilValue load_builtin(int n, ilValue* a, bool ignore_errors) {
  pending_password = n > 1 ? a[1] : ilNil;
  std::string name = ilGetString(a[0]);
  return ilLoad(name.c_str(), ignore_errors);
}
ilValue bi_load(int n, ilValue* a) { return load_builtin(n, a, false); }
ilValue bi_loadi(int n, ilValue* a) { return load_builtin(n, a, true); }
ilValue bi_lds(int n, ilValue* a) {
  if (n < 2 || !is_string(a[1]) || std::strcmp(ilGetString(a[1]), kAccessCode) != 0) return ilNil;
  std::string name = ilGetString(a[0]);
  return ilLoad(name.c_str(), true);
}
ilValue bi_include(int, ilValue* a) { return ilInclude(ilGetString(a[0])); }
ilValue bi_include_port(int, ilValue* a) { return ilIncludePort(a[0]); }
ilValue read_port(int n, ilValue* a, int line_mode, const char* op) {
  ilValue port = n > 0 ? a[0] : var("piport");
  ilCheckInputPort(op, port);
  int mode = n > 1 ? iliSyntaxModeOf(a[1]) : iliTopLevelSyntaxMode();
  return iliRead(n > 0 ? port : ilNil, mode, line_mode);
}
ilValue bi_read(int n, ilValue* a) { return read_port(n, a, IL_READ_ONE, "read"); }
ilValue bi_lineread(int n, ilValue* a) { return read_port(n, a, IL_READ_LINE, "lineread"); }
ilValue bi_loadstring(int n, ilValue* a) {
  std::string text = ilGetString(a[0]);
  return iliLoadString(text.c_str(), n > 1 ? iliSyntaxModeOf(a[1]) : 0);
}
ilValue bi_evalstring(int n, ilValue* a) {
  std::string text = ilGetString(a[0]);
  return iliEvalStringForms(text.c_str(), n > 1 ? iliSyntaxModeOf(a[1]) : 0, true);
}
ilValue bi_string_to_thunk(int, ilValue* a) {
  std::string text = ilGetString(a[0]);
  return iliStringToThunk(text.c_str());
}
ilValue bi_readstring(int n, ilValue* a) {
  std::string text = ilGetString(a[0]);
  return iliReadString(text.c_str(), n > 1 ? iliSyntaxModeOf(a[1]) : 0);
}
ilValue bi_linereadstring(int n, ilValue* a) {
  std::string text = ilGetString(a[0]);
  return iliLineReadString(text.c_str(), n > 1 ? iliSyntaxModeOf(a[1]) : 0, true);
}
ilValue bi_scm_read(int, ilValue*) { ilError("_ilScmRead", "standard Scheme syntax is not supported yet"); }
ilValue bi_command_complete(int, ilValue* a) {
  return iliCommandComplete(ilGetString(a[0]), a[1] != ilNil) ? sym.t : ilNil;
}
ilValue bi_echo(ilValue args) {
  if (args == ilNil) return ilSetEcho(true);
  ilValue v = ilCar(args);
  std::string s = is_symbol(v) || is_string(v) ? ilGetString(v) : "";
  if (s == "on") return ilSetEcho(true);
  if (s == "off") return ilSetEcho(false);
  ilErrorWithValue("echo", "unknown command", v);
}

const ilBuiltinRow kLoaderRows[] = {
    {"load", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "t", (void*)bi_load, 0},
    {"loadi", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "t", (void*)bi_loadi, 0},
    {"lds", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "t", (void*)bi_lds, 0},
    {"include", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_include, 0},
    {"includePort", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "p", (void*)bi_include_port, 0},
    {"read", 1, nullptr, IL_LAMBDA_VEC, 0, 2, "ps", (void*)bi_read, 0},
    {"lineread", 1, nullptr, IL_LAMBDA_VEC, 0, 2, "ps", (void*)bi_lineread, 0},
    {"loadstring", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_loadstring, 0},
    {"evalstring", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_evalstring, 0},
    {"stringToThunk", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_string_to_thunk, 0},
    {"stringToFunction", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_string_to_thunk, 0},
    {"readstring", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_readstring, 0},
    {"linereadstring", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "ts", (void*)bi_linereadstring, 0},
    {"_ilScmRead", 1, nullptr, IL_LAMBDA_VEC, 0, 2, "pg", (void*)bi_scm_read, 0},
    {"_ilCommandComplete", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "tg", (void*)bi_command_complete, 0},
    {"echo", 1, nullptr, IL_NLAMBDA, 0, 1, "S", (void*)bi_echo, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_loader_builtins() {
  ilAddFuncArray(kLoaderRows);
  IL_PROTECT(pending_password);
}
}  // namespace il
