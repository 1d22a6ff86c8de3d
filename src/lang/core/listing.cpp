// The instruction listing, the scanners that find forms in a code vector,
// debug names of function objects, test-coverage counters and the
// inspection built-ins of code vectors.
#include "lang/core/listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/compiler.h"
#include "lang/core/native_call.h"

using namespace il;

namespace {

int64_t comp_flags = 0;
int64_t trace_flags = 0;

FunObjCell* fun_cell(ilValue v) { return reinterpret_cast<FunObjCell*>(v); }
int kind_of(ilValue f) { return fun_cell(f)->kind_shape & kFunKindMask; }

const char* const kKindNames[8] = {"Closure", "KLambda", "SLambda", "TLambda",
                                   "GLambda", "CLambda", "Macro",   "NLambda"};

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n >= int(sizeof buf)) {
    std::string big(size_t(n) + 1, '\0');
    va_start(ap, format);
    std::vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    big.resize(size_t(n));
    out += big;
  } else if (n > 0) {
    out.append(buf, size_t(n));
  }
}

bool is_word(ilValue code_word) { return ilVIsInstruction(code_word); }

std::string primitive_name(int index) {
  ilValue cell = ilPrimopCell(index);
  if (!cell) return std::to_string(index);
  ilValue owner = ilBinaryOwner(cell);
  return is_symbol(owner) ? pname(owner) : std::to_string(index);
}

void list_line_start(ilValue f, int index, std::string& out, bool by_address) {
  if (by_address)
    appendf(out, "0x%8lx: ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&fun_cell(f)->code[index])));
  else
    appendf(out, "%6d: ", index);
}

void list_literal(ilValue f, int index, std::string& out, bool by_address) {
  list_line_start(f, index, out, by_address);
  appendf(out, "%-25s%s\n", "Literal", ilPrintToString(fun_cell(f)->code[index]).c_str());
}

bool bad_funobj(ilValue v) { return !ilIsCellOf(v, IL_FUNOBJ); }

}  // namespace

// ---- listing -----------------------------------------------------------------

namespace {

// One word after its line's start: an instruction with its operands, or a
// literal.  False after a word that ends the instructions.
bool list_word_body(ilValue word, std::string& out) {
  if (!is_word(word)) {
    appendf(out, "%-25s%s\n", "Literal", ilPrintToString(word).c_str());
    return true;
  }
  ilVWord w = ilVWord(word);
  int op = ilVOpcode(w), cls = ilVOpClass(op), b = ilVByte(w), operand = ilVOperand(w);
  if (op >= V_PushFirst)
    appendf(out, "Push&%-20s", ilVOpName(ilVBaseOpcode(op)).c_str());
  else
    appendf(out, "%-25s", ilVOpName(op).c_str());
  if (ilVBaseOpcode(op) == V_InlineFixnum) {
    appendf(out, "%lld\n", static_cast<long long>(ilVInlineFixnumValue(w)));
  } else {
    switch (cls) {
      case 15: case 17: case 18: case 23: case 24: {
        const char* name = iliSyntaxName(b);
        appendf(out, "%-10s  %-10d\n", name ? name : "", operand);
        break;
      }
      case 16:
        appendf(out, "%-10s  %-10d\n", primitive_name(b & 0x3F).c_str(), operand);
        break;
      case 28:
        appendf(out, "%-10d\n", int(w >> 8));
        break;
      case 27:
        appendf(out, "%-10d  %-10d\n", int((w >> 8) & 7), int(w >> 11));
        break;
      default:
        appendf(out, "%-10d  %-10d\n", b, operand);
    }
  }
  return cls != 21 && cls != 27;
}

}  // namespace

bool iliVcodeListWord(ilValue f, int index, std::string& out, bool by_address) {
  list_line_start(f, index, out, by_address);
  return list_word_body(fun_cell(f)->code[index], out);
}

bool iliVcodeListValue(ilValue word, int index, std::string& out) {
  appendf(out, "%6d: ", index);
  return list_word_body(word, out);
}

void iliVcodeListLiterals(ilValue f, int first, int last, std::string& out) {
  for (int i = first; i <= last; ++i) list_literal(f, i, out, false);
}

void iliVcodeListRange(ilValue f, int first, int last, std::string& out) {
  int i = first;
  for (; i <= last; ++i)
    if (!iliVcodeListWord(f, i, out)) {
      ++i;
      break;
    }
  iliVcodeListLiterals(f, i, last, out);
}

std::string iliVcodeDump(ilValue fn) {
  std::string out;
  ilValue f = fn;
  if (kind_of(fn) == kClosureKind) {
    ilValue env = reinterpret_cast<ilValue>(fun_cell(fn)->entry);
    f = iliFunCodeObject(fn);
    if (ilIsCellOf(env, IL_ENVOBJ)) {
      auto* e = reinterpret_cast<SlotsCell*>(env);
      appendf(out, "Closure env (size = %d, parent SLambda=0x%lx):\n\n", int(e->count),
              static_cast<unsigned long>(e->owner));
      for (int i = 0; i < int(e->count); ++i)
        appendf(out, "%6d: %-25s%s\n", i, "Literal", ilPrintToString(e->slots[i]).c_str());
      out += "\n";
    }
  }
  ilValue name = iliGetDebugName(fn);
  auto* c = fun_cell(f);
  appendf(out, "Code vector for function '%s' (%s[0x%x/0x%x], nreq=%d, nopt=%d):\n\n",
          name == sym.unknown ? "(anonymous)" : pname(name), kKindNames[kind_of(f)],
          unsigned(c->kind_shape), unsigned(c->flags), int(c->required), int(c->optional));
  int entry = iliFunEntryIndex(f);
  iliVcodeListLiterals(f, 0, entry - 1, out);
  iliVcodeListRange(f, entry, int(c->length) - 1, out);
  return out;
}

// ---- code positions ------------------------------------------------------------

ilValue iliFunCodeObject(ilValue fn) {
  if (ilIsCellOf(fn, IL_FUNOBJ) && kind_of(fn) == kClosureKind)
    return reinterpret_cast<ilValue>(fun_cell(fn)->code);
  return fn;
}

int iliFunEntryIndex(ilValue f) {
  auto* c = fun_cell(f);
  if (!c->code || c->length == 0) return 0;
  if (c->entry && c->entry > c->code && c->entry < c->code + c->length) return int(c->entry - c->code);
  // A vector made without its entry set: the first CodeBegin word after the
  // parameter names.
  for (int i = 1; i < int(c->length); ++i)
    if (is_word(c->code[i]) && ilVOpcode(ilVWord(c->code[i])) == V_CodeBegin &&
        ilVWord(c->code[i]) != ilVOptionalMarker)
      return i;
  return 0;
}

namespace {

int plain(ilValue f, int pos) {
  ilValue word = fun_cell(f)->code[pos];
  return is_word(word) ? ilVPlainLowByte(ilVWord(word)) : -1;
}

constexpr int kFormBegin = 0xBB, kEnterFun = 0xB9, kCodeBegin = 0x41, kCodeEnd = 0x43,
              kFunEnd = 0x45, kExitFun = 0x7F, kCall = 0xA1, kNCall = 0xA5, kEndDebug = 0x4F,
              kDebugFormEnd = 0x51, kTCov = 0xBF;

bool ends_level(int p) { return p == kEndDebug || p == kDebugFormEnd || p == kCall || p == kNCall; }
bool ends_function(int p) { return p == kCodeEnd || p == kFunEnd || p == kExitFun; }

int scan_forward(ilValue f, int pos, int level) {
  int n = ilFunObjLength(f);
  for (int i = pos + 1; i < n; ++i) {
    int p = plain(f, i);
    if (p == kFormBegin) {
      ++level;
    } else if (ends_level(p)) {
      if (--level == 0) return i;
    } else if (ends_function(p)) {
      return p == kExitFun && level == 1 ? i : -1;
    }
  }
  return -1;
}

}  // namespace

int FindMatchingFormEnd(ilValue f, int pos) {
  if (plain(f, pos) != kFormBegin)
    ilErrorWithValue("INTERNAL", "FindMatchingFormEnd starts at bad op", ilMakeInt(pos));
  return scan_forward(f, pos, 1);
}

int iliVcodeNextFormEnd(ilValue f, int pos, int levels) {
  // From a function entry the scan goes to the function's exit.
  return scan_forward(f, pos, plain(f, pos) == kEnterFun ? 1 : levels);
}

int FindMatchingFormBegin(ilValue f, int pos) {
  int p = plain(f, pos);
  if (!ends_level(p)) ilErrorWithValue("INTERNAL", "FindMatchingFormBegin starts at bad op", ilMakeInt(pos));
  int level = 1;
  for (int i = pos - 1; i >= 0; --i) {
    int q = plain(f, i);
    if (q == kCodeBegin || q == kEnterFun) return -1;
    if (ends_level(q)) {
      ++level;
    } else if (q == kFormBegin) {
      if (--level == 0) return i;
    }
  }
  return -1;
}

int FindFormLevel(ilValue f, int pos) {
  if (plain(f, pos) != kFormBegin) ilErrorWithValue("INTERNAL", "FindFormLevel starts at bad op", ilMakeInt(pos));
  int level = 0;
  for (int i = pos - 1; i >= 0; --i) {
    int q = plain(f, i);
    if (q == kCodeBegin || q == kEnterFun) break;
    if (q == kFormBegin) ++level;
    else if (ends_level(q)) --level;
  }
  if (level < 0) ilErrorWithValue("INTERNAL", "FindFormLevel got negative level", ilMakeInt(pos));
  return level;
}

namespace {

// What one code word does to the forms being built: how many it takes and
// how many it leaves.  The backward and forward scans read forms by the same
// rules, so that both agree on where a form begins and ends.
struct WordForms {
  int takes = 0, leaves = 1;
  bool stops = false;   // a word no form reaches across
  bool bad = false;     // a class no form is built of
};

WordForms word_forms(ilValue f, int i) {
  ilValue* code = fun_cell(f)->code;
  if (!is_word(code[i])) return {};  // an in-line literal is one form
  ilVWord w = ilVWord(code[i]);
  int op = ilVOpcode(w), b = ilVByte(w), operand = ilVOperand(w);
  WordForms r;
  switch (ilVOpClass(op)) {
    case 0: r.leaves = operand; break;
    case 7: case 8:
      r.takes = 1;
      // A loop's own assignment of its variable (carrying the loop's syntax
      // code) stands for two of the loop's subforms, the variable and the
      // value, as the decompiler reads it back.
      if (b >= 22 && b <= 26) {
        int base = ilVBaseOpcode(op);
        if (base != V_DefKGloFun && base != V_DefSGloVar && base != V_SetSLexVar && base != V_AssignOp && base != V_GetProp)
          r.takes = 0;
      }
      break;
    case 23: case 28: r.takes = 1; break;
    case 17: case 26: r.takes = b == 0 ? 1 : 0; break;
    case 9: case 10: r.takes = 2; break;
    case 11: case 16: case 18: case 24: r.takes = operand; break;
    case 13: r.takes = b; break;
    case 15: r.takes = operand + 1; break;
    case 22: r.takes = 2 * b; break;
    case 20: case 27: r.stops = true; break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 14: break;
    default: r.bad = true;
  }
  return r;
}

bool is_class(ilValue f, int i, int cls) {
  ilValue word = fun_cell(f)->code[i];
  return is_word(word) && ilVOpClass(ilVOpcode(ilVWord(word))) == cls;
}

}  // namespace

int iliVcodeBackScan(ilValue f, int pos, int count) {
  ilValue* code = fun_cell(f)->code;
  int i = pos;
  while (count > 0 && i > 0) {
    --i;
    WordForms r = word_forms(f, i);
    if (r.bad) ilErrorWithValue("iliVcodeBackScan", "Bad instr type", ilMakeInt(ilVOpcode(ilVWord(code[i]))));
    if (r.stops) return i + 1;
    count += r.takes - r.leaves;
  }
  return i;
}

void iliVcodeFindForm(ilValue f, int pos, int forms, int* first, int* last) {
  ilValue* code = fun_cell(f)->code;
  int n = ilFunObjLength(f);
  // Forms built from pos on, and those the words from pos on take from the
  // code before pos.
  int built = 0, earlier = 0;
  int i = pos;
  for (; i < n; ++i) {
    // The end of the instructions closes the form with what it has; the rest
    // lies before pos.
    if (is_class(f, i, 21)) {
      if (built < forms) earlier += forms - built;
      i = i > pos ? i - 1 : pos;
      break;
    }
    // Markers stand between forms: walking forward they take nothing.
    if (is_class(f, i, 23) || is_class(f, i, 28)) continue;
    WordForms r = word_forms(f, i);
    if (r.bad) ilErrorWithValue("iliVcodeFindForm", "Bad instr type", ilMakeInt(ilVOpcode(ilVWord(code[i]))));
    if (r.stops) {
      i = i > pos ? i - 1 : pos;
      break;
    }
    if (r.takes > built) {
      earlier += r.takes - built;
      built = 0;
    } else {
      built -= r.takes;
    }
    built += r.leaves;
    if (built >= forms) break;
  }
  *last = i < n ? i : n - 1;
  *first = earlier > 0 ? iliVcodeBackScan(f, pos, earlier) : pos;
}

int iliVcodeLineAt(ilValue f, int pos) {
  ilValue code_obj = iliFunCodeObject(f);
  if (!ilIsCellOf(code_obj, IL_FUNOBJ) || !fun_cell(code_obj)->code || pos < 0 || pos >= ilFunObjLength(code_obj))
    return 0;
  auto line_of = [&](int i) -> int {
    ilValue word = fun_cell(code_obj)->code[i];
    if (!is_word(word)) return -1;
    int base = ilVBaseOpcode(ilVOpcode(ilVWord(word)));
    if (base != V_DebugFormBegin && base != V_DebugEnterFun) return -1;
    return int(uint16_t(ilVOperand(ilVWord(word))));
  };
  if (int line = line_of(pos); line >= 0) return line;
  int first = 0, last = 0;
  iliVcodeFindForm(code_obj, pos, 1, &first, &last);
  if (int line = line_of(first); line >= 0) return line;
  if (first > 0)
    if (int line = line_of(first - 1); line >= 0) return line;
  return 0;
}

namespace {

// The nearest call frame at or below `from`; nullptr at the stack's bottom.
const iliFrame* call_frame_at(const iliFrame* from) {
  for (const iliFrame* f = from; f > iliES.ks_base; --f) {
    if (f->type == KS_BOTTOM) break;
    if (iliIsCallFrame(f->type)) return f;
  }
  return nullptr;
}

// The word index of a frame's saved position in its function's code; -1
// when the frame has no function object or its position lies outside it.
int frame_position(const iliFrame& f) {
  if (!f.b || !ilIsCellOf(ilValue(f.b), IL_FUNOBJ) || !f.a) return -1;
  ilValue code_obj = iliFunCodeObject(ilValue(f.b));
  if (!ilIsCellOf(code_obj, IL_FUNOBJ)) return -1;
  const FunObjCell* c = fun_cell(code_obj);
  const ilValue* pc = reinterpret_cast<const ilValue*>(f.a);
  if (!c->code || pc < c->code || pc >= c->code + c->length) return -1;
  return int(pc - c->code);
}

}  // namespace

int iliVcodeDecompLineNumber(const iliFrame* frame) {
  const iliFrame* f = call_frame_at(frame ? frame : iliES.ks_top);
  if (!f) {
    ilPrintErr("iliVcodeDecompLineNumber: Not a call frame\n");
    return 0;
  }
  int at = frame_position(*f);
  return at < 0 ? 0 : iliVcodeLineAt(ilValue(f->b), at);
}

ilValue iliVcodeDecompWords(const ilValue* words, int count, int first, int last) {
  // The words go into a function of their own behind an empty owner word,
  // so that literal offsets, which count from each word, stay as they were.
  std::vector<ilValue> copy(size_t(count) + 1, ilNil);
  for (int i = 0; i < count; ++i) copy[size_t(i) + 1] = words[i];
  ilValue scratch = ilMakeFunObj(FK_KLambda, 0);
  ilSetFunObjCode(scratch, int(copy.size()), copy.data());
  return iliVcodeDecomp(scratch, first + 1, last + 1, false);
}

ilValue iliVcodeFrameForm(const iliFrame& f) {
  int at = frame_position(f);
  if (at < 0) return 0;
  ilValue code_obj = iliFunCodeObject(ilValue(f.b));
  int first = 0, last = 0;
  iliVcodeFindForm(code_obj, at, 1, &first, &last);
  if (first < 0 || first > last) return 0;
  return iliVcodeDecomp(ilValue(f.b), first, last, false);
}

// ---- names ---------------------------------------------------------------------

ilValue iliGetDebugName(ilValue fn) {
  if (ilIsCellOf(fn, IL_BINARY)) {
    ilValue o = binary_cell(fn)->owner;
    return is_symbol(o) ? o : sym.unknown;
  }
  if (bad_funobj(fn)) return sym.unknown;
  auto* c = fun_cell(fn);
  if (kind_of(fn) == kClosureKind) return is_symbol(c->source) ? c->source : sym.unknown;
  if (!c->code || c->length == 0) return sym.unknown;
  ilValue owner = c->code[0];
  if (is_symbol(owner)) return owner;
  if (ilIsListWord(owner) && ilIsListWord(cdr_of(owner)) && cdr_of(cdr_of(owner)) == ilNil) {
    ilValue name = car_of(cdr_of(owner));
    return is_symbol(name) ? name : sym.unknown;
  }
  return sym.unknown;
}

ilValue iliSetDebugName(ilValue fn, ilValue name) {
  auto* c = fun_cell(fn);
  int kind = kind_of(fn);
  if (kind == kClosureKind) {
    if (is_symbol(c->source) && ilGetFunction(c->source) == fn) return c->source;
    c->source = name;
    return name;
  }
  if (kind == FK_GLambda || kind == FK_CLambda) return iliGetDebugName(fn);
  if (!c->code || c->length == 0) return sym.unknown;
  ilValue owner = c->code[0];
  if (owner == ilNil) {
    c->code[0] = name;
    return name;
  }
  if (ilIsCellOf(owner, IL_FUNOBJ)) {
    c->code[0] = ilList2(owner, name);
    return name;
  }
  ilValue existing = ilNil;
  if (is_symbol(owner))
    existing = owner;
  else if (ilIsListWord(owner) && ilIsListWord(cdr_of(owner)) && cdr_of(cdr_of(owner)) == ilNil)
    existing = car_of(cdr_of(owner));
  else
    ilErrorWithValue("INTERNAL", "invalid debug symbol form", owner);
  if (is_symbol(existing) && ilGetFunction(existing) == fn) return existing;
  if (is_symbol(owner))
    c->code[0] = name;
  else
    cons_cell(cdr_of(owner))->car = name;
  return name;
}

// ---- errors of the compiler ------------------------------------------------------

void iliSyntaxError(int code, const char* msg, ilValue obj) {
  const char* name = iliSyntaxName(code);
  ilErrorWithValue(name && *name ? name : "eval", msg, obj);
}

ilValue iliVcodeInternalError(const char* name, const char* msg, ilValue obj) {
  ilPrintErr("*IL INTERNAL ERROR* %s: %s - %s\n", name, msg, ilPrintToString(obj).c_str());
  return ilNil;
}

// ---- test coverage -------------------------------------------------------------

namespace {

bool is_counter(ilValue word) { return is_word(word) && ilVPlainLowByte(ilVWord(word)) == kTCov; }

ilValue tcov_last_fn = ilNil;
int tcov_last_pos = 0;

// Saturating sum of a counter word's count and a stored count.
ilValue with_count(ilValue word, int64_t count) {
  ilVWord w = ilVWord(word);
  int64_t n = ilVHitCount(w) + count;
  if (n > ilTCovMax) n = ilTCovMax;
  if (n < 0) n = 0;
  return ilValue((ilVWord(n) << 8) | (w & 0xFF));
}

bool names_agree(ilValue a, ilValue b) {
  if (a == b) return true;
  if (!is_symbol(a) || !is_symbol(b)) return false;
  std::string x = pname(a), y = pname(b);
  auto strip = [](std::string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] >= '0' && s[n - 1] <= '9') --n;
    bool had = n < s.size();
    s.resize(n);
    return had;
  };
  return strip(x) && strip(y) && x == y;
}

struct CounterWalk {
  ilValue fn;
  int pos;
};

bool fill_counts(ilValue list, ilValue old, CounterWalk& walk, int* total, int* unhit) {
  for (ilValue l = list, o = old; ilIsListWord(l); l = cdr_of(l)) {
    ilValue element = car_of(l);
    ilValue old_element = ilIsListWord(o) ? car_of(o) : ilNil;
    if (ilIsListWord(o)) o = cdr_of(o);
    if (ilIsListWord(element)) {
      if (!fill_counts(element, old_element, walk, total, unhit)) return false;
      continue;
    }
    auto* c = fun_cell(walk.fn);
    while (walk.pos < int(c->length) && !is_counter(c->code[walk.pos])) ++walk.pos;
    if (walk.pos >= int(c->length)) {
      ilPrintErr("iliTCovGetCounts: no more TCovHitCount instr in - %s\n", ilPrintToString(list).c_str());
      return false;
    }
    int64_t n = ilVHitCount(ilVWord(c->code[walk.pos++]));
    if (ilIsFixnum(old_element)) n += ilGetInt(old_element);
    if (n > ilTCovMax) n = ilTCovMax;
    cons_cell(l)->car = ilMakeInt(n);
    ++*total;
    if (n == 0) ++*unhit;
  }
  return true;
}

}  // namespace

bool iliVcodeHook(ilValue symbol, std::string* out, int* counters, int* hit) {
  *counters = *hit = 0;
  if (!out) {
    ilPrintErr("DREVO Test Coverage: iliVcodeHook - null port passed in.\n");
    return false;
  }
  ilValue fn = is_symbol(symbol) ? iliFunCodeObject(ilGetFunction(symbol)) : ilNil;
  if (bad_funobj(fn)) {
    ilPrintErr("DREVO Test Coverage: not a v-code function object %s\n", ilPrintToString(symbol).c_str());
    return false;
  }
  appendf(*out, "%s\n", ilPrintToString(symbol).c_str());
  auto* c = fun_cell(fn);
  for (int i = 0; i < int(c->length); ++i)
    if (is_counter(c->code[i])) {
      int64_t n = ilVHitCount(ilVWord(c->code[i]));
      appendf(*out, "%lld\n", static_cast<long long>(n));
      ++*counters;
      if (n) ++*hit;
    }
  return true;
}

int64_t iliTCovAddCount(ilValue fn, int64_t count, bool restart) {
  if (restart || fn != tcov_last_fn) tcov_last_pos = 0;
  tcov_last_fn = fn;
  auto* c = fun_cell(fn);
  for (int i = tcov_last_pos; i < int(c->length); ++i)
    if (is_counter(c->code[i])) {
      c->code[i] = with_count(c->code[i], count);
      tcov_last_pos = i + 1;
      return ilVHitCount(ilVWord(c->code[i]));
    }
  return -1;
}

ilValue iliTCovGetCounts(ilValue list, ilValue old, int* total, int* unhit) {
  *total = *unhit = 0;
  if (!ilIsListWord(list)) return list;
  ilValue fn = car_of(list);
  int kind = ilIsCellOf(fn, IL_FUNOBJ) ? kind_of(fn) : -1;
  if (!(kind >= FK_KLambda && kind <= FK_GLambda) && kind != FK_Macro && kind != FK_NLambda) {
    ilPrintErr("iliTCovGetCounts: bad fun object in given tcovFunc - %s\n", ilPrintToString(fn).c_str());
    return list;
  }
  ilValue name = iliGetDebugName(fn);
  if (ilIsListWord(old) && !names_agree(name, car_of(old))) {
    ilPrintErr("iliTCovGetCounts: function names mismatch (new = %s, old = %s)\n",
               ilPrintToString(name).c_str(), ilPrintToString(car_of(old)).c_str());
    return list;
  }
  cons_cell(list)->car = name;
  CounterWalk walk{fn, 0};
  fill_counts(cdr_of(list), ilIsListWord(old) ? cdr_of(old) : ilNil, walk, total, unhit);
  return list;
}

int64_t iliCompFlags() { return comp_flags; }
int64_t iliTraceFlags() { return trace_flags; }

// ---- built-ins -------------------------------------------------------------------

namespace {

ilValue function_of(ilValue v) {
  if (is_symbol(v)) v = ilGetFunction(v);
  return v;
}

ilValue bi_decomp(int, ilValue* a) {
  if (!ilOwnerCodeActive()) return ilNil;
  ilValue fn = function_of(a[0]);
  if (bad_funobj(fn)) ilErrorWithValue("vdecomp", "not a V-code function object", a[0]);
  return iliVcodeDecomp(fn, -1, -1, false);
}

ilValue bi_dump(int, ilValue* a) {
  if (!ilOwnerCodeActive()) return ilNil;
  ilValue fn = function_of(a[0]);
  if (bad_funobj(fn)) ilErrorWithValue("vdump", "not a v-code function object", a[0]);
  ilPrintOut("%s", iliVcodeDump(fn).c_str());
  return ilSymT();
}

ilValue bi_debug_name(int n, ilValue* a) {
  if (bad_funobj(a[0]) && !ilIsCellOf(a[0], IL_BINARY))
    ilErrorWithValue("_iliDebugName", "first argument must be a function object", a[0]);
  if (n < 2) return iliGetDebugName(a[0]);
  if (bad_funobj(a[0])) return iliGetDebugName(a[0]);
  ilValue before = iliGetDebugName(a[0]);
  if (before != sym.unknown && before != a[1] && ilGetFunction(before) == a[0]) {
    ilWarn("_iliDebugName", "can't change debug name for top-level definition - %s\n",
           ilPrintToString(a[0]).c_str());
    return before;
  }
  return iliSetDebugName(a[0], a[1]);
}

ilValue bi_fun_get_sym(int, ilValue* a) { return iliGetDebugName(a[0]); }

ilValue bi_vcode_ref(int, ilValue* a) {
  ilValue fn = iliFunCodeObject(a[0]);
  if (bad_funobj(fn) || !ilIsFixnum(a[1])) ilError("_ilFunVCodeRef", "wrong type of arguments");
  int64_t i = ilGetInt(a[1]);
  if (i < 0 || i >= ilFunObjLength(fn)) ilErrorWithValue("_ilFunVCodeRef", "index out of bound", a[1]);
  ilValue word = fun_cell(fn)->code[i];
  return is_word(word) ? ilMakeInt(int64_t(ilVWord(word))) : word;
}

ilValue bi_vcode_walk(int, ilValue* a) {
  ilValue fn = iliFunCodeObject(a[0]);
  if (bad_funobj(fn)) ilErrorWithValue("_ilFunVCodeWalk", "not a funobj", a[0]);
  int64_t start = ilGetInt(a[2]);
  int length = ilFunObjLength(fn);
  if (start < 0) start = iliFunEntryIndex(fn);
  if (start >= length) ilError("_ilFunVCodeWalk", "start index too large");
  for (int i = int(start); i < length; ++i) {
    ilValue word = fun_cell(fn)->code[i];
    ilValue args[4];
    args[0] = ilMakeInt(i);
    if (is_word(word)) {
      ilVWord w = ilVWord(word);
      int op = ilVOpcode(w);
      args[1] = ilMakeInt(op >= V_PushFirst ? -(ilVBaseOpcode(op) + 1) : op);
      args[2] = ilMakeInt(ilVByte(w));
      args[3] = ilMakeInt(ilVOperand(w));
    } else {
      args[1] = args[2] = ilMakeInt(0);
      args[3] = word;
    }
    if (ilFuncallArgs(a[1], 4, args) == ilNil) break;
  }
  return ilSymT();
}

ilValue bi_get_fns(int, ilValue* a) {
  ilValue fn = ilGetFunction(a[0]);
  // A deferred function is compiled first, so that its calls are in code;
  // a closure is examined through its function as it stands.
  iliEnsureNotLazyFun(fn);
  fn = iliFunCodeObject(fn);
  if (bad_funobj(fn) || kind_of(fn) == FK_GLambda || kind_of(fn) == FK_CLambda) return ilNil;
  auto* c = fun_cell(fn);
  ilValue found = ilNil;
  for (int i = iliFunEntryIndex(fn); i < int(c->length); ++i) {
    if (!is_word(c->code[i])) continue;
    ilVWord w = ilVWord(c->code[i]);
    int op = ilVBaseOpcode(ilVOpcode(w));
    if (op == V_FunEnd || op == V_DebugExitFun) break;
    ilValue name = ilNil;
    if (op == V_RefKGloFun || op == V_RefSGloFun) {
      int at = i + ilVOperand(w);
      if (at >= 0 && at < int(c->length)) name = c->code[at];
    } else if (op == V_PCall || op == V_TailPCall) {
      ilValue cell = ilPrimopCell(ilVByte(w) & 0x3F);
      if (cell) name = ilBinaryOwner(cell);
    }
    if (is_symbol(name) && !ilMemq(name, found)) found = ilCons(name, found);
  }
  return found;
}

ilValue flags_builtin(int64_t& flags, int n, ilValue* a) {
  ilValue before = ilMakeInt(flags);
  if (n > 0) flags = ilGetInt(a[0]);
  return before;
}
ilValue bi_trace_flags(int n, ilValue* a) { return flags_builtin(trace_flags, n, a); }
ilValue bi_comp_flags(int n, ilValue* a) { return flags_builtin(comp_flags, n, a); }

ilValue bi_set_error_compat(int n, ilValue* a) {
  bool off = n > 0 && a[0] == ilNil;
  comp_flags |= 0x10;
  if (off) comp_flags |= 0x40; else comp_flags &= ~int64_t(0x40);
  ilSetErrorCompat(!off);
  return ilSymT();
}

ilValue bi_tcov_get_counts(int, ilValue* a) {
  if (!ilIsListWord(a[0])) {
    ilPrintErr("_ilTCovGetCounts: bad tcovFunc argument\n");
    return ilNil;
  }
  int total = 0, unhit = 0;
  iliTCovGetCounts(a[0], a[1], &total, &unhit);
  return ilList2(ilMakeInt(total), ilMakeInt(unhit));
}

// The guard that the decompiling tools pass to _ilCustomDecomp.
constexpr int64_t kCustomDecompGuard = 0x2BADC0DE;

struct CustomCall {
  ilValue data;
  ilValue fn;
};

ilValue call_custom(void* data, int index, int opcode, ilVWord word, ilValue form) {
  auto* c = static_cast<CustomCall*>(data);
  ilValue args[5] = {c->data, ilMakeInt(index), ilMakeInt(opcode), ilMakeInt(int64_t(word)), form};
  return ilFuncallArgs(c->fn, 5, args);
}

ilValue bi_custom_decomp(int, ilValue* a) {
  if (!ilIsFixnum(a[2]) || ilGetInt(a[2]) != kCustomDecompGuard) return ilNil;
  ilValue fn = function_of(a[0]);
  if (bad_funobj(fn)) ilErrorWithValue("vdecomp", "not a V-code function object", a[0]);
  CustomCall call{a[0], a[1]};
  ilDecompCustom custom;
  custom.fn = call_custom;
  custom.data = &call;
  return iliVcodeDecomp(fn, -1, -1, false, &custom);
}

// The parameter names of a function object in order, with the kind of each
// (0 required, 1 optional or key, 2 rest).
struct Param {
  ilValue name;
  int kind;
};
std::vector<Param> params_of(ilValue fn) {
  std::vector<Param> out;
  ilValue f = iliFunCodeObject(fn);
  auto* c = fun_cell(f);
  int kind = kind_of(f);
  if (kind == FK_Macro || kind == FK_NLambda) {
    if (c->length > 1) out.push_back({c->code[1], 0});
    return out;
  }
  int k = 1;
  for (int i = 0; i < c->required; ++i) out.push_back({c->code[k++], 0});
  for (int i = 0; i < c->optional; ++i) out.push_back({c->code[k++], 1});
  if (c->kind_shape & 0x40) out.push_back({c->code[k], 2});
  return out;
}

const char* template_of(ilValue fn) {
  if (ilIsCellOf(fn, IL_BINARY)) return ilBinaryTemplate(fn);
  ilValue f = iliFunCodeObject(fn);
  auto* c = fun_cell(f);
  int entry = iliFunEntryIndex(f);
  if ((c->kind_shape & 0x80) && entry > 0 && is_string(c->code[entry - 1]))
    return ilGetString(c->code[entry - 1]);
  return nullptr;
}

ilValue bi_xtr_func_info(int, ilValue* a) {
  ilValue fn = a[0];
  ilValue args[5];
  const char* templ = template_of(fn);
  args[4] = templ ? ilMakeString(templ) : ilNil;
  if (ilIsCellOf(fn, IL_BINARY)) {
    auto* b = binary_cell(fn);
    args[0] = ilMakeInt((int(b->flags) << 8) + b->class_byte);
    args[1] = ilMakeInt(ilBinaryMaximum(fn));
    args[2] = ilMakeInt(ilBinaryRequired(fn));
    args[3] = ilMakeInt(ilBinaryOptional(fn));
  } else {
    ilValue f = iliFunCodeObject(fn);
    auto* c = fun_cell(f);
    int entry = iliFunEntryIndex(f);
    int64_t depth = c->code && entry < int(c->length) ? ilVOperand(ilVWord(c->code[entry])) : 0;
    int kind = kind_of(f);
    int64_t stack = kind == FK_Macro || kind == FK_NLambda
                        ? depth + 65536
                        : depth + (int64_t(c->required + c->optional + ((c->kind_shape & 0x40) ? 1 : 0)) << 16);
    args[0] = ilMakeInt((int(c->flags) << 8) + c->kind_shape);
    args[1] = ilMakeInt(stack);
    args[2] = ilMakeInt(c->required);
    args[3] = ilMakeInt(c->optional);
  }
  return ilFuncallArgs(a[1], 5, args);
}

ilValue bi_fun_cte_walk(int, ilValue* a) {
  if (bad_funobj(a[0])) return ilSymT();
  const char* templ = template_of(a[0]);
  std::string letters = templ && *templ ? templ : "g";
  ilValue f = iliFunCodeObject(a[0]);
  bool key = ((fun_cell(f)->kind_shape >> 4) & 3) == 3;
  std::vector<Param> params = params_of(a[0]);
  char letter = letters[0];
  for (size_t i = 0; i < params.size(); ++i) {
    if (i < letters.size()) letter = letters[i];
    char used = letter;
    if (params[i].kind == 2 && used == 'g') used = 'l';
    char name[2] = {used, 0};
    ilValue args[4] = {ilMakeInt(int64_t(i) + 1),
                       params[i].kind == 0   ? ilSymT()
                       : params[i].kind == 2 ? ilIntern("@rest")
                                             : ilIntern(key ? "@key" : "@optional"),
                       ilIntern(name), params[i].name};
    ilFuncallArgs(a[1], 4, args);
  }
  return ilSymT();
}

ilValue bi_fun_cte_lookup(int, ilValue* a) {
  if (bad_funobj(a[0])) return ilNil;
  std::vector<Param> params = params_of(a[0]);
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == a[1]) return ilMakeInt(int64_t(i) + 1);
  return ilNil;
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kRows[] = {
    VEC("_ilDecomp", 1, 1, nullptr, bi_decomp),
    VEC("_ilDump", 1, 1, nullptr, bi_dump),
    VEC("_iliDebugName", 1, 2, "Us", bi_debug_name),
    VEC("_iliFunGetSym", 1, 1, "U", bi_fun_get_sym),
    VEC("_ilFunVCodeRef", 2, 2, nullptr, bi_vcode_ref),
    VEC("_ilFunVCodeWalk", 3, 3, "UUx", bi_vcode_walk),
    VEC("_ilGetFns", 1, 1, "s", bi_get_fns),
    VEC("_ilCustomDecomp", 3, 3, nullptr, bi_custom_decomp),
    VEC("_ilXtrFuncInfo", 2, 2, "UU", bi_xtr_func_info),
    VEC("_ilFunCteWalk", 2, 2, "UU", bi_fun_cte_walk),
    VEC("_ilFunCteLookup", 2, 2, "Us", bi_fun_cte_lookup),
    VEC("usseTraceFlags", 0, 1, "x", bi_trace_flags),
    VEC("usseCompFlags", 0, 1, "x", bi_comp_flags),
    VEC("ilSetErrorCompat", 0, 1, "g", bi_set_error_compat),
    VEC("_ilTCovGetCounts", 2, 2, "ll", bi_tcov_get_counts),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_listing_builtins() { ilAddFuncArray(kRows); }
