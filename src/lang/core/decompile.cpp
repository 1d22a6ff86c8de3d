// The decompiler: rebuilds source forms from a code vector by replaying its
// instructions on a stack of forms, then undoes the compiler's rewrites.
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/lib/objects.h"

using namespace il;

namespace {

FunObjCell* fun_cell(ilValue v) { return reinterpret_cast<FunObjCell*>(v); }
int kind_of(ilValue f) { return fun_cell(f)->kind_shape & kFunKindMask; }

// The forms being rebuilt live here, marked for the collector, so that the
// conses made while decompiling keep what they were built from.
std::vector<ilValue> forms;
// The computed defaults, taken off the stack before the body is replayed:
// an explicit collection (gc in a decompiling tool's callback) does not wait
// for the collector to be let go, so these are marked too.
std::vector<ilValue> defaults_held;
bool marker_registered = false;

void mark_forms(void*) {
  for (ilValue v : forms) ilMark(v);
  for (ilValue v : defaults_held) ilMark(v);
}

// Restores the stack on every exit, the error unwinding included.  The
// forms popped off the stack wait in C++ vectors (a call's arguments, a
// let's bindings) while the conses that take them are made, where neither
// the marker above nor the scan of the machine stack sees them; so the
// outermost decompilation holds the collector off, and the heap grows
// instead for the little a decompilation makes.
struct StackScope {
  size_t base;
  size_t defaults_base = defaults_held.size();
  iliFrame* top = iliES.ks_top;
  StackScope() : base(forms.size()) {
    if (!marker_registered) {
      ilRegGCMark(mark_forms, nullptr);
      marker_registered = true;
    }
    if (symbol_cell(sym.gcdisable)->value == ilNil) iliBindSymbol(sym.gcdisable, sym.t);
  }
  ~StackScope() {
    forms.resize(base);
    defaults_held.resize(defaults_base);
    if (iliES.ks_top > top) iliUnwindKS(iliES.ks_top, top);
  }
};

ilValue S(const char* name) { return ilIntern(name); }

ilValue list_of(const std::vector<ilValue>& items, ilValue tail = ilNil) {
  ilValue l = tail;
  for (size_t i = items.size(); i-- > 0;) l = ilCons(items[i], l);
  return l;
}

std::vector<ilValue> items_of(ilValue l) {
  std::vector<ilValue> v;
  for (; ilIsListWord(l); l = cdr_of(l)) v.push_back(car_of(l));
  return v;
}

bool head_is(ilValue form, const char* name) {
  return ilIsListWord(form) && car_of(form) == S(name);
}

ilValue nth(ilValue l, int n) {
  for (; n > 0 && ilIsListWord(l); --n) l = cdr_of(l);
  return ilIsListWord(l) ? car_of(l) : ilNil;
}

ilValue nthcdr(ilValue l, int n) {
  for (; n > 0 && ilIsListWord(l); --n) l = cdr_of(l);
  return l;
}

ilValue syntax_symbol(int code) {
  const char* name = iliSyntaxName(code);
  return name && *name ? ilIntern(name) : ilNil;
}

// A loop's own assignment of its variable carries the loop's syntax code
// (for, foreach, forall, setof, exists), and the loop's form end counts the
// variable and the value as two of its subforms: the assignment gives back
// both, in the places they were written.
bool is_loop_code(int code) { return code >= 22 && code <= 26; }
bool is_local_args_code(int code) { return code == 73 || code == 74; }

struct Replay {
  ilValue fn;  // the function object whose code is replayed
  ilValue* code;
  int length;
  size_t base;
  const ilDecompCustom* custom;
  int index = 0;
  int opcode = 0;
  ilVWord word = 0;
  // Computed defaults: parameter name and its form.
  std::vector<std::pair<ilValue, ilValue>> defaults;

  // Where the form that gathers the value stores of a letseq or letrec
  // body stands on the stack (none: SIZE_MAX).
  size_t local_args_at = SIZE_MAX;

  size_t available() const { return forms.size() - base; }

  // The compiler stores the values one by one at the function's entry; they
  // come back as the one (_ilSeqArgs e...) or (_ilRecArgs e...) form that it
  // compiled, in slot order.
  void store_local_arg(ilValue head, ilValue value) {
    if (local_args_at != SIZE_MAX && local_args_at + 1 == forms.size()) {
      std::vector<ilValue> items = items_of(forms.back());
      items.push_back(value);
      forms.back() = list_of(items);
      return;
    }
    push(ilList2(head, value));
    local_args_at = forms.size() - 1;
  }

  // The stores' form is not counted among the body forms of the function's
  // end: it comes off with them.
  int body_count(int n) const {
    return local_args_at != SIZE_MAX && local_args_at + size_t(n) + 1 == forms.size() ? n + 1 : n;
  }

  void push(ilValue form) {
    if (custom && custom->fn) form = custom->fn(custom->data, index, opcode, word, form);
    forms.push_back(form);
  }

  void need(int n) {
    if (int(available()) < n) {
      int op = ilVOpcode(word);
      ilErrorf("iliVcodeDecomp", "%d forms expected but %d available on VS (%s%s)", n,
               int(available()), op >= V_PushFirst ? "Push&" : "",
               ilVOpName(ilVBaseOpcode(op)).c_str());
    }
  }

  std::vector<ilValue> pop(int n) {
    need(n);
    std::vector<ilValue> v(forms.end() - n, forms.end());
    forms.resize(forms.size() - size_t(n));
    return v;
  }

  ilValue pop1() { return pop(1)[0]; }

  ilValue literal(int offset) const {
    int at = index + offset;
    if (at < 0 || at >= length) ilErrorWithValue("INTERNAL", "literal offset out of the code vector", ilMakeInt(at));
    return code[at];
  }

  ilValue slot_name(int depth, int slot) const {
    ilValue owner = fn;
    for (int d = 0; d < depth; ++d) {
      ilValue outer = fun_cell(owner)->code ? fun_cell(owner)->code[0] : ilNil;
      if (ilIsListWord(outer)) outer = car_of(outer);
      if (!ilIsCellOf(outer, IL_FUNOBJ)) break;
      owner = outer;
    }
    auto* c = fun_cell(owner);
    if (slot > 0 && slot < int(c->length) && is_symbol(c->code[slot])) return c->code[slot];
    return ilIntern(("_slot" + std::to_string(slot)).c_str());
  }
};

// The nil that the compiler fills in for a value not written (a let
// variable without a value, defvar without one) is a form of its own when
// the next word takes it: pushes it for a binding or stores it.  Elsewhere
// (the end of a case, an if without else, an empty body) it stands for no
// written form.
bool implicit_nil_is_taken(const Replay& r, int i) {
  if (i + 1 >= r.length || !ilVIsInstruction(r.code[i + 1])) return false;
  int next = ilVOpcode(ilVWord(r.code[i + 1]));
  if (next >= V_PushFirst) return true;
  int cls = ilVOpClass(ilVBaseOpcode(next));
  return cls == 7 || cls == 8;
}

ilValue rewrite_form_end(int code, ilValue form);
ilValue rewrite_call(int code, ilValue fn_form, const std::vector<ilValue>& args);
ilValue unwrap_body(ilValue body);
ilValue local_definition(ilValue form);

// A literal loaded in place of a push lost the quote it was written with: a
// symbol or a list there was quoted (unquoted, it would be a variable or a
// call).  The literals after a prog label or a case comparison stand as
// they are: labels and clause heads.
ilValue inline_literal_form(const Replay& r, int i, ilValue literal) {
  bool quoted = ilIsListWord(literal) || (is_symbol(literal) && literal != ilNil && literal != ilSymT());
  if (!quoted) return literal;
  if (i > 0 && ilVIsInstruction(r.code[i - 1])) {
    int before = ilVBaseOpcode(ilVOpcode(ilVWord(r.code[i - 1])));
    if (before == V_ProgLabel || before == V_BranchIfNeq || before == V_BranchIfNequal) return literal;
  }
  return ilList2(S("quote"), literal);
}

// getqq and putpropqq take their object unevaluated: written bare.
ilValue unquoted(ilValue form) { return head_is(form, "quote") ? nth(form, 1) : form; }

// sprintf with a variable compiles to the formatting call and a store of
// its result: (setq v (sprintf nil args...)) -> (sprintf v args...).
ilValue assignment(ilValue s, ilValue var, ilValue value) {
  if (s == S("setq") && head_is(value, "sprintf") && nth(value, 1) == ilNil)
    return ilCons(car_of(value), ilCons(var, nthcdr(value, 2)));
  return ilList3(s, var, value);
}

// Rebuilds (lambda ...), (macro ...) or (nlambda ...) of a function object.
ilValue decompile_function(ilValue fn, int first, int last, bool top_level,
                           const ilDecompCustom* custom);

// Replays words first..last; the body forms that the end instruction
// collects come back as a list.
ilValue replay(ilValue f, int first, int last, const ilDecompCustom* custom,
               std::vector<std::pair<ilValue, ilValue>>* defaults_out) {
  Replay r{f, fun_cell(f)->code, int(fun_cell(f)->length), forms.size(), custom, 0, 0, 0, {}};
  ilValue body = ilNil;
  bool ended = false;
  for (int i = first; i <= last && i < r.length && !ended; ++i) {
    r.index = i;
    ilValue cw = r.code[i];
    if (!ilVIsInstruction(cw)) {  // an in-line literal
      r.opcode = V_InLineLiteral;
      r.word = 0;
      r.push(inline_literal_form(r, i, cw));
      continue;
    }
    ilVWord w = ilVWord(cw);
    r.word = w;
    r.opcode = ilVOpcode(w);
    int op = ilVBaseOpcode(r.opcode), b = ilVByte(w), n = ilVOperand(w);
    switch (ilVOpClass(op)) {
      case 0:
        for (int k = 0; k < n; ++k) r.push(ilNil);
        break;
      case 1:
        r.push(ilList2(S("go"), r.literal(n)));
        break;
      case 2:
        r.push(decompile_function(r.literal(n), -1, -1, false, custom));
        break;
      case 3: {
        ilValue lit = r.literal(n);
        ilValue s = b ? syntax_symbol(b) : ilNil;
        r.push(s ? ilList2(s, lit) : lit);
        break;
      }
      case 4:
        r.push(r.literal(n));
        break;
      case 5:
        r.push(r.slot_name(op == V_RefSLclVar ? 0 : b, n));
        break;
      case 6:
        if (op == V_InlineFixnum)
          r.push(ilMakeInt(ilVInlineFixnumValue(w)));
        else if (op == V_Break)
          r.push(ilCons(S("break"), ilNil));
        else
          r.push(ilCons(S("theEnvironment"), ilNil));
        break;
      case 7: {
        ilValue operand = r.pop1();
        ilValue s = syntax_symbol(b);
        if (op == V_AssignOp) {
          r.push(ilList2(s ? s : S("preincrement"), operand));
        } else if (op == V_GetProp) {
          r.push(ilList3(s ? s : S("getq"), b == 45 ? unquoted(operand) : operand, r.literal(n)));
        } else if (is_local_args_code(b) && op != V_DefKGloFun && op != V_DefSGloVar) {
          r.store_local_arg(s, operand);
        } else if (is_loop_code(b) && op != V_DefKGloFun && op != V_DefSGloVar) {
          r.push(r.literal(n));
          r.push(operand);
        } else {
          if (!s) s = op == V_DefKGloFun ? S("defun") : op == V_DefSGloVar ? S("define") : S("setq");
          r.push(assignment(s, r.literal(n), operand));
        }
        break;
      }
      case 8: {
        ilValue operand = r.pop1();
        ilValue s = syntax_symbol(b);
        int depth = op == V_SetSLexVar ? b : 0;
        if (op != V_SetSLexVar && is_local_args_code(b)) {
          r.store_local_arg(s, operand);
          break;
        }
        if (op != V_SetSLexVar && is_loop_code(b)) {
          r.push(r.slot_name(depth, n));
          r.push(operand);
          break;
        }
        if (op == V_SetSLexVar || !s) s = S("setq");
        r.push(assignment(s, r.slot_name(depth, n), operand));
        break;
      }
      case 9: {
        // The object, then the value; the property is the literal: the form
        // was (putpropq object value property).
        std::vector<ilValue> v = r.pop(2);
        ilValue s = syntax_symbol(b);
        r.push(ilList4(s ? s : S("putpropq"), b == 47 ? unquoted(v[0]) : v[0], v[1], r.literal(n)));
        break;
      }
      case 10: {
        std::vector<ilValue> v = r.pop(2);
        ilValue args = v[1];
        if (head_is(args, "quote")) args = nth(args, 1);
        r.push(ilCons(v[0], args));
        break;
      }
      case 11: {
        std::vector<ilValue> v = r.pop(n);
        r.push(ilCons(op == V_KLetEnd ? S("let") : S("prog"), list_of(v)));
        break;
      }
      case 13: {
        std::vector<ilValue> values = r.pop(b);
        std::vector<ilValue> bindings;
        for (int k = 0; k < b; ++k) {
          ilValue name = r.literal(n + k);
          bindings.push_back(values[size_t(k)] == ilNil ? name : ilList2(name, values[size_t(k)]));
        }
        r.push(list_of(bindings));
        break;
      }
      case 14: {
        // A prog's locals, or a case clause's list of comparators.
        std::vector<ilValue> names;
        for (int k = 0; k < b; ++k) names.push_back(r.literal(n + k));
        r.push(list_of(names));
        if (op == V_ProgBegin) i += 2;  // the label chain's head and the branch to the end
        break;
      }
      case 15: {
        std::vector<ilValue> args = r.pop(n + 1);
        ilValue f0 = args[0];
        args.erase(args.begin());
        if (b == 71 && head_is(f0, "lambda")) {
          // A body with internal definitions was compiled as a function over
          // the names it defines: its forms stand in the body again, in
          // place, each counted by the form end around them.
          for (ilValue l = unwrap_body(nthcdr(f0, 2)); ilIsListWord(l); l = cdr_of(l))
            r.push(local_definition(car_of(l)));
          break;
        }
        r.push(rewrite_call(b, f0, args));
        break;
      }
      case 16: {
        std::vector<ilValue> args = r.pop(n);
        ilValue cell = ilPrimopCell(b & 0x3F);
        ilValue name = cell ? ilBinaryOwner(cell) : ilNil;
        r.push(ilCons(name, list_of(args)));
        break;
      }
      case 17:
        if (b && syntax_symbol(b)) r.push(syntax_symbol(b));
        break;
      case 18: {
        std::vector<ilValue> v = r.pop(n);
        ilValue s = syntax_symbol(b);
        if (s == S("_ilBody")) {
          ilErrorWithValue("INTERNAL", "XC_Body occurred at FormEnd", list_of(v));
        }
        r.push(rewrite_form_end(b, s ? ilCons(s, list_of(v)) : list_of(v)));
        break;
      }
      case 19:
        // A deferred function keeps its body in the word after it.
        body = r.literal(1);
        ended = true;
        break;
      case 20:
        break;
      case 21:
        if (op == V_CodeEnd && n <= 1 && r.available() == 1)
          body = ilCons(r.pop1(), ilNil);
        else
          body = list_of(r.pop(r.body_count(n)));
        ended = true;
        break;
      case 22: {
        // The defaults block: the assignments it rebuilt name the parameters'
        // computed defaults.
        std::vector<ilValue> v = r.pop(int(r.available()));
        for (ilValue form : v)
          if (head_is(form, "setq") && is_symbol(nth(form, 1))) {
            r.defaults.emplace_back(nth(form, 1), nth(form, 2));
            defaults_held.push_back(nth(form, 2));
          }
        break;
      }
      case 23:
      case 24:
      case 28:
        break;
      case 26:
        // A case clause's else head loads t under the else keyword's code.
        if (b == 12)
          r.push(syntax_symbol(b));
        else if (b != 81 || implicit_nil_is_taken(r, i))
          r.push(op == V_LoadT ? ilSymT() : ilNil);
        break;
      case 27:
        ended = true;
        break;
      default:
        ilErrorWithValue("INTERNAL", "unsupported instruction in decompilation", ilMakeInt(op));
    }
  }
  if (!ended) {
    // A range of code: what it left is its result.
    if (r.available() != 1) ilError("iliVcodeDecomp", "other than one form left on VS");
    body = ilCons(r.pop1(), ilNil);
  } else if (r.available() != 0) {
    ilError("iliVcodeDecomp", "other than one form left on VS");
  }
  if (defaults_out) *defaults_out = r.defaults;
  return body;
}

// ---- the compiler's rewrites undone ------------------------------------------------

// A local function definition: (define name (lambda formals body...)) ->
// (define (name . formals) body...).
ilValue local_definition(ilValue form) {
  ilValue value = nth(form, 2);
  if (head_is(form, "define") && is_symbol(nth(form, 1)) && head_is(value, "lambda") && nthcdr(form, 3) == ilNil)
    return ilCons(car_of(form), ilCons(ilCons(nth(form, 1), nth(value, 1)), nthcdr(value, 2)));
  return form;
}

// (for T (setq v F) body...) -> (for v F T body...); the iteration forms
// (x (setq v C) body...) -> (x v C body...).
ilValue rewrite_form_end(int code, ilValue form) {
  const char* name = iliSyntaxName(code);
  if (!name) return form;
  if (!std::strcmp(name, "for")) {
    ilValue limit = nth(form, 1), assign = nth(form, 2);
    if (head_is(assign, "setq"))
      return ilCons(car_of(form), ilCons(nth(assign, 1), ilCons(nth(assign, 2), ilCons(limit, nthcdr(form, 3)))));
    // (for T v F body...) from the loop's own assignment.
    if (is_symbol(assign) && ilIsListWord(nthcdr(form, 3)))
      return ilCons(car_of(form), ilCons(assign, ilCons(nth(form, 3), ilCons(limit, nthcdr(form, 4)))));
  } else if (!std::strcmp(name, "foreach") || !std::strcmp(name, "forall") ||
             !std::strcmp(name, "exists") || !std::strcmp(name, "setof")) {
    ilValue assign = nth(form, 1);
    if (head_is(assign, "setq"))
      return ilCons(car_of(form), ilCons(nth(assign, 1), ilCons(nth(assign, 2), nthcdr(form, 2))));
  } else if (!std::strcmp(name, "sprintf")) {
    ilValue inner = nth(form, 1);
    if (head_is(inner, "setq") && head_is(nth(inner, 2), "_sprintf"))
      return ilCons(car_of(form), ilCons(nth(inner, 1), cdr_of(nth(inner, 2))));
    if (head_is(inner, "_sprintf")) return ilCons(car_of(form), ilCons(ilNil, cdr_of(inner)));
  }
  return form;
}

// Drops the _ilBody wrapper of a body.
ilValue unwrap_body(ilValue body) {
  if (ilIsListWord(body) && cdr_of(body) == ilNil && head_is(car_of(body), "_ilBody"))
    return cdr_of(car_of(body));
  return body;
}

ilValue let_bindings(ilValue vars, const std::vector<ilValue>& values) {
  std::vector<ilValue> bindings;
  size_t k = 0;
  for (ilValue v = vars; ilIsListWord(v); v = cdr_of(v), ++k) {
    ilValue value = k < values.size() ? values[k] : ilNil;
    bindings.push_back(value == ilNil ? car_of(v) : ilList2(car_of(v), value));
  }
  return list_of(bindings);
}

ilValue rewrite_call(int code, ilValue f, const std::vector<ilValue>& args) {
  const char* name = iliSyntaxName(code);
  std::string s = name ? name : "";
  // sprintf compiles to a call of its formatting function.
  if (f == S("_sprintf")) return ilCons(S("sprintf"), ilCons(ilNil, list_of(args)));
  if (code >= 66 && code <= 69 && !args.empty() && head_is(args[0], "lambda") && nth(args[0], 1) == ilNil) {
    // toplevelset, errset and errset_s run their first argument, and
    // measureTime its whole body, as a function without parameters.
    ilValue body = unwrap_body(nthcdr(args[0], 2));
    if (code == 69) return ilCons(f, body);
    if (ilIsListWord(body) && cdr_of(body) == ilNil) {
      std::vector<ilValue> rest(args.begin() + 1, args.end());
      return ilCons(f, ilCons(car_of(body), list_of(rest)));
    }
  }
  if (code == 23 && is_symbol(f) && !args.empty() && head_is(args[0], "lambda") && ilIsListWord(nth(args[0], 1))) {
    // A foreach over several lists or through a named map function:
    // (mapper (lambda (v...) body...) l...) -> (foreach [mapper] v|(v...) l... body...).
    // One variable stands bare and mapc goes unnamed only beside a list of
    // variables, so that the form compiles to this call again.
    ilValue vars = nth(args[0], 1);
    bool one = cdr_of(vars) == ilNil;
    std::vector<ilValue> out;
    if (one || f != S("mapc")) out.push_back(f);
    out.push_back(one ? car_of(vars) : vars);
    out.insert(out.end(), args.begin() + 1, args.end());
    return ilCons(S("foreach"), list_of(out, unwrap_body(nthcdr(args[0], 2))));
  }
  if (code == 78 && head_is(f, "lambda")) {
    // ((lambda (v...) body...) e...) -> (let ((v e)...) body...)
    return ilCons(S("let"), ilCons(let_bindings(nth(f, 1), args), unwrap_body(nthcdr(f, 2))));
  }
  if (code == 79 && head_is(f, "letrec")) {
    // Named let: ((letrec ((name (lambda (v...) body...))) name) i...)
    ilValue binding = nth(nth(f, 1), 0);
    ilValue lambda = nth(binding, 1);
    if (head_is(lambda, "lambda"))
      return ilCons(S("let"), ilCons(car_of(binding), ilCons(let_bindings(nth(lambda, 1), args),
                                                            unwrap_body(nthcdr(lambda, 2)))));
  }
  if (code == 80 && head_is(f, "lambda")) {
    // do: ((lambda (v...) (while (null test) body... (_ilParArgs s...)) result...) i...)
    // -> (do ((v i s)...) (test result...) body...); a step that is the
    // variable itself was not written.
    ilValue body = unwrap_body(nthcdr(f, 2));
    ilValue loop = ilIsListWord(body) ? car_of(body) : ilNil;
    std::vector<ilValue> loop_forms = items_of(nthcdr(loop, 2));
    if (head_is(loop, "while") && head_is(nth(loop, 1), "null") && !loop_forms.empty() &&
        head_is(loop_forms.back(), "_ilParArgs")) {
      std::vector<ilValue> vars = items_of(nth(f, 1)), steps = items_of(cdr_of(loop_forms.back()));
      loop_forms.pop_back();
      std::vector<ilValue> bindings;
      for (size_t k = 0; k < vars.size(); ++k) {
        ilValue init = k < args.size() ? args[k] : ilNil;
        ilValue step = k < steps.size() ? steps[k] : vars[k];
        bindings.push_back(step == vars[k] ? ilList2(vars[k], init) : ilList3(vars[k], init, step));
      }
      ilValue test = ilCons(nth(nth(loop, 1), 1), cdr_of(body));
      return ilCons(S("do"), ilCons(list_of(bindings), ilCons(test, list_of(loop_forms))));
    }
  }
  if ((code == 76 || code == 77) && head_is(f, "lambda")) {
    // The inner lambda's body starts with the values' step form.
    ilValue body = unwrap_body(nthcdr(f, 2));
    ilValue first = ilIsListWord(body) ? car_of(body) : ilNil;
    if (head_is(first, "_ilSeqArgs") || head_is(first, "_ilRecArgs"))
      return ilCons(S(s.c_str()), ilCons(let_bindings(nth(f, 1), items_of(cdr_of(first))), cdr_of(body)));
  }
  return ilCons(f, list_of(args));
}

// ---- parameters ----------------------------------------------------------------------

ilValue params_of(ilValue f, const std::vector<std::pair<ilValue, ilValue>>& computed) {
  auto* c = fun_cell(f);
  int kind = kind_of(f);
  int shape = (c->kind_shape >> 4) & 3;
  bool rest = c->kind_shape & 0x40;
  bool has_template = c->kind_shape & 0x80;
  int entry = iliFunEntryIndex(f);
  ilValue templ = has_template && entry > 0 ? c->code[entry - 1] : ilNil;
  std::vector<ilValue> out;
  if (kind == FK_NLambda || kind == FK_Macro) {
    ilValue name = c->length > 1 ? c->code[1] : ilNil;
    out.push_back(name);
    if (kind == FK_NLambda && shape != 0) {
      out.push_back(ilMakeInt(c->required));
      if (shape == 2) out.push_back(ilMakeInt(c->required + c->optional));
    }
    if (templ) out.push_back(templ);
    return list_of(out);
  }
  int req = c->required, opt = c->optional;
  int k = 1;
  for (int i = 0; i < req; ++i) out.push_back(c->code[k++]);
  if (opt) {
    int names_at = k;
    k += opt + (rest ? 1 : 0);
    ++k;                             // the marker word
    if (shape == 3) k += opt;        // the keyword symbols
    out.push_back(S(shape == 3 ? "@key" : "@optional"));
    for (int i = 0; i < opt; ++i) {
      ilValue name = c->code[names_at + i];
      ilValue d = c->code[k + i];
      if (d == ilNil) {
        out.push_back(name);
      } else if (d == ilSymUnbound()) {
        ilValue form = ilNil;
        for (auto& p : computed)
          if (p.first == name) form = p.second;
        out.push_back(ilList2(name, form));
      } else if (is_symbol(d)) {
        out.push_back(ilList2(name, ilList2(S("quote"), d)));
      } else {
        out.push_back(ilList2(name, d));
      }
    }
    if (rest) {
      out.push_back(S("@rest"));
      out.push_back(c->code[names_at + opt]);
    }
  } else if (rest) {
    out.push_back(S("@rest"));
    out.push_back(c->code[k]);
  }
  if (templ) out.push_back(templ);
  return list_of(out);
}

ilValue decompile_function(ilValue fn, int first, int last, bool top_level,
                           const ilDecompCustom* custom) {
  if (!ilIsCellOf(fn, IL_FUNOBJ)) ilErrorWithValue("INTERNAL", "can't decompile a non-function object", fn);
  ilValue f = iliFunCodeObject(fn);
  int kind = kind_of(f);
  if (kind == FK_CLambda) ilErrorWithValue("iliVcodeDecomp", "decompilation of class constructor is not supported", fn);
  StackScope scope;
  int entry = iliFunEntryIndex(f);
  std::vector<std::pair<ilValue, ilValue>> computed;
  bool whole = first < 0;
  ilValue body = ilNil;
  // A generic function reads back as its default method; one without a
  // default method has only its parameter list.
  if (kind == FK_GLambda) {
    ilValue method = iliGenericDefaultMethod(f);
    if (ilIsCellOf(method, IL_FUNOBJ) && kind_of(iliFunCodeObject(method)) != FK_GLambda)
      return decompile_function(method, first, last, top_level, custom);
  }
  if (kind != FK_GLambda && (!top_level || fun_cell(f)->optional))
    body = replay(f, whole ? entry : first, whole ? int(fun_cell(f)->length) - 1 : last, custom, &computed);
  if (!whole) return car_of(body);
  ilValue params = params_of(f, computed);
  if (top_level) return params;
  ilValue head;
  switch (kind) {
    case FK_KLambda: case FK_SLambda: case FK_TLambda: case FK_GLambda: head = S("lambda"); break;
    case FK_Macro: head = S("macro"); break;
    case FK_NLambda: head = S("nlambda"); break;
    default: ilErrorWithValue("iliVcodeDecomp", "unsupported function type", fn);
  }
  return ilCons(head, ilCons(params, unwrap_body(body)));
}

}  // namespace

ilValue iliVcodeParams(ilValue fn) { return params_of(iliFunCodeObject(fn), {}); }

ilValue iliVcodeDecomp(ilValue fn, int first, int last, bool top_level, const ilDecompCustom* custom) {
  return decompile_function(fn, first, last, top_level, custom);
}
