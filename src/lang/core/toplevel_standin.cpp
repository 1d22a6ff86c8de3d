// Stand-in until the evaluator, the reader, the printer and the ports are
// merged: a plain-notation reader of program text (lists, quotes, strings,
// numbers, symbols and the call notation f(a b)) and an evaluator of
// built-in calls, so that the top level and the loader run on their own.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/messages.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/core/toplevel_source.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

using namespace il;

namespace il {

namespace {

std::vector<TextSource*> sources;
TextSource stdin_source;
bool stdin_loaded = false;

void skip_blanks(TextSource& s, bool stop_at_newline) {
  for (;;) {
    if (s.pos >= s.text.size()) return;
    char c = s.text[s.pos];
    if (c == ';') {
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
      continue;
    }
    if (c == '\n') {
      if (stop_at_newline) return;
      ++s.line;
      ++s.pos;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++s.pos;
      continue;
    }
    return;
  }
}

[[noreturn]] void syntax_error() {
  iliSetErrorOrigin(1);
  ilError("lineread/read", "syntax error encountered in input");
}

ilValue read_expr(TextSource& s);

ilValue read_list(TextSource& s, char close) {
  ilValue head = ilNil, tail = ilNil;
  for (;;) {
    skip_blanks(s, false);
    if (s.pos >= s.text.size()) syntax_error();
    if (s.text[s.pos] == close) {
      ++s.pos;
      return head;
    }
    ilValue cell = ilCons(read_expr(s), ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      head = cell;
    tail = cell;
  }
}

bool atom_char(char c) {
  return c && !std::isspace(static_cast<unsigned char>(c)) && !std::strchr("()'\";", c);
}

ilValue read_expr(TextSource& s) {
  skip_blanks(s, false);
  if (s.pos >= s.text.size()) syntax_error();
  char c = s.text[s.pos];
  if (c == '(') {
    ++s.pos;
    return read_list(s, ')');
  }
  if (c == ')') {
    ++s.pos;
    syntax_error();
  }
  if (c == '\'') {
    ++s.pos;
    return ilList2(ilIntern("quote"), read_expr(s));
  }
  if (c == '"') {
    std::string out;
    for (++s.pos; s.pos < s.text.size() && s.text[s.pos] != '"'; ++s.pos) {
      char d = s.text[s.pos];
      if (d == '\\' && s.pos + 1 < s.text.size()) {
        d = s.text[++s.pos];
        if (d == 'n') d = '\n';
        if (d == 't') d = '\t';
      }
      if (d == '\n') ++s.line;
      out += d;
    }
    if (s.pos >= s.text.size()) syntax_error();
    ++s.pos;
    return ilMakeString(out.c_str());
  }
  std::string tok;
  while (s.pos < s.text.size() && atom_char(s.text[s.pos])) tok += s.text[s.pos++];
  char* end = nullptr;
  long long n = std::strtoll(tok.c_str(), &end, 10);
  if (*end == 0 && (std::isdigit(static_cast<unsigned char>(tok[0])) || tok.size() > 1))
    return ilMakeInt(n);
  double d = std::strtod(tok.c_str(), &end);
  if (*end == 0 && tok.find_first_of("0123456789") != std::string::npos) return ilMakeFloat(d);
  ilValue v = tok == "nil" ? ilNil : ilIntern(tok.c_str());
  if (s.pos < s.text.size() && s.text[s.pos] == '(') {
    ++s.pos;
    return ilCons(v, read_list(s, ')'));
  }
  return v;
}

}  // namespace

ilValue read_text_line(TextSource& s) {
  skip_blanks(s, true);
  if (s.pos >= s.text.size()) return ilNil;
  if (s.text[s.pos] == '\n') {
    ++s.pos;
    ++s.line;
    return sym.t;
  }
  ilValue head = ilNil, tail = ilNil;
  for (;;) {
    skip_blanks(s, true);
    if (s.pos >= s.text.size()) return head;
    if (s.text[s.pos] == '\n') {
      ++s.pos;
      ++s.line;
      return head;
    }
    ilValue cell = ilCons(read_expr(s), ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      head = cell;
    tail = cell;
  }
}

ilValue read_text_expr(TextSource& s) {
  skip_blanks(s, false);
  if (s.pos >= s.text.size()) return ilNil;
  return read_expr(s);
}

void push_source(TextSource* s) { sources.push_back(s); }
void pop_source() {
  if (!sources.empty()) sources.pop_back();
}
TextSource* current_source() { return sources.empty() ? nullptr : sources.back(); }

}  // namespace il

// ---- reader services ------------------------------------------------------------------

void iliResetReaderCounters() {}
void iliDropOpenString() {}
bool iliReadingStandardInput() { return sources.empty(); }
bool iliTopLevelLeaving(ilValue*) { return false; }

ilValue iliReadLine(int) {
  TextSource* s = current_source();
  if (!s) {
    if (!stdin_loaded) {
      stdin_loaded = true;
      stdin_source.name = "stdin";
      std::ostringstream all;
      int c;
      while ((c = std::getchar()) != EOF) all << char(c);
      stdin_source.text = all.str();
    }
    s = &stdin_source;
    if (s->pos >= s->text.size()) ilExit(0, false);
  }
  return read_text_line(*s);
}

// ---- evaluation ------------------------------------------------------------------------

namespace {

ilValue call_builtin_form(ilValue head, ilValue fn, ilValue form) {
  BinaryCell* c = binary_cell(fn);
  int cls = c->class_byte & 0x0F;
  if (cls == IL_MACRO) return iliEvalIn(reinterpret_cast<ilLambdaFn>(c->fn)(form), 0, ilNil);
  if (cls == IL_NLAMBDA) return ilCallBuiltinList(head, cdr_of(form));
  ilValue args = ilNil, tail = ilNil;
  for (ilValue l = cdr_of(form); ilIsListWord(l); l = cdr_of(l)) {
    ilValue cell = ilCons(iliEvalIn(car_of(l), 0, ilNil), ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      args = cell;
    tail = cell;
  }
  return ilCallBuiltinList(head, args);
}

}  // namespace

ilValue iliEvalIn(ilValue form, int, ilValue) {
  if (form == ilNil || (!ilIsListWord(form) && !is_symbol(form))) return form;
  if (is_symbol(form)) {
    if (pname(form)[0] == '?') return form;
    ilValue v = symbol_cell(form)->value;
    if (v == sym.unbound) ilErrorWithValue("eval", "unbound variable", form);
    return v;
  }
  ilValue head = car_of(form);
  if (head == ilIntern("quote")) return ilCar(cdr_of(form));
  if (head == ilIntern("setq")) {
    ilValue v = iliEvalIn(ilCar(ilCdr(cdr_of(form))), 0, ilNil);
    symbol_cell(ilCar(cdr_of(form)))->value = v;
    return v;
  }
  if (head == ilIntern("progn")) {
    ilValue r = ilNil;
    for (ilValue l = cdr_of(form); ilIsListWord(l); l = cdr_of(l)) r = iliEvalIn(car_of(l), 0, ilNil);
    return r;
  }
  if (head == ilIntern("errset")) {
    ilValue print = ilCar(ilCdr(cdr_of(form)));
    return ilErrSetPrint(ilCar(cdr_of(form)), print != ilNil);
  }
  ilValue fn = is_symbol(head) ? symbol_cell(head)->function : ilNil;
  if (!ilIsCellOf(fn, IL_BINARY)) ilErrorWithValue("eval", "undefined function", head);
  return call_builtin_form(head, fn, form);
}

ilValue iliApplyFunction(ilValue fn, ilValue args) {
  ilValue f = is_symbol(fn) ? symbol_cell(fn)->function : fn;
  if (!ilIsCellOf(f, IL_BINARY)) ilErrorWithValue("apply", "undefined function", fn);
  return ilCallBuiltinList(fn, args);
}

std::string iliPrintValue(ilValue v) { return ilPrintString(v); }
void iliDrainOutput() {
  ilDrainPort(ilPortVariable("poport"));
  ilDrainPort(ilPortVariable("woport"));
}
bool iliDebugMode() { return false; }
int iliDebuggerDepth() { return 1; }
ilValue iliSchemeTopLevelEnv() { return ilNil; }
