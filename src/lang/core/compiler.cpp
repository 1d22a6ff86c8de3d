// The v-code compiler.  Code is generated word by word into the buffer of
// the function being compiled; references to literals and forward branch
// targets are patched when the target is known.  A top-level form's code is
// copied onto the evaluator's code buffer; an inner function's code becomes
// the code vector of its function object.
#include "lang/core/compiler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/lib/loader.h"
#include "lang/lib/system.h"
#include "lang/lib/tcov.h"
#include "runtime/kw.h"


namespace il {
namespace {

// The declared-DREVO-variable mark: Scheme code then reads the symbol's
// value cell.  A symbol that Scheme already defined keeps that definition
// in its function cell, which the mark hides, so it warns.
void import_drevo_var(ilValue s) {
  SymbolCell* c = symbol_cell(s);
  if (c->function) ilWarn("declareDrevoVar", "variable %s is already defined in Scheme", c->pname);
  // drevo_declared tests this bit. Once it is set, Scheme code reads, calls and assigns the symbol
  // through the DREVO global instructions.
  c->var_flags |= 0x80;
}


// The instruction word that pushes acc. emit and load_literal look for exactly this word at the
// end of the code, to merge it with the load that follows.
constexpr ilVWord kPushAcc = 0x0000000F;
// How many enclosing functions lex_lookup visits before it gives up and treats a name as global.
constexpr int kMaxLexDepth = 32;
// Nested constructs recurse on the machine stack; this bounds the nesting.
constexpr int kMaxNesting = 2000;

// Syntax codes the compiler uses by name.
enum : int {
  // These numbers must agree with the codes in kCompilerRows. S_IMPLICIT and S_CLAUSE have no row:
  // they mark values the compiler supplied itself and the ends of clauses.
  S_IF = 10, S_THEN = 11, S_ELSE = 12, S_WHILE = 13, S_WHEN = 14, S_UNLESS = 15, S_COND = 19,
  S_AND = 20, S_OR = 21, S_PROG1 = 27, S_PROG2 = 28, S_PROGN = 29, S_PROG = 30, S_GO = 31,
  S_SETQ = 32, S_QUOTE = 33, S_DEFUN = 34, S_DEFVAR = 35, S_DEF = 36, S_LAMBDA = 37,
  S_NLAMBDA = 38, S_MACRO = 39, S_PROCEDURE = 40, S_NPROCEDURE = 41, S_MPROCEDURE = 42,
  S_DEFINE = 70, S_BEGIN = 75, S_LET = 78, S_IMPLICIT = 81, S_CLAUSE = 82,
};

// A word that finish places after the code. An entry without refs is a later member of a block and
// is reached by counting on from the block's first word.
struct Lit {
  ilValue value;
  std::vector<size_t> refs;  // positions of the instructions that refer to it
};

// The state of one function (or the top-level form) being compiled.
struct Fn {
  Fn* outer = nullptr;
  ilValue fun = ilNil;  // nil for the top-level form
  int mode = ilModeDrevo;
  // Holds the whole code vector in order: the head (owner, names, defaults), the instructions and
  // finally the literals.
  std::vector<ilValue> code;
  size_t entry = 0;                 // index of CodeBegin
  std::vector<ilValue> names;       // parameter names; names[i] is at code[1 + i]
  std::vector<Lit> lits;
  // Words on the value stack at this point of the code and the most there have been. The second
  // ends up in the CodeBegin word.
  int depth = 0, max_depth = 0;
  bool head_only = false;           // an enclosing function known by its code vector only
  // Innermost prog last; compile_prog patches the entry when the next label appears.
  std::vector<size_t> prog_labels;  // last label of each open prog
  // Names from this index on are not yet visible (the values of a
  // sequential let are being compiled).
  size_t visible = SIZE_MAX;
  // The function made for a Scheme body with internal definitions: those
  // definitions store into its slots.
  bool local_definitions = false;
  int last_line = 0;  // the last source line recorded for this function
};

// Objects the compiler makes stay reachable until the next compile.
ilValue keep = ilNil;
// Remembers that keep has been registered with the collector, so that IL_PROTECT runs once.
bool keep_protected = false;
// Compiles in progress, and the control-stack depth of the outermost: an
// error unwinds past a compile without telling it, which a later compile
// recognises by starting no deeper than that.
int live = 0;
size_t live_depth = 0;

// Chains a value onto the protected list. The compiler holds new forms and functions in C++
// variables and vectors while it goes on allocating, so they are tied to a registered root here.
void keep_value(ilValue v) {
  if (!keep_protected) {
    IL_PROTECT(keep);
    keep_protected = true;
  }
  keep = ilCons(v, keep);
}

// Calls a macro (a built-in or a function object) with the whole form.
ilValue apply_to_form(ilValue fn, ilValue form) {
  // A built-in macro takes a list whose single element is the whole form, which is why
  // bi_backquote starts with the car of its argument.
  if (ilIsCellOf(fn, IL_BINARY) && (binary_cell(fn)->class_byte & 0x0F) == IL_MACRO)
    return reinterpret_cast<ilLambdaFn>(binary_cell(fn)->fn)(ilCons(form, ilNil));
  // The evaluator hands a macro the list of the arguments it was called
  // with, so the form goes as its elements; the macro gets an equal copy.
  iliPushKS(KS_NATIVE_CALL, 0, fn);
  // The function goes below its arguments, the layout that a call word expects. For (m a b) three
  // arguments follow it: m, a and b.
  iliPushVS(fn);
  int n = 0;
  for (ilValue l = form; ilIsListWord(l); l = cdr_of(l), ++n) iliPushVS(car_of(l));
  return iliVEval(&iliES, nullptr, ilVMakeWord(V_Call, 0, n), iliModeCall);
}

// An expansion that is the form again (or a copy of it) would expand for
// ever.
bool same_form(ilValue expansion, ilValue form) { return expansion == form || ilEqual(expansion, form); }

// Keywords start with a question mark and stand for themselves, so they are loaded as literals and
// refused as variables.
bool is_keyword(ilValue s) { return is_symbol(s) && pname(s)[0] == '?'; }
bool is_integer(ilValue v) { return ilIsImmediate(v) || ilIsCellOf(v, IL_FIXNUM); }
FunObjCell* fun_cell(ilValue f) { return reinterpret_cast<FunObjCell*>(f); }
// Counts from 0 and gives nil past the end, so a missing optional part of a form reads the same as
// a written nil.
ilValue nth_arg(ilValue list, long i) {
  while (i-- > 0 && ilIsListWord(list)) list = cdr_of(list);
  return ilIsListWord(list) ? car_of(list) : ilNil;
}
// Nil counts as a proper list; an atom or a list with a dotted tail does not.
bool proper_list(ilValue l) {
  while (ilIsListWord(l)) l = cdr_of(l);
  return l == ilNil;
}

// Turns forms into code words. compile handles one form and leaves its value in acc; compile_list
// sorts calls by iliCheckFormType and passes special forms on to compile_special. Everything is
// emitted into the function f_ points at, and make_function switches f_ for the length of an inner
// function. A tail flag says that the form's value is the function's result, so branches inside
// may return directly.
class Compiler {
 public:
  Compiler(iliCompContext* cx, int mode) : cx_(cx), mode_(mode) {}

  // Compiles a top-level form into words: CodeBegin .. CodeEnd, literals.
  // Names given are the slots of the environment the code runs in.
  // outer_fun, when given, is the function whose environment encloses the
  // slots the names stand for, so that its variables (and those around it)
  // are reached through the environment chain.
  std::vector<ilValue> top_level(ilValue form, const std::vector<ilValue>& names = {}, ilValue outer_fun = ilNil) {
    Fn top;
    // fun stays nil here. In DREVO mode that makes variables global, and it keeps line records and
    // debug words out of top-level code.
    top.mode = mode_;
    top.names = names;
    top.outer = outer_chain(outer_fun);
    // f_ points at a local object, so it is meaningful only until this call returns.
    f_ = &top;
    top.entry = 0;
    raw(ilVMakeWord(V_CodeBegin, 0, 0));
    compile(form, false);
    emit(ilVMakeWord(V_CodeEnd, 0, 1));
    finish(top);
    // The chain was allocated by outer_chain above and belongs to this call.
    free_chain(top.outer);
    top.outer = nullptr;
    return top.code;
  }
  static ilValue enclosing_function(ilValue fun) { return fun_outer(fun); }

  // Compiles the kept body of a deferred function into its new code vector.
  size_t deferred(ilValue fun, size_t kcompile_index) {
    // The compile word sits at kcompile_index, with the body after it and then, if the word's byte
    // is not zero, the list of computed defaults. All of this is read before install_code replaces
    // the vector.
    ilValue* old = fun_cell(fun)->code;
    ilVWord kword = ilVWord(old[kcompile_index]);
    int n_defaults = ilVByte(kword);
    ilValue body = old[kcompile_index + 1];
    ilValue defaults = n_defaults ? old[kcompile_index + 2] : ilNil;
    Fn fn;
    fn.mode = ilVOpcode(kword) == V_SCompile ? ilModeScheme : ilModeDrevo;
    // The mode comes from the kept word, not from the caller, so a body compiles in the mode it
    // was written in.
    mode_ = fn.mode;
    fn.fun = fun;
    Fn* outer = outer_chain(fun_outer(fun));
    fn.outer = outer;
    // The head, up to and including CodeBegin, is taken over unchanged. With two plain parameters
    // that is owner, two names and CodeBegin, so the compile word was at 4 and entry is 3.
    for (size_t i = 0; i < kcompile_index; ++i) fn.code.push_back(old[i]);
    fn.names = head_names(fun);
    fn.entry = kcompile_index - 1;
    f_ = &fn;
    compile_defaults_and_body(fn, defaults, body);
    finish(fn);
    install_code(fn);
    free_chain(outer);
    // The first new instruction stands where the compile word stood, so the caller can continue at
    // the same index of the new vector.
    return kcompile_index;
  }

  ilValue make_function(int code, ilValue formals, ilValue body, ilValue name, bool definition,
                        bool local_definitions = false);

 private:
  iliCompContext* cx_;
  int mode_;
  Fn* f_ = nullptr;
  int nesting_ = 0;

  // ---- emission ------------------------------------------------------------
  std::vector<ilValue>& code() { return f_->code; }
  // Appends a word without merging it into a preceding push. Used where the word must stay
  // separate, such as a comparator that its branch instruction reads as the next word.
  size_t raw(ilValue w) {
    code().push_back(w);
    return code().size() - 1;
  }
  bool last_is_push() const { return !f_->code.empty() && f_->code.back() == kPushAcc; }
  // Emits an instruction; a value instruction after a plain PushAcc takes
  // its place as the Push& form.  Returns the instruction's position.
  size_t emit(ilVWord w) {
    // Opcodes 64 to 95 have a combined form that pushes acc first. Replacing the push word saves a
    // word, and the position returned is then that of the replaced word, which later patches rely
    // on.
    int op = ilVOpcode(w);
    if (op >= 64 && op < 96 && last_is_push()) {
      code().back() = ilValue(ilVPushForm(w));
      return code().size() - 1;
    }
    return raw(ilValue(w));
  }
  void push() {
    raw(kPushAcc);
    // The push is counted even though its word may be merged away later, because the combined
    // instruction pushes all the same.
    if (++f_->depth > f_->max_depth) f_->max_depth = f_->depth;
  }
  // Bookkeeping only: the instruction that takes the words off the stack is emitted by the caller.
  void pop(int n) { f_->depth -= n; }
  // A branch target: nothing may fuse across it.
  size_t here() {
    // If the next load merged into the push, the merged word would lie just before the returned
    // position and a branch to it would skip the load. The other push form is not recognised by
    // last_is_push, so nothing merges.
    if (last_is_push()) code().back() = ilVUnfusedPush;
    return code().size();
  }
  // Stores a signed distance, counted from the instruction's own position, in the 16 bits above
  // the low half: an instruction at 10 with its target at 25 gets 15. The opcode and byte operand
  // in the low half stay as they are.
  void set_operand(size_t pos, long distance) {
    if (distance > 32767)
      ilErrorf("VcodeComp", "code size too big inside a construct (%d max; %ld given)!", 32767, distance);
    if (distance < -32768) ilError("VcodeComp", "branch distance too far in the generated code");
    ilValue w = code()[pos];
    code()[pos] = (w & 0xFFFF) | (ilValue(uint16_t(int16_t(distance))) << 16);
  }
  // Points an earlier branch at the next word to be emitted. Going through here() also keeps a
  // pending push from merging across the target.
  void resolve(size_t branch) { set_operand(branch, long(here()) - long(branch)); }
  void branch_back(size_t target) {
    size_t pos = emit(ilVMakeWord(V_BranchBackward, 0, 0));
    // The distance is negative: a branch at 30 back to 12 stores -18.
    set_operand(pos, long(target) - long(pos));
  }
  // A reference to a literal from the instruction at pos.
  void lit_ref(size_t pos, ilValue v) {
    // An existing entry is shared when it is the very same word and has references of its own. Two
    // equal but separate strings therefore get an entry each, and inner members of a block are not
    // reused.
    for (size_t i = f_->lits.size(); i-- > 0;)
      if (f_->lits[i].value == v && !f_->lits[i].refs.empty()) {
        f_->lits[i].refs.push_back(pos);
        return;
      }
    f_->lits.push_back({v, {pos}});
  }
  // Consecutive literals; the instruction at pos refers to the first.
  void lit_block(size_t pos, const std::vector<ilValue>& values) {
    // Members are appended without looking for duplicates, because they must lie next to each
    // other in the final vector.
    for (size_t i = 0; i < values.size(); ++i) {
      f_->lits.push_back({values[i], {}});
      if (i == 0) f_->lits.back().refs.push_back(pos);
    }
  }
  size_t emit_lit(int op, int b, ilValue v) {
    // The operand is left at 0 until finish knows where the literal lands.
    size_t pos = emit(ilVMakeWord(op, b, 0));
    lit_ref(pos, v);
    return pos;
  }
  // Appends the literals and patches their references. With 12 words of code, entry 1 lands at 13,
  // and an instruction at 4 that refers to it gets 9. fn must still be the current function, since
  // set_operand works on f_'s code.
  void finish(Fn& fn) {
    size_t base = fn.code.size();
    for (size_t i = 0; i < fn.lits.size(); ++i) {
      fn.code.push_back(fn.lits[i].value);
      for (size_t pos : fn.lits[i].refs) set_operand(pos, long(base + i) - long(pos));
    }
    // The upper half of CodeBegin becomes the deepest stack use, replacing the number it was
    // emitted with. Only after the whole body is compiled is that known.
    ilValue& begin = fn.code[fn.entry];
    begin = (begin & 0xFFFF) | (ilValue(uint16_t(fn.max_depth)) << 16);
  }

  // Turns the call just emitted into its tail form, or returns explicitly.
  void tail_return(int b = 0) {
    // The low bit tells an instruction from a literal written in line. A call as the last word
    // becomes a tail call by setting bit 1; anything else, or a return that has to carry a syntax
    // code, gets a separate return word.
    if (b == 0 && !code().empty() && (code().back() & 1)) {
      int op = ilVBaseOpcode(ilVOpcode(ilVWord(code().back())));
      if (op == V_Call || op == V_NCall || op == V_ICall || op == V_PCall) {
        code().back() |= 2;
        return;
      }
    }
    emit(ilVMakeWord(V_FunReturn, b, 0));
  }
  // The end word records the syntax code and the number of subforms, and in tail position it
  // returns as well.
  void form_end(int code_, long n, bool tail) {
    emit(ilVMakeWord(tail ? V_EndReturn : V_FormEnd, code_, int(n)));
  }

  // ---- forms -----------------------------------------------------------------
  void compile(ilValue form, bool tail) {
    if (!ilIsListWord(form)) return compile_atom(form);
    // Checked once here, so the handlers below can walk a form to its end without meeting a dotted
    // tail.
    if (!proper_list(form)) ilErrorWithValue("eval", "improper program form", form);
    // fun is nil for a top-level form, which has no table or counters to record lines in.
    if ((cx_->source_info || cx_->coverage) && f_->fun) {
      // The reader's line number travels in the w2 field of a form's first cons cell.
      int line = cons_cell(form)->w2;
      if (line > f_->last_line) {
        if (cx_->coverage) {
          // Each new source line of a function counts its executions.
          iliTCovAddLine(f_->fun, line);
          emit(ilVMakeWord(V_TCovHitCount, 0, 0));
        } else {
          // Ties the line to the index of the next word; _ilFindSrcLine later searches these
          // pairs.
          iliAddSrcInfo(f_->fun, line, int(code().size()));
        }
        f_->last_line = line;
      }
    }
    // Macro expansions are compiled through here too, so an expansion that keeps growing in a
    // cycle also ends at this bound.
    if (++nesting_ > kMaxNesting) ilError("eval", "Runtime Stack Overflow!!!");
    if (debug_code()) compile_bracketed(form);
    else compile_list(form, tail);
    --nesting_;
  }

  // Debug code is made inside functions only: a stop needs a function whose
  // code the stepper can scan and show.
  bool debug_code() const { return cx_->debug && f_->fun; }

  // The syntax code a form's debug marker carries (a special form's own, or
  // its call kind), or 0 for forms that compile to no code of their own.
  int debug_form_code(ilValue form) {
    // 3 is the code of an ordinary call, used here for a computed head and for a head that is a
    // local variable in Scheme. The latter is tested before the syntax lookup, in the same order
    // as in compile_list.
    ilValue head = car_of(form);
    if (!is_symbol(head)) return 3;
    if (mode_ == ilModeScheme && head != ilNil && lex_lookup(head, false)) return 3;
    int kind = iliCheckFormType(head, form);
    switch (kind) {
      case 7:           // the expansion is bracketed when it is compiled
      case S_QUOTE:
      case 55: case 56: case 57:  // declareNLambda, declareLambda, importDrevoVar
      case 71: case 72: case 73: case 74:  // _ilBody, _ilLocal, _ilRecArgs, _ilSeqArgs
        return 0;
      default:
        return kind;
    }
  }

  // A form in debug code: DebugFormBegin (code, line) before it, and after
  // it a DebugFormEnd unless it ended in a call word, which then ends it.
  // Every exit of the form's own branches lands on that end, so the
  // stepper sees the end whichever way the form was left.
  void compile_bracketed(ilValue form) {
    int code_ = debug_form_code(form);
    // Such a form gets no markers of its own; a macro's expansion receives them when compile is
    // called on it.
    if (code_ == 0) return compile_list(form, false);
    int line = cons_cell(form)->w2;
    // A form built by the compiler or a macro may carry no line, so the last one recorded for the
    // function is used.
    if (line <= 0) line = f_->last_line;
    emit(ilVMakeWord(V_DebugFormBegin, code_, int(uint16_t(line))));
    compile_list(form, false);
    if (!code().empty() && (code().back() & 1)) {
      int op = ilVOpcode(ilVWord(code().back()));
      // The forms that push first lie 32 above the plain ones, so subtracting gives the opcode to
      // compare.
      if (op >= V_PushFirst) op -= 32;
      if (op == V_Call || op == V_NCall) return;
    }
    emit(ilVMakeWord(V_DebugFormEnd, code_, 1));
  }

  // b is the syntax code to record with the load, and it is lost in the in-line forms, which have
  // no room for it. Order of choice: nil has its own instruction, a non-integer after a push
  // replaces the push word, a small integer fits into one word, and the rest goes to the literal
  // table.
  void load_literal(ilValue v, int b) {
    if (v == ilNil) {
      emit(ilVMakeWord(V_LoadNil, b, 0));
    } else if (!is_integer(v) && last_is_push()) {
      code().back() = v;  // an in-line literal pushes acc and loads itself
    } else if (ilIsImmediate(v) && ilVFitsInline(ilGetInt(v))) {
      emit(ilVMakeInlineFixnum(ilGetInt(v)));
    } else {
      emit_lit(V_LoadLiteral, b, v);
    }
  }

  void compile_atom(ilValue x) {
    // A written nil or t carries no syntax code: the implicit mark is kept
    // for the values the compiler supplies itself (an absent else, a bare
    // binding), which the decompiler leaves out and the scanners count as no
    // form.
    if (x == ilNil) {
      emit(ilVMakeWord(V_LoadNil, 0, 0));
    } else if (x == sym.t) {
      emit(ilVMakeWord(V_LoadT, 0, 0));
    } else if (is_symbol(x)) {
      // Tested before variables, because a keyword is a symbol too but evaluates to itself.
      if (is_keyword(x)) return load_literal(x, 0);
      compile_variable(x);
    } else if (ilIsCellOf(x, IL_FUNOBJ)) {
      // A function object standing in a form as a value is loaded as a function rather than as
      // plain data.
      emit_lit(V_LoadFunction, 0, x);
    } else {
      load_literal(x, 0);
    }
  }

  int param_index(const Fn& fn, ilValue s) const {
    // Only names before visible can be found, which is how a sequential let hides the variables
    // not yet stored.
    for (size_t i = 0; i < fn.names.size() && i < fn.visible; ++i)
      if (fn.names[i] == s) return int(i);
    return -1;
  }

  // The lexical word for s seen from the current function, or 0.  Depth 0
  // is the current function's own frame; an outer variable at depth d is
  // found d - 1 parent links out from the environment the current function
  // runs in, which functions without names of their own do not add to.
  ilVWord lex_lookup(ilValue s, bool assign) {
    // The function's own parameters win over outer ones. In DREVO mode the answer is 0 even when
    // the name is found, because parameters are dynamic variables there.
    if (!f_->names.empty()) {
      int i = param_index(*f_, s);
      if (i >= 0) {
        if (f_->mode != ilModeScheme) return 0;
        // Slots count from 1, so names[0] is slot 1.
        return ilVMakeWord(assign ? V_SetSLclVar : V_RefSLclVar, 0, i + 1);
      }
    }
    // levels counts functions visited, depth only those with names. If the current function lies
    // in a nameless one inside a function over (x y), then y is found at depth 1, slot 2; a
    // further function with other names in between would make it depth 2.
    int depth = 1, levels = 1;
    Fn* owner = nullptr;
    int slot = 0;
    for (Fn* fn = f_->outer; fn && levels < kMaxLexDepth; fn = fn->outer, ++levels) {
      if (fn->names.empty()) continue;
      int i = param_index(*fn, s);
      if (i >= 0) {
        owner = fn;
        slot = i + 1;
        break;
      }
      ++depth;
    }
    // An outer DREVO parameter is not lexical, so the search stops without looking further out,
    // and the name is treated as global.
    if (!owner || owner->mode != ilModeScheme) return 0;
    // Marks what load_function reads later: 0x20 on the functions from the current one up to the
    // owner, which reach outside themselves, and 0x10 on the owner, whose slots are used from
    // inside. The lookup thus has an effect even when its result is only tested.
    for (Fn* fn = f_; fn != owner; fn = fn->outer)
      if (fn->fun) fun_cell(fn->fun)->flags |= 0x20;
    if (owner->fun) fun_cell(owner->fun)->flags |= 0x10;
    return ilVMakeWord(assign ? V_SetSLexVar : V_RefSLexVar, depth, slot);
  }

  bool drevo_declared(ilValue s) const { return symbol_cell(s)->var_flags & 0x80; }

  void compile_variable(ilValue x) {
    // A DREVO parameter is referred to through its name word in the function's head. With the name
    // at code[1] and the instruction at 6 the operand is -5.
    if (mode_ == ilModeDrevo) {
      int i = param_index(*f_, x);
      if (i >= 0 && f_->fun) {
        size_t pos = emit(ilVMakeWord(V_RefKLclVar, 0, 0));
        set_operand(pos, long(1 + i) - long(pos));
        return;
      }
      // Reached for names that are not parameters and for any name at top level, where there is no
      // head to point into.
      emit_lit(V_RefKGloVar, 0, x);
      return;
    }
    if (ilVWord w = lex_lookup(x, false)) {
      emit(w);
      return;
    }
    emit_lit(drevo_declared(x) ? V_RefKGloVar : V_RefSGloVar, 0, x);
  }

  // Expects the function in acc. For (f a b) the sequence is push f, load a, push, load b, push,
  // call with 2; simple loads merge with the push before them. Afterwards three words are gone
  // from the stack, the function and its arguments.
  void compile_args_and_call(ilValue args, int op, int b) {
    int n = 0;
    for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++n) {
      push();
      compile(car_of(l), false);
    }
    push();
    emit(ilVMakeWord(op, b, n));
    pop(n + 1);
  }

  void compile_list(ilValue form, bool tail) {
    ilValue head = car_of(form), args = cdr_of(form);
    if (!is_symbol(head)) return compile_computed_call(form, tail);
    // A local variable in the head position hides a special form, macro or function of the same
    // name, so this test must come before iliCheckFormType.
    if (mode_ == ilModeScheme && head != ilNil && lex_lookup(head, false)) {
      compile_variable(head);
      return compile_args_and_call(args, V_Call, 3);
    }
    int kind = iliCheckFormType(head, form);
    switch (kind) {
      case 3:
        if (mode_ == ilModeScheme) {
          // Scheme calls read the function cell, unless the name is a declared DREVO variable,
          // whose value cell is read instead.
          emit_lit(drevo_declared(head) ? V_RefKGloVar : V_RefSGloFun, 0, head);
        } else {
          emit_lit(V_RefKGloFun, 0, head);
        }
        return compile_args_and_call(args, V_Call, 3);
      case 4:
      case 5: {
        int code_ = int(reinterpret_cast<intptr_t>(binary_cell(symbol_cell(head)->function)->fn));
        // A primop's code goes into the low six bits, and 0x80 marks a count outside its limits.
        // (eq a b) gives 21 with two arguments; (eq a) gives 21 + 128 = 149 with one.
        int b = (code_ & 0x3F) | (kind == 5 ? 0x80 : 0);
        int n = 0;
        for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++n) {
          // No function word is pushed for a primop, so the first argument compiles without a push
          // before it, and the stack drops by n rather than n + 1.
          if (n) push();
          compile(car_of(l), false);
        }
        if (n) push();
        emit(ilVMakeWord(V_PCall, b, n));
        pop(n);
        return;
      }
      case 6: {
        if (mode_ == ilModeScheme && std::strcmp(pname(head), "quote") != 0)
          ilWarn("eval", "calling NLambda from Scheme code - %s", ilPrintToString(form).c_str());
        emit_lit(V_RefKGloFun, 0, head);
        push();
        // The arguments are passed unevaluated, as one literal list. The call's operand still
        // gives how many were written.
        load_literal(args, 0);
        push();
        emit(ilVMakeWord(V_NCall, 0, int(ilLength(args))));
        pop(2);
        return;
      }
      case 7: {
        ilValue expansion = iliExpand1(form);
        // Catches a macro that returns its own form in one step; longer cycles run into the
        // nesting bound in compile.
        if (same_form(expansion, form)) ilErrorWithValue("eval", "possibly infinite macro expansion", form);
        keep_value(expansion);
        return compile(expansion, tail);
      }
      case 8: {
        // The function is not known yet. Scheme compiles a normal call under code 8, while DREVO
        // adds a verify word between the function reference and the arguments.
        if (mode_ == ilModeScheme) {
          emit_lit(drevo_declared(head) ? V_RefKGloVar : V_RefSGloFun, 0, head);
          return compile_args_and_call(args, V_Call, 8);
        }
        emit_lit(V_RefKGloFun, 0, head);
        size_t verify = emit(ilVMakeWord(V_VerifyFun, 0, 0));
        compile_args_and_call(args, V_Call, 8);
        // The verify word gets the distance to the call word, the last one emitted: from 5 to a
        // call at 9 it is 4. It can be set only once the arguments have been compiled.
        set_operand(verify, long(code().size() - 1) - long(verify));
        return;
      }
      default:
        return compile_special(kind, form, args, tail);
    }
  }

  void compile_computed_call(ilValue form, bool tail) {
    ilValue head = car_of(form), args = cdr_of(form);
    // ((nlambda ...) a b): the arguments are passed as a literal list, as for a named nlambda.
    if (mode_ == ilModeDrevo && ilIsListWord(head) && car_of(head) == sym.nlambda) {
      compile(head, false);
      push();
      load_literal(args, 0);
      push();
      emit(ilVMakeWord(V_NCall, 0, int(ilLength(args))));
      pop(2);
      return;
    }
    if (mode_ == ilModeDrevo && ilIsListWord(head) && car_of(head) == sym.macro) {
      // The macro expression is made into its function, which expands the
      // form at once.
      ilValue fn = make_function(S_MACRO, nth_arg(head, 1), cdr_of(cdr_of(head)), ilNil, false);
      // The expansion happens while compiling, so the macro function itself leaves nothing in the
      // code.
      ilValue expansion = apply_macro(fn, form);
      if (same_form(expansion, form)) ilErrorWithValue("eval", "possibly infinite macro expansion", form);
      keep_value(expansion);
      return compile(expansion, tail);
    }
    compile(head, false);
    compile_args_and_call(args, V_Call, 3);
  }

  // ---- special forms --------------------------------------------------------
  [[noreturn]] void form_error(int code_, const char* msg, ilValue form) {
    // Forms without a syntax name are reported under "eval".
    ilErrorWithValue(iliSyntaxName(code_)[0] ? iliSyntaxName(code_) : "eval", msg, form);
  }

  void check_variable(int code_, ilValue v, ilValue form) {
    if (!is_symbol(v) || v == ilNil) form_error(code_, "variable name must be a symbol", form);
    if (v == sym.t) form_error(code_, "illegal variable name", form);
    if (is_keyword(v)) form_error(code_, "keyword cannot be used as variable name", form);
  }

  // Only the last form inherits the tail flag. An empty list of forms emits nothing, so acc keeps
  // what it held; callers that need a value for that case load one.
  void compile_body(ilValue forms, bool tail) {
    for (ilValue l = forms; ilIsListWord(l); l = cdr_of(l))
      compile(car_of(l), tail && cdr_of(l) == ilNil);
  }

  void compile_special(int code_, ilValue form, ilValue args, bool tail) {
    // The counts and templates of the table were checked by iliCheckFormType when it returned the
    // code, so required arguments are taken below without another test.
    long n = ilLength(args);
    switch (code_) {
      case S_IF: return compile_if(form, args, n, tail);
      case S_WHILE: {
        // The exit branch loads t, so a finished loop yields t. It lands after the end word, which
        // the backward branch also keeps from being reached in sequence.
        size_t top = here();
        compile(car_of(args), false);
        size_t out = emit(ilVMakeWord(V_BranchIfNilLoadT, 0, 0));
        compile_body(cdr_of(args), false);
        branch_back(top);
        form_end(code_, n, tail);
        resolve(out);
        return;
      }
      case S_WHEN:
      case S_UNLESS: {
        compile(car_of(args), false);
        // The skipped body must leave nil: for when the failed test already is nil, for unless the
        // branch itself loads it.
        size_t out = emit(ilVMakeWord(code_ == S_WHEN ? V_BranchIfNil : V_BranchIfNonNilLoadNil, 0, 0));
        compile_body(cdr_of(args), false);
        form_end(code_, n, tail);
        resolve(out);
        return;
      }
      case S_AND:
      case S_OR: {
        // (and) gives t and (or) gives nil; the syntax code on the load tells them from a written
        // constant.
        if (n == 0) {
          emit(ilVMakeWord(code_ == S_AND ? V_LoadT : V_LoadNil, code_, 0));
          return form_end(code_, 0, tail);
        }
        std::vector<size_t> outs;
        for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) {
          compile(car_of(l), false);
          // Each argument but the last can end the form early, and its value stays in acc as the
          // result.
          if (cdr_of(l) != ilNil)
            outs.push_back(emit(ilVMakeWord(code_ == S_AND ? V_BranchIfNil : V_BranchIfNonNil, 0, 0)));
        }
        form_end(code_, n, tail);
        for (size_t o : outs) resolve(o);
        return;
      }
      case S_COND: return compile_cond(form, args, n, tail);
      case S_PROGN:
      case S_BEGIN:
        compile_body(args, tail);
        return form_end(code_, n, tail);
      case S_PROG1:
      case S_PROG2: {
        // With two forms the second is both the last and the result, so nothing has to be saved.
        if (code_ == S_PROG2 && n == 2) {
          compile_body(args, false);
          return form_end(code_, n, tail);
        }
        ilValue rest = args;
        if (code_ == S_PROG2) {
          compile(car_of(rest), false);
          rest = cdr_of(rest);
        }
        compile(car_of(rest), false);
        // The result waits on the value stack while the remaining forms run, and is popped back
        // into acc at the end.
        push();
        compile_body(cdr_of(rest), false);
        emit(ilVMakeWord(V_PopVS, 0, 0));
        pop(1);
        return form_end(code_, n, tail);
      }
      case S_SETQ: {
        ilValue var = car_of(args);
        // Tested ahead of check_variable, which would report the same mistake with other words.
        if (is_keyword(var)) form_error(code_, "keyword cannot be used as variable", form);
        check_variable(code_, var, form);
        compile(nth_arg(args, 1), false);
        return assign(var, code_);
      }
      case S_DEFVAR: {
        ilValue var = car_of(args);
        check_variable(code_, var, form);
        if (mode_ == ilModeScheme) {
          // Without a value the variable starts as nil, marked as supplied by the compiler.
          if (n >= 2) compile(nth_arg(args, 1), false); else emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
          emit_lit(V_DefSGloVar, code_, var);
          return;
        }
        if (n >= 2) compile(nth_arg(args, 1), false); else emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
        return assign(var, code_);
      }
      case S_QUOTE: {
        // Chooses as load_literal does, but t has an instruction of its own and the quote code is
        // recorded wherever the word has room for it.
        ilValue datum = car_of(args);
        if (datum == sym.t) {
          emit(ilVMakeWord(V_LoadT, code_, 0));
        } else if (ilIsImmediate(datum) && ilVFitsInline(ilGetInt(datum))) {
          emit(ilVMakeInlineFixnum(ilGetInt(datum)));
        } else if (datum != ilNil && !is_integer(datum) && last_is_push()) {
          code().back() = datum;
        } else if (datum == ilNil) {
          emit(ilVMakeWord(V_LoadNil, code_, 0));
        } else {
          emit_lit(V_LoadLiteral, code_, datum);
        }
        return;
      }
      case S_LET: return mode_ == ilModeScheme ? compile_scheme_let(form, args, n) : compile_let(form, args, n, tail);
      case S_PROG: return compile_prog(form, args, n, tail);
      case S_GO: {
        if (mode_ == ilModeScheme) form_error(code_, "not supported in Scheme", form);
        ilValue label = car_of(args);
        if (!is_symbol(label) || label == ilNil) form_error(code_, "computed go in prog is not supported", form);
        // The label goes in as a literal and is not compared here with the labels of the
        // surrounding prog.
        emit_lit(V_ProgGo, code_, label);
        return;
      }
      case S_LAMBDA:
      case S_NLAMBDA:
      case S_MACRO: {
        // An nlambda is refused before its parameter list is looked at.
        if (code_ == S_NLAMBDA && mode_ == ilModeScheme) form_error(code_, "Scheme does not allow NLambdas", form);
        ilValue fn = make_function(code_, car_of(args), cdr_of(args), ilNil, false);
        return load_function(fn, code_);
      }
      case S_DEFUN:
      case S_DEF:
      case S_PROCEDURE:
      case S_NPROCEDURE:
      case S_MPROCEDURE:
      case S_DEFINE:
        return compile_definition(code_, form, args);
      case 16:
      case 17:
      case 18:
        return compile_case(code_, form, args, n, tail);
      case 22: {
        ilValue var = car_of(args);
        check_variable(code_, var, form);
        // The upper limit is evaluated first and pushed; the lower limit follows in acc, where
        // ForBegin expects it.
        compile(nth_arg(args, 2), false);
        push();
        compile(nth_arg(args, 1), false);
        size_t begin = emit(ilVMakeWord(V_ForBegin, 0, 0));
        // ForBegin puts one more word on the stack, which is counted by hand because no push word
        // is emitted. Together with the limit that makes the two dropped at the end.
        if (++f_->depth > f_->max_depth) f_->max_depth = f_->depth;
        // The loop starts at the assignment, so the variable is set anew for each pass. An empty
        // range leaves from ForBegin straight past the end word.
        size_t top = here();
        assign(var, code_);
        compile_body(cdr_of(cdr_of(cdr_of(args))), false);
        size_t check = emit(ilVMakeWord(V_ForCheck, 0, 0));
        set_operand(check, long(top) - long(check));
        form_end(code_, n, tail);
        resolve(begin);
        pop(2);
        return;
      }
      case 23:
      case 24:
      case 25:
      case 26: {
        ilValue var = car_of(args);
        // Loops over several variables and foreach's mapping forms become
        // calls of the mapping functions.
        if (code_ == 23 && (!is_symbol(var) || var == ilNil || iliForeachNamesMapper(args))) {
          ilValue expansion = iliExpandForeach(form);
          keep_value(expansion);
          ilValue mapper = car_of(expansion);
          // The mapping call carries foreach's code, so that the code reads
          // back as the foreach it was written as.
          if (mode_ == ilModeDrevo && iliCheckFormType(mapper, expansion) == 3) {
            // Replaces the code 3 of a normal call with foreach's own; the arguments are those of
            // the mapping call.
            emit_lit(V_RefKGloFun, 0, mapper);
            compile_args_and_call(cdr_of(expansion), V_Call, code_);
            return;
          }
          compile(expansion, tail);
          return;
        }
        // setof over several variables is rewritten, while forall and exists with a list of
        // variables are refused below.
        if (code_ == 25 && (!is_symbol(var) || var == ilNil)) {
          compile(iliExpandSetof(form), tail);
          return;
        }
        if (!is_symbol(var) || var == ilNil)
          form_error(code_, "not yet implemented for lists of variables", form);
        check_variable(code_, var, form);
        static const int begins[] = {V_ForeachBegin, V_ForallBegin, V_SetofBegin, V_ExistsBegin};
        // Stack words that the four loops keep while they run, in the order foreach, forall,
        // setof, exists. The begin instruction pushes them, so the depth is raised directly.
        static const int words[] = {2, 2, 5, 2};
        compile(nth_arg(args, 1), false);
        size_t begin = emit(ilVMakeWord(begins[code_ - 23], 0, 0));
        f_->depth += words[code_ - 23];
        if (f_->depth > f_->max_depth) f_->max_depth = f_->depth;
        size_t top = here();
        assign(var, code_);
        compile_body(cdr_of(cdr_of(args)), false);
        // Depends on the check opcode being the begin opcode plus one for all four loops.
        size_t check = emit(ilVMakeWord(begins[code_ - 23] + 1, 0, 0));
        set_operand(check, long(top) - long(check));
        form_end(code_, n, tail);
        // Where the begin instruction goes when there is nothing to loop over: past the body and
        // the end word.
        resolve(begin);
        pop(words[code_ - 23]);
        return;
      }
      case 44:
      case 45: {
        // The two codes differ in the first argument, which is taken as written for 45 and
        // evaluated for 44.
        if (code_ == 45) load_literal(car_of(args), 0); else compile(car_of(args), false);
        emit_lit(V_GetProp, code_, nth_arg(args, 1));
        return;
      }
      case 46:
      case 47: {
        if (code_ == 47) load_literal(car_of(args), 0); else compile(car_of(args), false);
        // The object waits on the stack while the new value is computed; the property name is a
        // literal.
        push();
        compile(nth_arg(args, 1), false);
        emit_lit(V_PutProp, code_, nth_arg(args, 2));
        pop(1);
        return;
      }
      case 48:
      case 49:
      case 50:
      case 51:
        return compile_increment(code_, form, car_of(args));
      case 52:
      case 53: {
        ilValue var = car_of(args);
        check_variable(code_, var, form);
        // (setqbitfield1 x v b) becomes (_setbitfield x v b), whose result is then stored in x.
        ilValue call = ilCons(ilIntern("_setbitfield"), args);
        keep_value(call);
        compile(call, false);
        return assign(var, S_SETQ);
      }
      case 54: {
        for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) {
          ilValue d = car_of(l);
          if (!ilIsListWord(d)) form_error(code_, "illegal declaration", form);
          // A declaration has the shape (arrayref name size). It becomes (makeVector size) with
          // the result assigned to name.
          if (std::strcmp(pname(car_of(d)), "arrayref") != 0 || ilLength(d) != 3 || !is_symbol(nth_arg(d, 1)))
            form_error(code_, "illegal array declaration", form);
          ilValue make = ilList2(ilIntern("makeVector"), nth_arg(d, 2));
          keep_value(make);
          compile(make, false);
          assign(nth_arg(d, 1), S_SETQ);
        }
        return form_end(code_, n, tail);
      }
      case 55:
      case 56:
      case 57: {
        ilValue last = ilNil;
        for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) {
          SymbolCell* c = symbol_cell(car_of(l));
          last = car_of(l);
          // These declarations act while the form is compiled, so forms compiled after this one
          // already see them.
          if (code_ == 57) {
            import_drevo_var(car_of(l));
            continue;
          }
          if (c->function) {
            ilWarn(iliSyntaxName(code_), "function %s is already defined, declaration ignored", c->pname);
            continue;
          }
          // Code 56 sets 0x10 for a function that evaluates its arguments, code 55 sets 0x20 for
          // an nlambda. iliCheckFormType reads these bits while the symbol has no function.
          c->fn_flags = uint8_t((c->fn_flags & ~0x30) | (code_ == 56 ? 0x10 : 0x20));
        }
        if (code_ == 57) emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
        else emit_lit(V_LoadLiteral, S_QUOTE, last);
        return;
      }
      case 58:
      case 59:
      case 60:
      case 61:
      case 62:
      case 88: {
        // A call in which some arguments are taken as written.
        auto quoted = [code_](int i) {
          // Positions count from 0: 58 quotes every argument, 59 the second, 60 the third, and 61,
          // 62 and 88 the first.
          return code_ == 58 || (code_ == 59 && i == 1) || (code_ == 60 && i == 2) ||
                 ((code_ == 61 || code_ == 62 || code_ == 88) && i == 0);
        };
        emit_lit(V_RefKGloFun, 0, car_of(form));
        int i = 0;
        for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++i) {
          push();
          if (quoted(i)) load_literal(car_of(l), 0); else compile(car_of(l), false);
        }
        push();
        emit(ilVMakeWord(V_Call, code_, i));
        pop(i + 1);
        return;
      }
      case 63:
      case 64: {
        ilValue rest = code_ == 63 ? cdr_of(args) : args;
        ilValue port = code_ == 63 ? car_of(args) : ilIntern("piport");
        ilValue vars = cdr_of(rest);
        // (fscanf p fmt a b) becomes (_fscanf p fmt '(a b)), so the callee gets the names of the
        // variables to fill. scanf does the same with piport as the port.
        ilValue call = ilList4(ilIntern("_fscanf"), port, car_of(rest), ilList2(ilIntern("quote"), vars));
        keep_value(call);
        if (mode_ == ilModeScheme) {
          // Scheme variables live in slots that a name alone does not reach, so the environment is
          // added as one more argument.
          ilRplacd(cdr_of(cdr_of(cdr_of(call))), ilCons(ilCons(ilIntern("theEnvironment"), ilNil), ilNil));
        }
        return compile(call, tail);
      }
      case 65: {
        ilValue var = car_of(args);
        if (var != ilNil && !is_symbol(var)) form_error(code_, "argument #1 must be a symbol or nil", form);
        // (sprintf s fmt x) becomes (_sprintf fmt x) followed by a store into s. With nil in the
        // first place the text is only returned.
        ilValue call = ilCons(ilIntern("_sprintf"), cdr_of(args));
        keep_value(call);
        compile(call, false);
        if (var != ilNil) assign(var, S_SETQ);
        return;
      }
      case 66:
      case 67:
      case 68:
      case 69: {
        // The first argument (the body for measureTime) runs as a function
        // without parameters.
        ilValue body = code_ == 69 ? args : ilCons(car_of(args), ilNil);
        // The wrapped form must not run before the call, so it becomes the body of a function that
        // is handed over uncalled. (errset (f x) t) passes a function with the body (f x), and
        // then t.
        keep_value(body);
        ilValue fn = make_function(S_LAMBDA, ilNil, body, ilNil, false);
        emit_lit(V_RefKGloFun, 0, car_of(form));
        push();
        load_function(fn, S_LAMBDA);
        int count = 1;
        // measureTime has taken all its arguments as the body, so nothing more is passed and the
        // count stays 1.
        if (code_ != 69)
          for (ilValue l = cdr_of(args); ilIsListWord(l); l = cdr_of(l), ++count) {
            push();
            compile(car_of(l), false);
          }
        push();
        emit(ilVMakeWord(V_Call, code_, count));
        pop(count + 1);
        return;
      }
      case 73:
      case 74:
        return compile_local_args(code_, form, args);
      case 80:
        return compile_do(form, args);
      case 76:
      case 77:
        return compile_letseq(code_, form, args);
      case 84: {
        // With an argument this is an ordinary call under the form's own code, not the special
        // form.
        if (n == 1) {
          emit_lit(V_RefKGloFun, 0, car_of(form));
          compile_args_and_call(args, V_Call, code_);
          return;
        }
        // The environment makes the variables of all surrounding functions reachable, not just one
        // looked up by name, so the whole chain is marked as captured.
        if (mode_ == ilModeScheme)
          for (Fn* o = f_; o; o = o->outer)
            if (o->fun) fun_cell(o->fun)->flags |= 0x10;
        emit(ilVMakeWord(V_TheEnvironment, mode_ == ilModeScheme ? 1 : 0, 0));
        return;
      }
      case 85:
        emit(ilVMakeWord(V_Break, 0, 0));
        return;
      default:
        form_error(code_, mode_ == ilModeScheme ? "not yet implemented for Scheme" : "not supported in DREVO", form);
    }
  }

  // Stores acc in a variable. code_ records which form made the store.
  void assign(ilValue var, int code_) {
    if (mode_ == ilModeDrevo) {
      int i = param_index(*f_, var);
      if (i >= 0 && f_->fun) {
        size_t pos = emit(ilVMakeWord(V_SetKLclVar, code_, 0));
        // As in compile_variable, the operand is the distance back to the parameter's name word in
        // the head.
        set_operand(pos, long(1 + i) - long(pos));
      } else {
        emit_lit(V_SetKGloVar, code_, var);
      }
      return;
    }
    if (ilVWord w = lex_lookup(var, true)) {
      // A store in the function's own slot has its byte free for the syntax code. For an outer
      // variable the byte holds the depth, so the code is not recorded.
      if (ilVOpcode(w) == V_SetSLclVar) w = ilVMakeWord(V_SetSLclVar, code_, ilVOperand(w));
      emit(w);
      return;
    }
    emit_lit(drevo_declared(var) ? V_SetKGloVar : V_SetSGloVar, code_, var);
  }

  void compile_increment(int code_, ilValue form, ilValue var) {
    check_variable(code_, var, form);
    if (mode_ == ilModeScheme) {
      if (ilVWord w = lex_lookup(var, false)) {
        // Depth 0 means the function's own slot; an outer variable passes on the depth that
        // lex_lookup found.
        int depth = ilVOpcode(w) == V_RefSLexVar ? ilVByte(w) : 0;
        emit(ilVMakeWord(V_LRefLexVar, depth, ilVOperand(w)));
      } else {
        emit_lit(V_LRefGloVar, drevo_declared(var) ? 69 : 73, var);
      }
    } else {
      int i = param_index(*f_, var);
      if (i >= 0 && f_->fun) {
        size_t pos = emit(ilVMakeWord(V_LRefGloVar, 68, 0));
        set_operand(pos, long(1 + i) - long(pos));
      } else {
        emit_lit(V_LRefGloVar, 69, var);
      }
    }
    // The variable's place has been loaded by the word before. Codes 48 and 50 add -1, 49 and 51
    // add 1, and the code itself tells the prefix forms from the postfix ones.
    emit(ilVMakeWord(V_AssignOp, code_, code_ == 48 || code_ == 50 ? -1 : 1));
  }

  // case, caseq and decode: the key stays in acc while the clauses compare.
  void compile_case(int code_, ilValue form, ilValue args, long n, bool tail) {
    compile(car_of(args), false);
    std::vector<size_t> outs;
    ilValue else_sym = ilIntern("else");
    for (ilValue l = cdr_of(args); ilIsListWord(l); l = cdr_of(l)) {
      ilValue clause = car_of(l);
      if (!ilIsListWord(clause) || !proper_list(clause)) form_error(code_, "illegal clause form", form);
      ilValue head = car_of(clause);
      // A head with a single element counts as that element, so ((a) x) compiles like (a x).
      if (ilIsListWord(head) && cdr_of(head) == ilNil) {
        if (code_ == 18) ilWarn(iliSyntaxName(code_), "non-atom comparator - %s", ilPrintToString(head).c_str());
        head = car_of(head);
      }
      // Stays at this value for a catch-all clause, which has no failing branch to patch.
      size_t fail = SIZE_MAX;
      if (head == sym.t || head == else_sym) {
        // The catch-all head is written, so it carries what it was: t, or
        // the else keyword's code, for the decompiler to give back.
        emit(ilVMakeWord(V_LoadT, head == sym.t ? 0 : S_ELSE, 0));
      } else if (ilIsListWord(head)) {
        if (!proper_list(head)) form_error(code_, "bad comparators in a clause", form);
        if (code_ == 18) ilWarn(iliSyntaxName(code_), "non-atom comparator - %s", ilPrintToString(head).c_str());
        std::vector<ilValue> items;
        for (ilValue c = head; ilIsListWord(c); c = cdr_of(c)) items.push_back(car_of(c));
        // The count travels in the one-byte field of the block word.
        if (items.size() > 255) form_error(code_, "too many comparators (> 255) in a clause", form);
        // The branch is followed by a block word that gives the number of comparators and where
        // they start in the literals. case compares them with one instruction, the other two forms
        // with another.
        fail = emit(ilVMakeWord(code_ == 16 ? V_BranchIfNmember : V_BranchIfNmemq, 0, 0));
        size_t block = raw(ilVMakeWord(V_LitBlock, int(items.size()), 0));
        lit_block(block, items);
      } else if (ilIsImmediate(head) && ilVFitsInline(ilGetInt(head))) {
        fail = emit(ilVMakeWord(V_BranchIfNeqx, 0, 0));
        // Emitted raw because it is an operand of the branch before it, not a load to be merged.
        raw(ilVMakeInlineFixnum(ilGetInt(head)));
      } else if (ilIsImmediate(head)) {
        fail = emit(ilVMakeWord(V_BranchIfNequalx, 0, 0));
        size_t load = raw(ilVMakeWord(V_LoadLiteral, 0, 0));
        lit_ref(load, head);
      } else {
        // Only case compares by structure, and only for non-symbols such as strings; symbols and
        // the other two forms use identity.
        bool by_equal = code_ == 16 && !is_symbol(head);
        fail = emit(ilVMakeWord(by_equal ? V_BranchIfNequal : V_BranchIfNeq, 0, 0));
        raw(head);
      }
      compile_body(cdr_of(clause), tail);
      if (tail) tail_return(); else outs.push_back(emit(ilVMakeWord(V_BranchForward, 0, 0)));
      // Follows the clause's exit, while the failed comparison lands just after it, at the start
      // of the next clause.
      form_end(S_CLAUSE, ilLength(clause), false);
      if (fail != SIZE_MAX) resolve(fail);
    }
    // Reached when no clause matched.
    emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
    form_end(code_, n, tail);
    for (size_t o : outs) resolve(o);
  }

  // The stores of a sequential or recursive let into the slots of the
  // function that the let became; valid only as the start of its body.
  void compile_local_args(int code_, ilValue form, ilValue args) {
    // In debug code the function's entry point stands between.
    if (!f_->fun || f_->code.empty() || !(ilVWord(f_->code.back()) & 1) ||
        (ilVOpcode(ilVWord(f_->code.back())) != V_CodeBegin &&
         ilVOpcode(ilVWord(f_->code.back())) != V_DebugEnterFun))
      ilErrorWithValue(iliSyntaxName(code_), "INTERNAL: body/local form not at function entry\n", form);
    size_t slot = 0;
    // For a sequential let nothing is visible at first. In (let* ((a 1) (b a)) ...) the value of a
    // sees neither variable and the value of b sees a, because visible is 1 by then. In the
    // recursive form the names are visible throughout.
    if (code_ == 74) f_->visible = 0;
    for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++slot) {
      compile(car_of(l), false);
      if (f_->mode == ilModeScheme) {
        emit(ilVMakeWord(V_SetSLclVar, code_, int(slot + 1)));
      } else {
        size_t pos = emit(ilVMakeWord(V_SetKLclVar, code_, 0));
        set_operand(pos, long(1 + slot) - long(pos));
      }
      if (code_ == 74) f_->visible = slot + 1;
    }
    // Must be undone before the body proper, which may use all the variables.
    f_->visible = SIZE_MAX;
  }

  // letseq (let*) and letrec: a function over the variables whose body
  // first stores the values, called with placeholder arguments.
  void compile_letseq(int code_, ilValue form, ilValue args) {
    // (let* ((a 1) (b a)) body) becomes a function over (a b) with the body (_ilSeqArgs 1 a) body.
    // The bare-variable form of a binding counts as one with the value nil.
    ilValue bindings = car_of(args);
    if (!proper_list(bindings)) form_error(code_, "local bindings must be a proper list", form);
    ilValue vars = ilNil, inits = ilNil;
    int count = 0;
    for (ilValue l = bindings; ilIsListWord(l); l = cdr_of(l), ++count) {
      ilValue b = car_of(l), var = b, init = ilNil;
      if (ilIsListWord(b)) {
        if (!proper_list(b) || ilLength(b) > 2) form_error(code_, "bad variable binding form", form);
        var = car_of(b);
        init = nth_arg(b, 1);
      }
      check_variable(code_, var, form);
      vars = ilCons(var, vars);
      keep_value(vars);
      inits = ilCons(init, inits);
      keep_value(inits);
    }
    vars = ilReverse(vars);
    keep_value(vars);
    // The inner form decides the visibility rule: compile_local_args reads it from the syntax code
    // of this head.
    ilValue stores = ilCons(ilIntern(code_ == 76 ? "_ilSeqArgs" : "_ilRecArgs"), ilReverse(inits));
    keep_value(stores);
    ilValue body = ilCons(stores, cdr_of(args));
    keep_value(body);
    ilValue fn = make_function(S_LAMBDA, vars, body, ilNil, false);
    emit_lit(V_LoadFunction, S_LET, fn);
    push();
    // The DREVO sequential let passes placeholders of another kind than the rest, which start with
    // unbound slots.
    bool original = mode_ == ilModeDrevo && code_ == 76;
    emit(ilVMakeWord(original ? V_ArgsOriginal : V_ArgsUnbound, 0, count));
    // One instruction pushes all the placeholders, so the depth is raised by their number here.
    f_->depth += count;
    if (f_->depth > f_->max_depth) f_->max_depth = f_->depth;
    emit(ilVMakeWord(mode_ == ilModeScheme ? V_ICall : V_Call, code_, count));
    pop(count + 1);
  }

  void compile_if(ilValue form, ilValue args, long n, bool tail) {
    ilValue then_sym = ilIntern("then"), else_sym = ilIntern("else");
    bool keywords = false;
    // Only the form's own elements are searched, so a then or else inside a nested form does not
    // count.
    for (ilValue l = cdr_of(args); ilIsListWord(l); l = cdr_of(l))
      if (car_of(l) == then_sym || car_of(l) == else_sym) keywords = true;
    if (!keywords) {
      if (n > 3) form_error(S_IF, "too many arguments (missing then?)", form);
      compile(car_of(args), false);
      size_t to_else = emit(ilVMakeWord(V_BranchIfNil, 0, 0));
      // Both branches get the tail flag, so a call at the end of either can become a tail call.
      compile(nth_arg(args, 1), tail);
      size_t out = 0;
      if (tail) tail_return(); else out = emit(ilVMakeWord(V_BranchForward, 0, 0));
      resolve(to_else);
      // A missing else branch yields nil, marked as supplied by the compiler.
      if (n == 3) compile(nth_arg(args, 2), tail); else emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
      form_end(S_IF, n, tail);
      if (!tail) resolve(out);
      return;
    }
    ilValue rest = cdr_of(args);
    // (if x else y) passes this test but is stopped below for its empty then part.
    if (car_of(rest) == then_sym) rest = cdr_of(rest);
    else if (car_of(rest) != else_sym) form_error(S_IF, "too many arguments (missing then?)", form);
    compile(car_of(args), false);
    // The S_THEN mark keeps the record that the form was written with keywords.
    size_t to_else = emit(ilVMakeWord(V_BranchIfNil, S_THEN, 0));
    if (rest == ilNil || car_of(rest) == else_sym) form_error(S_IF, "empty then clause", form);
    while (ilIsListWord(rest) && car_of(rest) != else_sym) {
      compile(car_of(rest), false);
      rest = cdr_of(rest);
    }
    size_t out = 0;
    bool has_else = ilIsListWord(rest);
    if (has_else) {
      // In tail position the then part ends with a return that carries S_ELSE, so the place of the
      // keyword stays marked there too.
      if (tail) emit(ilVMakeWord(V_FunReturn, S_ELSE, 0));
      else out = emit(ilVMakeWord(V_BranchForward, S_ELSE, 0));
    }
    resolve(to_else);
    // When the test fails acc holds nil, so a missing or empty else part needs no load to give
    // nil.
    if (has_else) compile_body(cdr_of(rest), false);
    form_end(S_IF, n, tail);
    if (has_else && !tail) resolve(out);
  }

  void compile_cond(ilValue form, ilValue args, long n, bool tail) {
    std::vector<size_t> outs;
    for (ilValue l = args; ilIsListWord(l); l = cdr_of(l)) {
      ilValue clause = car_of(l);
      // A nil clause ends the cond with nil. The clauses after it are not compiled.
      if (clause == ilNil && mode_ == ilModeDrevo) {
        emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
        if (tail) tail_return(); else outs.push_back(emit(ilVMakeWord(V_BranchForward, 0, 0)));
        form_end(S_CLAUSE, 0, false);
        break;
      }
      if (!ilIsListWord(clause) || !proper_list(clause)) form_error(S_COND, "illegal clause form", form);
      ilValue body = cdr_of(clause);
      // (test => f) calls f with the value of the test. That value is pushed before f is computed,
      // since both pass through acc.
      if (mode_ == ilModeScheme && ilIsListWord(body) && is_symbol(car_of(body)) &&
          std::strcmp(pname(car_of(body)), "=>") == 0) {
        if (ilLength(body) != 2) form_error(S_COND, "can have only one form after '=>'", form);
        compile(car_of(clause), false);
        size_t next = emit(ilVMakeWord(V_BranchIfNil, 83, 0));
        push();
        compile(nth_arg(body, 1), false);
        emit(ilVMakeWord(V_CondImply, 0, 1));
        pop(1);
        if (tail) tail_return(); else outs.push_back(emit(ilVMakeWord(V_BranchForward, 0, 0)));
        form_end(S_CLAUSE, ilLength(clause), false);
        resolve(next);
        continue;
      }
      compile(car_of(clause), false);
      size_t next = emit(ilVMakeWord(V_BranchIfNil, 0, 0));
      // A clause without a body emits nothing here, so the value of its test is the result.
      compile_body(body, tail);
      if (tail) tail_return(); else outs.push_back(emit(ilVMakeWord(V_BranchForward, 0, 0)));
      form_end(S_CLAUSE, ilLength(clause), false);
      resolve(next);
    }
    // Falling through all the clauses leaves the nil of the last failed test as the value.
    form_end(S_COND, n, tail);
    for (size_t o : outs) resolve(o);
  }

  void compile_let(ilValue form, ilValue args, long n, bool tail) {
    ilValue bindings = car_of(args);
    if (!proper_list(bindings)) form_error(S_LET, "local bindings must be a proper list", form);
    if (cdr_of(args) == ilNil) form_error(S_LET, "body must not be empty", form);
    std::vector<ilValue> vars;
    for (ilValue l = bindings; ilIsListWord(l); l = cdr_of(l)) {
      ilValue b = car_of(l), var = b;
      if (ilIsListWord(b)) {
        if (!proper_list(b) || ilLength(b) > 2) form_error(S_LET, "bad variable binding form", form);
        var = car_of(b);
      }
      check_variable(S_LET, var, form);
      // The initial values are computed one after another onto the stack and bound together
      // afterwards, so they see the outer values of the variables.
      if (ilIsListWord(b) && cdr_of(b) != ilNil) compile(nth_arg(b, 1), false);
      else emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
      push();
      vars.push_back(var);
    }
    // The number of variables is stored in a one-byte field.
    if (vars.size() > 255) form_error(S_LET, "bad variable binding form", form);
    if (!vars.empty()) {
      size_t pos = emit(ilVMakeWord(V_KLetBegin, int(vars.size()), 0));
      // The names lie as consecutive literals, in the same order as the values pushed.
      lit_block(pos, vars);
      pop(int(vars.size()));
    }
    // The body does not get the tail flag: the end word, which closes the bindings, has to run
    // after its last form.
    compile_body(cdr_of(args), false);
    if (vars.empty()) return form_end(S_LET, n, tail);
    if (tail) emit(ilVMakeWord(V_EndReturn, S_LET, int(n)));
    else emit(ilVMakeWord(V_KLetEnd, int(vars.size()), int(n)));
  }

  // The variables and initial forms of a Scheme let's (var init) pairs,
  // in order; both lists are kept from the collector.
  void split_let_bindings(ilValue form, ilValue bindings, ilValue* vars_out, ilValue* inits_out) {
    // The lists grow at the front and are turned round at the end. Each new pair is kept, because
    // the next ilCons may start a collection.
    ilValue vars = ilNil, inits = ilNil;
    for (ilValue l = bindings; ilIsListWord(l); l = cdr_of(l)) {
      ilValue b = car_of(l);
      if (!ilIsListWord(b) || !proper_list(b) || ilLength(b) != 2) form_error(S_LET, "illegal binding form", form);
      check_variable(S_LET, car_of(b), form);
      vars = ilCons(car_of(b), vars);
      keep_value(vars);
      inits = ilCons(nth_arg(b, 1), inits);
      keep_value(inits);
    }
    vars = ilReverse(vars);
    keep_value(vars);
    inits = ilReverse(inits);
    keep_value(inits);
    *vars_out = vars;
    *inits_out = inits;
  }

  // (let name ((v init)...) body...): the function bound to name by a
  // letrec, called with the initial values.
  void compile_named_let(ilValue form, ilValue args) {
    // (let loop ((i 0)) body) becomes ((letrec ((loop (lambda (i) body))) loop) 0). The initial
    // values are compiled outside the letrec, so they do not see the new name.
    ilValue name = car_of(args), bindings = nth_arg(args, 1);
    if (!proper_list(bindings)) form_error(S_LET, "local bindings must be a proper list", form);
    if (cdr_of(cdr_of(args)) == ilNil) form_error(S_LET, "body must not be empty", form);
    ilValue vars, inits;
    split_let_bindings(form, bindings, &vars, &inits);
    ilValue lambda = ilCons(ilIntern("lambda"), ilCons(vars, cdr_of(cdr_of(args))));
    keep_value(lambda);
    ilValue letrec = ilList3(ilIntern("letrec"), ilCons(ilList2(name, lambda), ilNil), name);
    keep_value(letrec);
    compile(letrec, false);
    compile_args_and_call(inits, V_Call, 79);
  }

  // (do ((v init step)...) (test result...) body...): a loop in a function
  // over the variables, called with the initial values.
  void compile_do(ilValue form, ilValue args) {
    if (mode_ != ilModeScheme) form_error(80, "not supported in DREVO", form);
    ilValue specs = car_of(args), test = nth_arg(args, 1);
    if (!ilIsListWord(test)) form_error(80, "test form must not be empty", form);
    ilValue vars = ilNil, inits = ilNil, steps = ilNil;
    for (ilValue l = specs; ilIsListWord(l); l = cdr_of(l)) {
      ilValue b = car_of(l);
      // A binding that is not a proper list gets length 0 and fails the same test as one of the
      // wrong length.
      long len = ilIsListWord(b) && proper_list(b) ? ilLength(b) : 0;
      if (len < 2 || len > 3 || !is_symbol(car_of(b))) form_error(80, "bad iteration binding form", form);
      vars = ilCons(car_of(b), vars);
      keep_value(vars);
      inits = ilCons(nth_arg(b, 1), inits);
      keep_value(inits);
      // Without a step expression the variable itself serves as its step, so it keeps its value.
      steps = ilCons(len == 3 ? nth_arg(b, 2) : car_of(b), steps);
      keep_value(steps);
    }
    vars = ilReverse(vars);
    keep_value(vars);
    inits = ilReverse(inits);
    keep_value(inits);
    steps = ilReverse(steps);
    keep_value(steps);
    ilValue step = ilCons(ilIntern("_ilParArgs"), steps);
    keep_value(step);
    ilValue loop_body = ilAppend(cdr_of(cdr_of(args)), ilCons(step, ilNil));
    keep_value(loop_body);
    // (do ((i 0 (f i))) ((g i) i) x) becomes a function over i with the body (while (null (g i)) x
    // (_ilParArgs (f i))) i, called with 0.
    ilValue loop = ilCons(ilIntern("while"), ilCons(ilList2(ilIntern("null"), car_of(test)), loop_body));
    keep_value(loop);
    ilValue body = ilCons(loop, cdr_of(test));
    keep_value(body);
    ilValue fn = make_function(S_LAMBDA, vars, body, ilNil, false);
    emit_lit(V_LoadFunction, S_LET, fn);
    compile_args_and_call(inits, V_ICall, 80);
  }

  void compile_scheme_let(ilValue form, ilValue args, long n) {
    (void)n;
    ilValue bindings = car_of(args);
    // A symbol in place of the bindings makes it a named let.
    if (is_symbol(bindings) && bindings != ilNil) return compile_named_let(form, args);
    if (!proper_list(bindings)) form_error(S_LET, "local bindings must be a proper list", form);
    if (cdr_of(args) == ilNil) form_error(S_LET, "body must not be empty", form);
    ilValue vars, inits;
    split_let_bindings(form, bindings, &vars, &inits);
    // The variables become the parameters of an inner function that is called at once, so the
    // initial values are compiled in the surrounding scope.
    ilValue fn = make_function(S_LAMBDA, vars, cdr_of(args), ilNil, false);
    emit_lit(V_LoadFunction, S_LET, fn);
    compile_args_and_call(inits, V_ICall, S_LET);
  }

  void compile_prog(ilValue form, ilValue args, long n, bool tail) {
    ilValue vars = car_of(args);
    std::vector<ilValue> names;
    for (ilValue l = vars; ilIsListWord(l); l = cdr_of(l)) {
      if (!is_symbol(car_of(l)) || car_of(l) == ilNil) form_error(S_PROG, "local vars must be symbol", form);
      names.push_back(car_of(l));
    }
    if (names.size() > 255) form_error(S_PROG, "local vars must be symbol", form);
    size_t begin = emit(ilVMakeWord(V_ProgBegin, int(names.size()), 0));
    if (!names.empty()) lit_block(begin, names);
    // Start of the label chain. The word after it is the branch that leads out of the prog, at a
    // fixed place next to the begin word.
    size_t head = raw(ilVMakeWord(V_ProgLabel, 0, 0));
    size_t out = raw(ilVMakeWord(V_BranchForward, 0, 0));
    f_->prog_labels.push_back(head);
    for (ilValue l = cdr_of(args); ilIsListWord(l); l = cdr_of(l)) {
      ilValue x = car_of(l);
      // A symbol among the statements is a label, except nil, which compiles as a form.
      if (is_symbol(x) && x != ilNil) {
        size_t label = here();
        raw(ilVMakeWord(V_ProgLabel, 0, 0));
        // The previous label word gets the distance to this one, which links the labels into a
        // chain; the last one keeps 0. With the head at 1 and labels at 6 and 14 the operands are
        // 5, 8 and 0. The label's name follows its word.
        set_operand(f_->prog_labels.back(), long(label) - long(f_->prog_labels.back()));
        f_->prog_labels.back() = label;
        raw(x);
        continue;
      }
      compile(x, false);
    }
    f_->prog_labels.pop_back();
    emit(ilVMakeWord(tail ? V_TailProgEnd : V_ProgEnd, int(names.size()), int(n)));
    // The exit lands after the end word, not on it.
    resolve(out);
  }

  void load_function(ilValue fn, int code_) {
    bool closure = false;
    // A function without parameters runs in the environment it was called
    // in, and a form evaluated in an environment runs in that one: a
    // function made there that reads an outer variable closes over it too.
    if (fun_cell(fn)->kind_shape % 8 != FK_KLambda && mode_ == ilModeScheme && (f_->fun || !f_->names.empty()))
      closure = fun_cell(fn)->flags & (f_->names.empty() ? 0x20 : 0x30);
    // A closure is made only for what needs one: an inner function that uses outer slots or whose
    // own slots are used from inside. Inside a nameless function only the first counts.
    emit_lit(closure ? V_MakeClosure : V_LoadFunction, closure ? 0 : code_, fn);
  }

  // A Scheme definition: a slot of the body's function for an internal
  // definition, else the global.
  void define_scheme(int code_, ilValue name) {
    // local_definitions is set for the inner function that compile_defaults_and_body makes, whose
    // parameters are the names collected from the body. A name missing among them was not found by
    // that scan.
    if (f_->local_definitions) {
      int i = param_index(*f_, name);
      if (i < 0) ilErrorWithValue(iliSyntaxName(code_), "unrecognized local definition", name);
      emit(ilVMakeWord(V_DefSLclVar, code_, i + 1));
      return;
    }
    emit_lit(V_DefSGloVar, code_, name);
  }

  // The name a Scheme body form defines, or nil.
  static ilValue defined_name(ilValue form) {
    // (define x 1) gives x, (define (f a) ...) gives f, and a form that defines nothing gives nil.
    if (!ilIsListWord(form) || !is_symbol(car_of(form))) return ilNil;
    const char* head = pname(car_of(form));
    ilValue target = nth_arg(form, 1);
    if (std::strcmp(head, "define") == 0 || std::strcmp(head, "defvar") == 0)
      return ilIsListWord(target) ? car_of(target) : target;
    if (std::strcmp(head, "procedure") == 0) return ilIsListWord(target) ? car_of(target) : ilNil;
    if (std::strcmp(head, "defun") == 0) return target;
    return ilNil;
  }
  // Looks into begin forms, whose contents belong to the same body, but not into other nested
  // forms. A name defined twice is listed once, and the list comes out in reverse order.
  static void collect_definitions(ilValue body, ilValue* names) {
    for (ilValue l = body; ilIsListWord(l); l = cdr_of(l)) {
      ilValue form = car_of(l);
      if (ilIsListWord(form) && is_symbol(car_of(form)) && std::strcmp(pname(car_of(form)), "begin") == 0) {
        collect_definitions(cdr_of(form), names);
        continue;
      }
      ilValue name = defined_name(form);
      if (is_symbol(name) && name != ilNil && !ilMemq(name, *names)) {
        *names = ilCons(name, *names);
        keep_value(*names);
      }
    }
  }

  // Brings the different definition forms to name, parameter list and body, and then makes the
  // function in one way for all.
  void compile_definition(int code_, ilValue form, ilValue args) {
    ilValue name, formals, body;
    if (code_ == S_DEFINE) {
      ilValue target = car_of(args);
      if (is_symbol(target) && target != ilNil) {
        // The plain variable form takes exactly one value; (define x 1 2) is an error.
        if (ilLength(args) != 2) form_error(code_, "bad syntax", form);
        compile(nth_arg(args, 1), false);
        if (mode_ == ilModeScheme) define_scheme(code_, target);
        else emit_lit(V_SetKGloVar, code_, target);
        return;
      }
      if (!ilIsListWord(target) || !is_symbol(car_of(target))) form_error(code_, "bad syntax", form);
      name = car_of(target);
      formals = cdr_of(target);
      body = cdr_of(args);
    } else if (code_ == S_PROCEDURE || code_ == S_NPROCEDURE || code_ == S_MPROCEDURE) {
      if (code_ == S_NPROCEDURE && mode_ == ilModeScheme) form_error(code_, "not supported in Scheme", form);
      ilValue headf = car_of(args);
      if (!ilIsListWord(headf) || !proper_list(headf)) form_error(code_, "illegal formal list", form);
      name = car_of(headf);
      if (!is_symbol(name) || name == ilNil) form_error(code_, "illegal function name", form);
      formals = cdr_of(headf);
      body = cdr_of(args);
    } else {
      name = car_of(args);
      formals = nth_arg(args, 1);
      body = cdr_of(cdr_of(args));
    }
    ilValue doc = ilNil;
    // A leading string is documentation only when something follows it; as the only form it is the
    // value.
    if (ilIsListWord(body) && cdr_of(body) != ilNil && is_string(car_of(body))) {
      doc = car_of(body);
      body = cdr_of(body);
    }
    int kind_code = code_ == S_NPROCEDURE ? S_NLAMBDA : code_ == S_MPROCEDURE ? S_MACRO : S_LAMBDA;
    // The name is declared while its body compiles, so that calls of it
    // there need no check; an error that ends the compile takes the mark
    // back with the frame.
    bool declare = kind_code != S_MACRO && is_symbol(name) && name != ilNil && !symbol_cell(name)->function;
    if (declare) {
      iliPushKS(KS_COMPILING, 0, name);
      SymbolCell* c = symbol_cell(name);
      // The two bits are replaced together, so the function is declared as exactly one kind.
      c->fn_flags = uint8_t((c->fn_flags & ~0x30) | (kind_code == S_NLAMBDA ? 0x20 : 0x10));
    }
    ilValue fn = make_function(kind_code, formals, body, name, true);
    if (declare) iliPopKS();
    if (mode_ == ilModeScheme) {
      load_function(fn, code_);
      define_scheme(code_, name);
      return;
    }
    emit_lit(V_LoadFunction, code_, fn);
    // The name and the documentation are adjacent literals that one instruction refers to; without
    // documentation the second is nil.
    size_t pos = emit(ilVMakeWord(V_DefKGloFun, code_, 0));
    lit_block(pos, {name, doc});
  }

 public:
  // ---- functions ------------------------------------------------------------
  struct Formals {
    std::vector<ilValue> names;
    std::vector<ilValue> keywords;
    std::vector<ilValue> defaults;        // one per optional or key parameter
    // Forms that have to be evaluated at call time; nil for an optional parameter with a constant
    // default.
    std::vector<ilValue> default_forms;   // computed defaults, by optional index
    int required = 0, optional = 0;
    // Arity bits for the function's kind_shape byte. For lambdas 0x10 means required parameters
    // only, 0x20 optional and 0x30 keyword ones, with 0x40 added for a rest parameter and 0x80 for
    // a template.
    int shape = 0;
    bool rest = false;
    ilValue templ = ilNil;
  };

  static void formal_check(ilValue v, int code_) {
    const char* where = iliSyntaxName(code_);
    if (v == ilNil) ilErrorWithValue(where, "nil cannot be used as a variable", v);
    if (!is_symbol(v)) ilErrorWithValue(where, "formal argument must be a symbol", v);
    if (v == sym.t) ilErrorWithValue(where, "t is reserved and cannot be used as a variable", v);
    if (is_keyword(v)) ilErrorWithValue(where, "keyword cannot be used as a variable", v);
  }

  // Takes lists such as (a @optional (b 2) @rest r "template") apart. At most one of @optional and
  // @key may appear, and the names are collected in slot order.
  static Formals parse_lambda_list(ilValue list, int code_) {
    const char* where = iliSyntaxName(code_);
    Formals f;
    // A single symbol instead of a list collects the arguments as a rest parameter.
    if (is_symbol(list) && list != ilNil) {
      formal_check(list, code_);
      f.names.push_back(list);
      f.rest = true;
      f.shape = 0x40;
      return f;
    }
    if (!ilIsList(list) || !proper_list(list)) ilErrorWithValue(where, "bad formal argument list", list);
    ilValue optional_sym = ilIntern("@optional"), key_sym = ilIntern("@key"), rest_sym = ilIntern("@rest");
    int section = 0;  // 0 required, 1 optional, 2 key
    for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
      ilValue x = car_of(l);
      if (x == optional_sym || x == key_sym) {
        if (section) ilErrorWithValue(where, "can't have more than one @optional/@key in an argument list", list);
        ilValue next = cdr_of(l);
        if (!ilIsListWord(next) || car_of(next) == rest_sym || is_string(car_of(next)))
          ilErrorWithValue(where, "@optional/@key given but no variables follow", list);
        section = x == optional_sym ? 1 : 2;
        continue;
      }
      if (x == rest_sym) {
        ilValue next = cdr_of(l);
        if (!ilIsListWord(next) || !is_symbol(car_of(next)))
          ilErrorWithValue(where, "@rest must be followed by a formal parameter", list);
        formal_check(car_of(next), code_);
        f.names.push_back(car_of(next));
        f.rest = true;
        // Steps over the name just read, so the loop continues with what follows it.
        l = next;
        continue;
      }
      if (is_string(x)) {
        // The template must be the last element of the list.
        if (cdr_of(l) != ilNil) ilErrorWithValue(where, "type template in a formal arg list must be string", list);
        const char* s = ilGetString(x);
        if (!*s) ilErrorWithValue(where, "type template must not be empty string", list);
        for (const char* p = s; *p; ++p)
          if (!iliTypeLetterNameOrNull(*p)) ilErrorWithValue(where, "illegal type character found in type template", x);
        f.templ = x;
        continue;
      }
      // After the rest parameter no further formal is accepted.
      if (f.rest) ilErrorWithValue(where, "bad formal argument list", list);
      if (section == 0) {
        formal_check(x, code_);
        f.names.push_back(x);
        ++f.required;
        continue;
      }
      ilValue name = x, dflt = ilNil;
      bool computed = false;
      if (ilIsListWord(x)) {
        name = car_of(x);
        ilValue tail = cdr_of(x);
        if (!ilIsListWord(tail) || cdr_of(tail) != ilNil)
          ilErrorWithValue(where, "bad default form in an argument list", x);
        ilValue d = car_of(tail);
        // 'x as a default is a constant, so the quoted datum goes into the head as it is and no
        // code is needed.
        if (ilIsListWord(d) && is_symbol(car_of(d)) && std::strcmp(pname(car_of(d)), "quote") == 0) {
          if (!ilIsListWord(cdr_of(d)) || cdr_of(cdr_of(d)) != ilNil)
            ilErrorWithValue(where, "bad 'quote' default form in an argument list", x);
          dflt = car_of(cdr_of(d));
        } else if (!ilIsListWord(d) && !is_symbol(d)) {
          dflt = d;
        } else if (d == ilNil || d == sym.t) {
          dflt = d;
        } else {
          // Any other expression is computed at the call. The unbound mark in the head reserves
          // its place, and compile_defaults_and_body recognises it there. For the second optional
          // parameter the form is stored at index 1.
          dflt = sym.unbound;
          computed = true;
          f.default_forms.resize(size_t(f.optional) + 1, ilNil);
          f.default_forms[size_t(f.optional)] = d;
        }
      }
      formal_check(name, code_);
      f.names.push_back(name);
      f.defaults.push_back(dflt);
      // A key parameter named size is passed by callers as ?size.
      if (section == 2) f.keywords.push_back(ilIntern((std::string("?") + pname(name)).c_str()));
      (void)computed;
      ++f.optional;
    }
    if (f.required > 65535) ilErrorWithValue(where, "too many required arguments", list);
    if (f.optional > 255) ilErrorWithValue(where, "too many optional/keyword arguments", list);
    // Brings the vector to one entry per optional parameter, since constants at the end did not
    // extend it.
    f.default_forms.resize(size_t(f.optional), ilNil);
    if (section == 1) f.shape = 0x20;
    else if (section == 2) f.shape = 0x30;
    else if (f.required) f.shape = 0x10;
    if (f.rest) f.shape |= 0x40;
    if (f.templ) f.shape |= 0x80;
    return f;
  }

  // An nlambda or macro has one parameter, optionally followed by limits: (args (1 3 "g")) asks
  // for one to three arguments of that template.
  static Formals parse_nlambda_list(ilValue list, int code_) {
    const char* where = iliSyntaxName(code_);
    Formals f;
    if (list == ilNil) ilErrorWithValue(where, "a formal argument list is required", list);
    if (!ilIsListWord(list)) ilErrorWithValue(where, "bad formal argument list", list);
    ilValue arg = car_of(list);
    if (!is_symbol(arg)) ilErrorWithValue(where, "formal argument must be a symbol", arg);
    if (arg == sym.t) ilErrorWithValue(where, "t is reserved and cannot be used as a variable", arg);
    if (is_keyword(arg)) ilErrorWithValue(where, "keyword cannot be used as a variable", arg);
    f.names.push_back(arg);
    ilValue more = cdr_of(list);
    long lower = 0, upper = ilUnlimited;
    bool upper_given = false;
    if (more != ilNil) {
      ilValue spec = car_of(more);
      if (cdr_of(more) != ilNil || is_symbol(spec))
        ilErrorWithValue(where, "nlambda/macro must have only one formal argument", list);
      if (!ilIsListWord(spec)) ilErrorWithValue(where, "argument spec. for nlambda/macro must be a list", spec);
      long len = ilLength(spec);
      if (len > 3) ilErrorWithValue(where, "too many entries in argument spec", spec);
      if (len < 2) ilErrorWithValue(where, "too few entries in argument spec", spec);
      ilValue a = car_of(spec), b = nth_arg(spec, 1), c = nth_arg(spec, 2);
      if (!ilIsImmediate(a)) ilErrorWithValue(where, "lower/upper limit in argument spec. must be integers", spec);
      lower = long(ilGetInt(a));
      ilValue templ = ilNil;
      // (2 "g") gives a lower limit and a template with no upper limit.
      if (len == 2 && is_string(b)) {
        templ = b;
      } else {
        if (!ilIsImmediate(b)) ilErrorWithValue(where, "lower/upper limit in argument spec. must be integers", spec);
        upper = long(ilGetInt(b));
        upper_given = true;
        if (len == 3) {
          if (!is_string(c)) ilErrorWithValue(where, "type template in argument spec. must be string", spec);
          templ = c;
        }
      }
      if (templ) {
        const char* s = ilGetString(templ);
        if (!*s) ilErrorWithValue(where, "type template must not be empty string", spec);
        for (const char* p = s; *p; ++p)
          if (!iliTypeLetterNameOrNull(*p)) ilErrorWithValue(where, "illegal type character found in type template", templ);
        f.templ = templ;
      }
      if (lower < 0) ilErrorWithValue(where, "lower limit in argument spec. must be >=0", spec);
      if (upper_given && upper < lower) ilErrorWithValue(where, "upper limit in argument spec. must be >= lower limit", spec);
    }
    f.required = int(lower);
    // The limits are kept as required and optional counts: (1 3) gives 1 and 2 with shape 0x28,
    // and (2 2) gives 2 and 0 with shape 0x38.
    f.optional = upper_given ? int(upper - lower) : 0;
    if (upper_given && upper == lower) f.shape = 0x38;
    else if (upper_given) f.shape = 0x28;
    else if (lower) f.shape = 0x18;
    else f.shape = 0x08;
    if (f.templ) f.shape |= 0x80;
    return f;
  }

 private:
  // Debug code is made when the function is defined, while debug mode is
  // on, not at a first call that may come after it was turned off.
  bool lazy() const { return !cx_->lazy_off && !cx_->coverage && !cx_->debug && cx_->level <= 0; }

  // The defaults block (computed defaults, in parameter order) and the body.
  void compile_defaults_and_body(Fn& fn, ilValue computed_forms, ilValue body) {
    FunObjCell* c = fun_cell(fn.fun);
    int kind = c->kind_shape & 7;
    // For macros and nlambdas the optional count describes call limits, not parameters with
    // defaults, so it is ignored here.
    int optional = (c->kind_shape & 0x20) && kind != FK_Macro && kind != FK_NLambda ? c->optional : 0;
    if (optional) {
      int computed = 0;
      // The defaults follow the owner, the names, the marker and any keywords. For (a @key (b 1)
      // (c (f a))) that is 1 + 3 + 1 + 2 = 7, so the default of c is at 8.
      size_t first_default = 1 + fn.names.size() + 1 + ((c->kind_shape & 0x30) == 0x30 ? size_t(optional) : 0);
      for (int j = 0; j < optional; ++j) {
        // The list of forms contains the computed ones only, so the next is taken just where the
        // head holds the unbound mark.
        if (fn.code[first_default + size_t(j)] != sym.unbound || !ilIsListWord(computed_forms)) continue;
        ilValue form = car_of(computed_forms);
        computed_forms = cdr_of(computed_forms);
        // Slots count from 1 and the required parameters come first: in the same example c is slot
        // 1 + 1 + 1 = 3.
        int slot = c->required + j + 1;
        ++computed;
        emit(ilVMakeWord(V_RefSLclVar, 0, slot));
        // An argument the caller supplied is bound and skips its default. The defaults run in
        // parameter order, so a later one can use the parameters before it.
        size_t skip = emit(ilVMakeWord(V_BranchIfBound, 0, 0));
        compile(form, false);
        emit(ilVMakeWord(V_SetSLclVar, 0, slot));
        resolve(skip);
      }
      int slots = c->required + c->optional + ((c->kind_shape & 0x40) ? 1 : 0);
      emit(ilVMakeWord(fn.mode == ilModeScheme ? V_SDefaultsEnd : V_KDefaultsEnd, computed, slots));
    }
    if (fn.mode == ilModeScheme && !fn.local_definitions) {
      ilValue names = ilNil;
      collect_definitions(body, &names);
      // Internal definitions move the whole body into an inner function that has the defined names
      // as parameters. It is called with unbound slots, which the definitions then fill. The flag
      // passed as true keeps the inner body from being wrapped again.
      if (names != ilNil) {
        names = ilReverse(names);
        keep_value(names);
        int k = int(ilLength(names));
        ilValue inner = make_function(S_LAMBDA, names, body, ilNil, false, true);
        emit_lit(V_LoadFunction, S_LET, inner);
        push();
        emit(ilVMakeWord(V_ArgsUnbound, 0, k));
        // The placeholders come from one instruction, so their number is added to the depth by
        // hand.
        f_->depth += k;
        if (f_->depth > f_->max_depth) f_->max_depth = f_->depth;
        emit(ilVMakeWord(V_ICall, 71, k));
        pop(k + 1);
        emit(ilVMakeWord(V_FunEnd, 0, int(ilLength(body))));
        return;
      }
    }
    long forms = ilLength(body);
    if (ilIsListWord(body) && ilIsListWord(car_of(body)) && is_symbol(car_of(car_of(body))) &&
        (std::strcmp(pname(car_of(car_of(body))), "_ilSeqArgs") == 0 ||
         std::strcmp(pname(car_of(car_of(body))), "_ilRecArgs") == 0))
      --forms;
    if (cx_->debug) {
      // Debug code has no tail forms: every way out of the function passes
      // its exit point.
      emit(ilVMakeWord(V_DebugEnterFun, 0, int(uint16_t(body_line(body)))));
      compile_body(body, false);
      if (body == ilNil) emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
      emit(ilVMakeWord(V_DebugExitFun, 0, int(forms)));
      return;
    }
    compile_body(body, true);
    // A function with no body returns nil.
    if (body == ilNil) emit(ilVMakeWord(V_LoadNil, S_IMPLICIT, 0));
    // Closes the code with the number of forms as written, without the store form a let had put in
    // front.
    emit(ilVMakeWord(V_FunEnd, 0, int(forms)));
  }

  static int body_line(ilValue body) { return ilIsListWord(body) ? int(cons_cell(body)->w2) : 0; }

  void install_code(Fn& fn) {
    ilSetFunObjCode(fn.fun, int(fn.code.size()), fn.code.data());
    // entry points into the object's own vector, so it is worked out again after the code is set.
    // The distances in the words are relative and hold wherever the vector lies.
    fun_cell(fn.fun)->entry = fun_cell(fn.fun)->code + fn.entry;
  }

  static ilValue fun_outer(ilValue fun) {
    FunObjCell* c = fun_cell(fun);
    if (!c->code || !c->length) return ilNil;
    // Word 0 is the enclosing function, a list of that function and the name, or just a name. Only
    // the first two lead to an outer function.
    ilValue owner = c->code[0];
    if (ilIsListWord(owner)) owner = car_of(owner);
    return ilIsCellOf(owner, IL_FUNOBJ) ? owner : ilNil;
  }
  static std::vector<ilValue> head_names(ilValue fun) {
    std::vector<ilValue> names;
    FunObjCell* c = fun_cell(fun);
    // Names run from word 1 to the first instruction word or the first word that is not a symbol,
    // such as a template string.
    for (int i = 1; i < c->length && !(c->code[i] & 1) && (c->kind_shape & 0x70); ++i) {
      if (!is_symbol(c->code[i])) break;
      names.push_back(c->code[i]);
    }
    return names;
  }
  // Rebuilds the enclosing scopes of a finished function from the heads of the code vectors, which
  // is all that lex_lookup needs. The records are allocated here, and the caller gives them back
  // with free_chain.
  Fn* outer_chain(ilValue fun) {
    if (!fun) return nullptr;
    Fn* fn = new Fn;
    fn->fun = fun;
    fn->head_only = true;
    fn->mode = (fun_cell(fun)->kind_shape & 7) == FK_SLambda ? ilModeScheme : ilModeDrevo;
    fn->names = head_names(fun);
    fn->outer = outer_chain(fun_outer(fun));
    return fn;
  }
  static void free_chain(Fn* fn) {
    while (fn) {
      Fn* next = fn->outer;
      delete fn;
      fn = next;
    }
  }

  static ilValue apply_macro(ilValue fn, ilValue form) { return apply_to_form(fn, form); }

  friend ilValue make_function_outside(iliCompContext*, int, ilValue, ilValue, int);
};

// Makes the function object for a lambda, nlambda or macro: parses the parameters, writes the
// head, then compiles the body or keeps it for the first call. The result is reachable through
// keep, and f_ is back at the enclosing function on return.
ilValue Compiler::make_function(int code_, ilValue formals, ilValue body, ilValue name, bool definition,
                                bool local_definitions) {
  (void)definition;
  bool special = code_ == S_NLAMBDA || code_ == S_MACRO;
  int kind = code_ == S_NLAMBDA ? FK_NLambda : code_ == S_MACRO ? FK_Macro
             : mode_ == ilModeScheme ? FK_SLambda : FK_KLambda;
  Formals fl = special ? parse_nlambda_list(formals, code_) : parse_lambda_list(formals, code_);
  // The object exists before its body is compiled, because inner functions name it as their owner
  // and lookups set flags on it.
  ilValue fun = ilMakeFunObj(kind, 0);
  keep_value(fun);
  FunObjCell* c = fun_cell(fun);
  c->kind_shape = uint8_t((kind + 8) | fl.shape | (kind == FK_Macro && mode_ == ilModeScheme ? 0x40 : 0));
  c->flags = cx_->level > 0 ? 0x80 : 0;
  c->optional = uint8_t(fl.optional);
  c->required = uint16_t(fl.required);
  c->source = ilNil;

  Fn fn;
  fn.outer = f_;
  fn.fun = fun;
  fn.mode = mode_;
  fn.names = fl.names;
  fn.local_definitions = local_definitions;
  Fn* saved = f_;
  // From here on emission and patching go to the new function, up to the point where f_ is
  // restored.
  f_ = &fn;
  // The head: owner, names, optional marker, keywords, defaults, template.
  ilValue owner = saved->fun;
  // A named function inside another records both, so that the enclosing function can still be
  // found by fun_outer.
  if (name && owner) {
    owner = ilList2(owner, name);
    keep_value(owner);
  } else if (name) {
    owner = name;
  }
  raw(owner);
  for (ilValue n : fl.names) raw(n);
  bool optional = fl.optional && !special;
  if (optional) {
    // The marker ends the parameter names; keywords and defaults follow in parameter order.
    raw(ilVOptionalMarker);
    for (ilValue k : fl.keywords) raw(k);
    for (ilValue d : fl.defaults) raw(d);
  }
  if (fl.templ) raw(fl.templ);
  else if (optional) raw(ilNil);
  fn.entry = raw(ilVMakeWord(V_CodeBegin, optional ? fl.optional : 0, saved->depth));
  int first_line = ilIsListWord(body) ? cons_cell(body)->w2 : 0;
  if (cx_->coverage) iliTCovBeginFunction(fun, name ? name : ilNil, first_line);
  ilValue computed = ilNil;
  int n_computed = 0;
  // Walking backwards while adding at the front leaves the forms in parameter order. Entries for
  // constant defaults are left out.
  for (size_t j = fl.default_forms.size(); j-- > 0;)
    if (fl.default_forms[j]) {
      computed = ilCons(fl.default_forms[j], computed);
      keep_value(computed);
      ++n_computed;
    }
  if (lazy()) {
    // A deferred body is the compile word, the body, the computed defaults if there are any, and
    // an end word with operand 1. deferred and iliEnsureNotLazyFun depend on exactly this layout.
    raw(ilVMakeWord(mode_ == ilModeScheme ? V_SCompile : V_KCompile, n_computed, int(ilLength(body))));
    raw(body);
    if (n_computed) raw(computed);
    raw(ilVMakeWord(V_FunEnd, 0, 1));
  } else {
    compile_defaults_and_body(fn, computed, body);
  }
  finish(fn);
  install_code(fn);
  if (cx_->coverage) iliTCovEndFunction(fun, fn.last_line);
  // Restored after finish, which still patches through f_.
  f_ = saved;
  // If the function reaches outside itself, all the functions around it are marked as having
  // captured slots.
  if (fun_cell(fun)->flags & 0x20)
    for (Fn* o = saved; o; o = o->outer)
      if (o->fun) fun_cell(o->fun)->flags |= 0x10;
  return fun;
}

void start_compile() {
  // An earlier compile that ended in an error never reached end_compile. Standing no deeper on the
  // control stack than it began shows that it is gone, so the count starts afresh.
  if (live > 0 && size_t(iliKSDepth()) <= live_depth) live = 0;
  if (live == 0) {
    // Only the outermost compile empties the list. A compile started from a macro expansion must
    // not release what the one around it still uses.
    keep = ilNil;
    live_depth = size_t(iliKSDepth());
  }
  ++live;
}
void end_compile() {
  if (live > 0) --live;
}

}  // namespace
}  // namespace il

using namespace il;

iliCompContext* iliDefaultCompContext() {
  // Without a buffer of its own the context compiles onto the evaluator's
  // value stack.
  static iliCompContext cx;
  return &cx;
}

// Has two uses. With position, form is a function object and position points at its compile word;
// the result is the matching place in the new code. Without it a form is compiled and its words
// are put on a stack, and the result points at the first of them.
ilValue* VcodeComp(iliCompContext* cx, ilValue form, ilValue* position, int mode, ilValue name_space) {
  (void)name_space;  // Stand-in until safe-evaluation name spaces (makeNameSpace): no renaming.
  if (!cx) cx = iliDefaultCompContext();
  start_compile();
  if (position) {
    ilValue fun = form;
    size_t index = size_t(position - fun_cell(fun)->code);
    Compiler c(cx, mode);
    size_t at = c.deferred(fun, index);
    end_compile();
    // Read again from the object, because deferred has replaced the code vector.
    return fun_cell(fun)->code + at;
  }
  Compiler c(cx, mode);
  std::vector<ilValue> words = c.top_level(form);
  end_compile();
  if (!cx->vs) {
    // Room is secured for all the words first, so they lie in one run from start.
    iliCheckVS(int(words.size()));
    ilValue* start = iliES.vs_top + 1;
    for (ilValue w : words) iliPushVS(w);
    return start;
  }
  // A buffer of the caller's own is checked in the same way, against its limit and with one word
  // to spare.
  if (*cx->vs_top + words.size() + 1 > cx->vs_limit) ilValueStackOverflow();
  ilValue* start = cx->vs + *cx->vs_top;
  for (ilValue w : words) cx->vs[(*cx->vs_top)++] = w;
  return start;
}

ilValue iliCompileForm(ilValue form, int mode) {
  start_compile();
  Compiler c(iliDefaultCompContext(), mode);
  std::vector<ilValue> words = c.top_level(form);
  end_compile();
  ilValue array = ilMakeArray(ilNil, ilNil, int64_t(words.size()));
  // Branches and literal references are distances between words, so the code can be copied to
  // another place without patching.
  for (size_t i = 0; i < words.size(); ++i) ilArrayElements(array)[i] = words[i];
  return array;
}

namespace {

// _ilComp: the code of a form as the compiler makes it, listed word by word.
// It compiles in a context of its own, so that no switch of the
// evaluator's (debug code, coverage counters) changes what it shows.
ilValue bi_comp(int n, ilValue* a) {
  // The listing is given only while ilOwnerCodeActive says so; otherwise the built-in returns nil
  // without looking at its argument.
  if (!ilOwnerCodeActive()) return ilNil;
  ilValue form = a[0];
  if (!ilIsListWord(form)) ilErrorWithValue("vcomp", "argument must be a non-empty list form", form);
  int mode = n > 1 && (a[1] == ilIntern("ils") || a[1] == ilIntern("scm")) ? ilModeScheme : ilModeDrevo;
  static iliCompContext own;
  // Inner functions are then compiled at once instead of being kept as deferred bodies.
  own.lazy_off = true;
  start_compile();
  Compiler c(&own, mode);
  std::vector<ilValue> words = c.top_level(form);
  end_compile();
  std::string out = "Code generated for form '" + ilPrintToString(form) + "':\n\n";
  for (size_t i = 0; i < words.size(); ++i) iliVcodeListValue(words[i], int(i), out);
  ilPrintOut("%s", out.c_str());
  return ilSymT();
}

}  // namespace

// Classifies a call by its head: 3 an ordinary function, 4 an inline primop, 5 a primop with a
// wrong count, 6 an nlambda, 7 a macro, 8 not known, and for special forms their syntax code,
// which starts at 10 in the table. With a nil form the counts and templates are not checked.
int iliCheckFormType(ilValue symbol, ilValue form) {
  ilValue fn = symbol_cell(symbol)->function;
  if (!ilIsCellWord(fn)) {
    // Without a function the declaration bits decide: 0x20 for an nlambda, 0x10 for a function,
    // neither for unknown.
    int declared = symbol_cell(symbol)->fn_flags & 0x30;
    return declared == 0x20 ? 6 : declared == 0x10 ? 3 : 8;
  }
  int type = ilCellType(fn);
  if (type == IL_FUNOBJ) {
    // Bit 3 is included and is set in these objects, so the kinds 0, 6 and 7 show up as 8, 14 and
    // 15.
    int kind = fun_cell(fn)->kind_shape & 0x0F;
    if (kind == 8) return 8;
    if (kind == 15) return 6;
    if (kind == 14) return 7;
    return 3;
  }
  if (type != IL_BINARY) return 8;
  BinaryCell* c = binary_cell(fn);
  int cls = c->class_byte & 0x0F;
  ilValue args = ilIsListWord(form) ? cdr_of(form) : ilNil;
  long n = ilIsListWord(form) ? ilLength(args) : -1;
  switch (cls) {
    case IL_PRIMOP:
      // The object system's and the continuations' primops have no inline
      // form: they are called through their cell.
      if (long(reinterpret_cast<intptr_t>(c->fn)) < 0) return 3;
      // A primop with a template goes through its cell as an ordinary call, so (car x) is not made
      // inline while (eq a b) is.
      if (c->templ && c->templ[0]) return 3;
      if (n < 0 || (n >= c->required && (c->maximum == 0xFFFF || n <= c->maximum))) return 4;
      return 5;
    case IL_NLAMBDA:
      return 6;
    case IL_MACRO:
      return 7;
    case IL_SYNTAX: {
      if (n >= 0) {
        // A special form with a wrong count is reported right here, which is why compile_special
        // can take its arguments for granted.
        if (n < c->required || (c->maximum != 0xFFFF && n > c->maximum)) iliCountErrorReport(fn, int(n), args);
        if (c->templ && c->templ[0]) {
          uint32_t r = iliTestArgList(int(n), args, c->templ);
          if (r) iliTypeErrorReport(fn, r, nullptr, args);
        }
      }
      return int(reinterpret_cast<intptr_t>(c->fn));
    }
    default:
      return 3;
  }
}

ilVWord iliLookupLexVar(ilValue fun, ilValue symbol, bool for_assignment) {
  // Answers the question of lex_lookup for finished functions, from their heads alone and without
  // setting flags. The starting function adds one to the depth with or without names; functions
  // further out add one only if they have names.
  int depth = 0, levels = 0;
  for (ilValue f = fun; ilIsCellOf(f, IL_FUNOBJ) && levels < 32; ++levels) {
    FunObjCell* c = fun_cell(f);
    if (c->kind_shape & 0x70) {
      // The scan ends at the first word with the low bit set, so instructions are not compared
      // with the symbol. Word i is also slot i, since word 0 is the owner.
      for (int i = 1; i < c->length && !(c->code[i] & 1); ++i)
        if (c->code[i] == symbol) {
          if (f == fun) return ilVMakeWord(for_assignment ? V_SetSLclVar : V_RefSLclVar, 0, i);
          return ilVMakeWord(for_assignment ? V_SetSLexVar : V_RefSLexVar, depth, i);
        }
      ++depth;
    } else if (f == fun) {
      ++depth;
    }
    ilValue owner = c->code && c->length ? c->code[0] : ilNil;
    if (ilIsListWord(owner)) owner = car_of(owner);
    f = owner;
  }
  return 0;
}

ilValue SVarGetName(ilValue fun, ilVWord word) {
  if (!ilIsCellOf(fun, IL_FUNOBJ)) {
    kwWarn("INTERNAL: non-funobj passed to SVarGetName\n");
    return ilNil;
  }
  int op = ilVBaseOpcode(ilVOpcode(word));
  int depth = (op == V_RefSLexVar || op == V_SetSLexVar || op == V_LRefLexVar) ? ilVByte(word) : 0;
  int slot = ilVOperand(word);
  ilValue f = fun;
  // Walks outward by the same counting rule as iliLookupLexVar. For depth 1, slot 2, the starting
  // function brings depth to 0 and the next function with names gives its word 2. A slot outside
  // the vector gives nil.
  for (bool first = true; ilIsCellOf(f, IL_FUNOBJ); first = false) {
    FunObjCell* c = fun_cell(f);
    bool named = c->kind_shape & 0x70;
    if (named && depth == 0) return slot > 0 && slot < c->length ? c->code[slot] : ilNil;
    if (named || first) --depth;
    ilValue owner = c->code && c->length ? c->code[0] : ilNil;
    if (ilIsListWord(owner)) owner = car_of(owner);
    f = owner;
  }
  return ilNil;
}

void iliAddSrcInfo(ilValue fun, int line, int offset) {
  // The offset has to fit into the lower 16 bits of an entry.
  if (offset > 65535) ilError("VcodeComp", "iliAddSrcInfo with code offset > USHRT_MAX");
  FunObjCell* c = fun_cell(fun);
  ilValue table = c->source;
  if (!ilIsArray(table)) {
    // Element 0 names the file the function was read from.
    const char* file = ilCurrentInputFileName();
    table = ilMakeArray(ilNil, ilNil, 1);
    ilArrayElements(table)[0] = *file ? ilMakeString(file) : ilNil;
    c->source = table;
  }
  int64_t n = ilArraySize(table);
  ilResizeArray(table, n + 1);
  ilArrayElements(table)[n] = ilMakeInt((int64_t(line) << 16) + offset);
}

// Performs one expansion step. A form that is not a macro call comes back unchanged, which lets
// callers compare it with the original.
ilValue iliExpand1(ilValue form) {
  if (!ilIsListWord(form) || !is_symbol(car_of(form))) return form;
  ilValue head = car_of(form);
  if (iliCheckFormType(head, ilNil) != 7) return form;
  ilValue expansion = apply_to_form(symbol_cell(head)->function, form);
  // The expansion takes over the line of the call, so code made from it is still attributed to the
  // source.
  if (ilIsListWord(expansion) && ilIsListWord(form)) cons_cell(expansion)->w2 = cons_cell(form)->w2;
  return expansion;
}

// Compiles a body that was kept for the first call and answers true only when it did so. A
// closure, a function already compiled or another object gives false.
bool iliEnsureNotLazyFun(ilValue fun) {
  if (!ilIsCellOf(fun, IL_FUNOBJ)) return false;
  FunObjCell* c = fun_cell(fun);
  if ((c->kind_shape & 7) == FK_Closure || !c->code || c->length < 3) return false;
  int n = c->length;
  ilVWord last = ilVWord(c->code[n - 1]);
  if (!(last & 1) || ilVOpcode(last) != V_FunEnd || ilVOperand(last) != 1) return false;
  // With an end word at n - 1 the compile word is at n - 3, or at n - 4 when a list of computed
  // defaults lies between the body and the end.
  for (int i = n - 3; i >= 1 && i >= n - 4; --i) {
    ilValue w = c->code[i];
    if ((w & 1) && (ilVOpcode(ilVWord(w)) == V_KCompile || ilVOpcode(ilVWord(w)) == V_SCompile)) {
      int mode = ilVOpcode(ilVWord(w)) == V_SCompile ? ilModeScheme : ilModeDrevo;
      VcodeComp(nullptr, fun, c->code + i, mode, ilNil);
      return true;
    }
  }
  return false;
}

// ---- built-ins -------------------------------------------------------------

namespace il {
namespace {

FunObjCell* underlying(ilValue f) {
  FunObjCell* c = fun_cell(f);
  // In a closure the code field holds the underlying function object instead of a code vector.
  if ((c->kind_shape & 7) == FK_Closure) c = fun_cell(reinterpret_cast<ilValue>(c->code));
  return c;
}
ilValue bi_get_src_info(int, ilValue* a) {
  if (!ilIsCellOf(a[0], IL_FUNOBJ)) return ilNil;
  ilValue table = underlying(a[0])->source;
  return ilIsArray(table) ? table : ilNil;
}
ilValue bi_find_src_line(int, ilValue* a) {
  if (!ilIsCellOf(a[0], IL_FUNOBJ)) return ilNil;
  ilValue table = underlying(a[0])->source;
  if (!ilIsArray(table)) return ilNil;
  int64_t offset = ilGetInt(a[1]), line = 0;
  for (int64_t i = 1; i < ilArraySize(table); ++i) {
    int64_t entry = ilGetInt(ilArrayElements(table)[i]);
    if ((entry & 0xFFFF) > offset) break;
    line = entry >> 16;
  }
  return ilList2(ilArrayElements(table)[0], ilMakeInt(line));
}
ilValue bi_check_form_type(int, ilValue* a) { return ilMakeInt(iliCheckFormType(a[0], a[1])); }
ilValue bi_is_macro(int, ilValue* a) { return t_or_nil(iliCheckFormType(a[0], ilNil) == 7); }
ilValue bi_expand1(int, ilValue* a) { return iliExpand1(a[0]); }
ilValue bi_ensure_not_lazy(int, ilValue* a) { return t_or_nil(iliEnsureNotLazyFun(a[0])); }
ilValue bi_fun_get_outer(int, ilValue* a) {
  ilValue f = a[0];
  if (!ilIsCellOf(f, IL_FUNOBJ)) kwErrorExit("Not a funobj - %s\n", ilPrintToString(f).c_str());
  FunObjCell* c = fun_cell(f);
  // A closure has no owner word of its own, so the search goes on from its underlying function.
  if ((c->kind_shape & 7) == FK_Closure) c = fun_cell(reinterpret_cast<ilValue>(c->code));
  if (!c->code || !c->length) return ilNil;
  ilValue owner = c->code[0];
  if (ilIsListWord(owner)) owner = car_of(owner);
  return ilIsCellOf(owner, IL_FUNOBJ) ? owner : ilNil;
}
// ---- backquote --------------------------------------------------------------

bool is_named(ilValue x, const char* name) {
  return ilIsListWord(x) && is_symbol(car_of(x)) && std::strcmp(pname(car_of(x)), name) == 0;
}

// Turns a template into an expression that builds it. depth counts the backquotes around x, and a
// comma is evaluated only at depth 1. `(a ,b ,@c) becomes (cons* 'a b c).
ilValue backquote(ilValue x, int depth) {
  if (x == ilNil) return ilNil;
  if (!ilIsListWord(x)) return is_symbol(x) ? ilList2(ilIntern("quote"), x) : x;
  if (is_named(x, "_comma") && ilIsListWord(cdr_of(x))) {
    ilValue e = car_of(cdr_of(x));
    if (depth == 1) return e;
    // Inside a nested backquote the comma stays part of the result, and what it encloses is
    // handled one level further in.
    return ilList3(ilIntern("list"), ilList2(ilIntern("quote"), ilIntern("_comma")), backquote(e, depth - 1));
  }
  if (is_named(x, "_backquote") && ilIsListWord(cdr_of(x)))
    return ilList3(ilIntern("list"), ilList2(ilIntern("quote"), ilIntern("_backquote")),
                   backquote(car_of(cdr_of(x)), depth + 1));
  // The elements, and the rest after the last pair.
  ilValue elements = ilNil, tail = x;
  // Collected in reverse, so that the expression grows from the end of the template towards its
  // start.
  for (; ilIsListWord(tail); tail = cdr_of(tail)) elements = ilCons(car_of(tail), elements);
  ilValue rest = tail == ilNil ? ilNil : ilList2(ilIntern("cons*"), backquote(tail, depth));
  for (ilValue l = elements; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (depth == 1 && is_named(e, "_commaAt") && ilIsListWord(cdr_of(e))) {
      ilValue spliced = car_of(cdr_of(e));
      // A splice at the very end needs no copy: it becomes the tail of a cons*. Elsewhere append
      // is used, so `(,@a b) gives (append a (list 'b)).
      if (rest == ilNil) {
        rest = ilList2(ilIntern("cons*"), spliced);
      } else {
        // (cons* x) with one argument is just x, so append gets x directly.
        if (is_named(rest, "cons*") && ilLength(rest) == 2) rest = car_of(cdr_of(rest));
        rest = ilList3(ilIntern("append"), spliced, rest);
      }
      continue;
    }
    ilValue item = backquote(e, depth);
    // A new front item is slipped into an existing list or cons* call. An append cannot take it as
    // an argument, so it is wrapped in a cons* instead.
    if (rest == ilNil) rest = ilList2(ilIntern("list"), item);
    else if (is_named(rest, "append")) rest = ilList3(ilIntern("cons*"), item, rest);
    else rest = ilCons(car_of(rest), ilCons(item, cdr_of(rest)));
  }
  return rest;
}

ilValue bi_backquote(ilValue args) {
  // The argument list holds the whole (_backquote x) form as its only element, the way
  // apply_to_form passes it.
  ilValue form = car_of(args);
  return backquote(ilIsListWord(form) && ilIsListWord(cdr_of(form)) ? car_of(cdr_of(form)) : ilNil, 1);
}

ilValue bi_import_drevo_var(int, ilValue* a) {
  import_drevo_var(a[0]);
  return a[0];
}

ilValue bi_cons_star(int n, ilValue* a) {
  // The row asks for at least one argument, so a[n - 1] exists. (cons* 1 2 '(3)) gives (1 2 3),
  // and a single list comes back as it is.
  ilValue out = a[n - 1];
  if (!ilIsList(out)) ilErrorWithValue("cons*", "the last arg must be a list", out);
  for (int i = n - 1; i-- > 0;) out = ilCons(a[i], out);
  return out;
}

// The special forms: their syntax codes, counts and templates.  signp keeps
// the list library's row, which performs the test on evaluated arguments.
#define SYNTAX(name, lo, hi, templ, code) {name, 1, nullptr, IL_SYNTAX, lo, hi, templ, nullptr, code}
constexpr int U = ilUnlimited;
// The codes tie a name to its case in compile_special. Two names may share one: setq and set! are
// both 32, letseq and let* both 76.
const ilBuiltinRow kCompilerRows[] = {
    SYNTAX("if", 2, U, nullptr, 10), SYNTAX("while", 2, U, nullptr, 13),
    SYNTAX("when", 2, U, nullptr, 14), SYNTAX("unless", 2, U, nullptr, 15),
    SYNTAX("case", 2, U, nullptr, 16), SYNTAX("caseq", 2, U, nullptr, 17),
    SYNTAX("decode", 2, U, nullptr, 18), SYNTAX("cond", 1, U, nullptr, 19),
    SYNTAX("and", 0, U, nullptr, 20), SYNTAX("or", 0, U, nullptr, 21),
    SYNTAX("for", 4, U, "sg", 22), SYNTAX("foreach", 3, U, nullptr, 23),
    SYNTAX("forall", 3, 3, "sgg", 24), SYNTAX("setof", 3, U, nullptr, 25),
    SYNTAX("exists", 3, 3, "sgg", 26), SYNTAX("prog1", 1, U, nullptr, 27),
    SYNTAX("prog2", 2, U, nullptr, 28), SYNTAX("progn", 1, U, nullptr, 29),
    SYNTAX("prog", 2, U, "lg", 30), SYNTAX("go", 1, 1, nullptr, 31),
    SYNTAX("setq", 2, 2, "sg", 32), SYNTAX("set!", 2, 2, "sg", 32),
    SYNTAX("quote", 1, 1, nullptr, 33), SYNTAX("defun", 3, U, "sgg", 34),
    SYNTAX("defvar", 1, 3, "sg", 35), SYNTAX("def", 2, 3, "sg", 36),
    SYNTAX("lambda", 2, U, nullptr, 37), SYNTAX("nlambda", 2, U, nullptr, 38),
    SYNTAX("macro", 2, U, nullptr, 39), SYNTAX("procedure", 2, U, nullptr, 40),
    SYNTAX("nprocedure", 2, U, nullptr, 41), SYNTAX("mprocedure", 2, U, nullptr, 42),
    SYNTAX("getq", 2, 2, "gS", 44), SYNTAX("getqq", 2, 2, "sS", 45),
    SYNTAX("putpropq", 3, 3, "ggS", 46), SYNTAX("putpropqq", 3, 3, "sgS", 47),
    SYNTAX("predecrement", 1, 1, "s", 48), SYNTAX("preincrement", 1, 1, "s", 49),
    SYNTAX("postdecrement", 1, 1, "s", 50), SYNTAX("postincrement", 1, 1, "s", 51),
    SYNTAX("setqbitfield1", 3, 3, "sg", 52), SYNTAX("setqbitfield", 4, 4, "sg", 53),
    SYNTAX("declare", 1, U, "l", 54), SYNTAX("declareNLambda", 1, U, "s", 55),
    SYNTAX("declareLambda", 1, U, "s", 56), SYNTAX("importDrevoVar", 1, U, "s", 57),
    SYNTAX("defprop", 3, 3, "sgs", 58), SYNTAX("getSGq", 2, 2, "gS", 59),
    SYNTAX("setSGq", 3, 3, "ggS", 60), SYNTAX("sstatus", 2, 2, "sg", 61),
    SYNTAX("pp", 1, 2, "sg", 62), SYNTAX("fscanf", 2, U, "ggs", 63),
    SYNTAX("scanf", 1, U, "gs", 64), SYNTAX("sprintf", 2, U, nullptr, 65),
    SYNTAX("toplevelset", 1, 1, "gs", 66), SYNTAX("errset", 1, 2, "gg", 67),
    SYNTAX("errset_s", 1, 2, "gg", 68), SYNTAX("measureTime", 1, U, nullptr, 69),
    SYNTAX("define", 2, U, nullptr, 70), SYNTAX("_ilBody", 1, U, nullptr, 71),
    SYNTAX("_ilLocal", 1, U, nullptr, 72), SYNTAX("_ilRecArgs", 0, U, nullptr, 73),
    SYNTAX("_ilSeqArgs", 0, U, nullptr, 74), SYNTAX("begin", 1, U, nullptr, 75),
    SYNTAX("letseq", 2, U, "lg", 76), SYNTAX("let*", 2, U, "lg", 76),
    SYNTAX("letrec", 2, U, "lg", 77), SYNTAX("let", 2, U, nullptr, 78),
    SYNTAX("do", 2, U, "llg", 80), SYNTAX("theEnvironment", 0, 1, nullptr, 84),
    SYNTAX("break", 0, 0, nullptr, 85), SYNTAX("_ilExport", 2, 2, "sl", 86),
    SYNTAX("_ilNamed", 2, 2, "sl", 87),
    {"_ilCheckFormType", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sl", (void*)bi_check_form_type, 0},
    {"isMacro", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_is_macro, 0},
    {"expand1", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gl", (void*)bi_expand1, 0},
    {"expandMacro", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gl", (void*)bi_expand1, 0},
    {"_iliEnsureNotLazyFun", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_ensure_not_lazy, 0},
    {"_ilFunGetOuter", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "U", (void*)bi_fun_get_outer, 0},
    {"cons*", 1, nullptr, IL_LAMBDA_VEC, 1, U, nullptr, (void*)bi_cons_star, 0},
    {"_ilImportDrevoVar", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_import_drevo_var, 0},
    {"_ilGetSrcInfo", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "U", (void*)bi_get_src_info, 0},
    {"_ilComp", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "gs", (void*)bi_comp, 0},
    {"_ilFindSrcLine", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "Ux", (void*)bi_find_src_line, 0},
    {"_backquote", 1, nullptr, IL_MACRO, 1, 1, nullptr, (void*)bi_backquote, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};
#undef SYNTAX

ilValue* compile_deferred_entry(ilValue fun, ilValue* at, int mode) {
  return VcodeComp(nullptr, fun, at, mode, ilNil);
}

// A form's code for the evaluator; the parameter names, when given, are
// the slots of the environment it runs in (Scheme mode), or the dynamic
// variables of its own names (DREVO mode, where they are the globals).
// An environment object given as the parameters stands for its own slots
// and, through the function that made it, every level of its chain: a form
// evaluated there (scEval, a break in Scheme code) sees all of them.
ilValue* compile_form_entry(ilValue form, ilValue params, int mode) {
  std::vector<ilValue> names;
  ilValue outer = ilNil;
  if (ilIsCellOf(params, IL_ENVOBJ)) {
    // An environment object records the function or object that made it, and the names of its
    // slots are obtained from there.
    ilValue owner = reinterpret_cast<SlotsCell*>(params)->owner;
    ilValue held[256];
    int n = iliEnvOwnerNames(owner, held, 256);
    // Slot 0 is not a variable, so one is taken off. Only as many names are used as both the owner
    // and the object provide.
    int slots = reinterpret_cast<SlotsCell*>(params)->count - 1;
    names.assign(held, held + std::max(0, std::min(n, slots)));
    if (ilIsCellOf(owner, IL_FUNOBJ)) outer = Compiler::enclosing_function(iliFunCodeObject(owner));
    // With neither names nor an outer function there is nothing lexical to find, and the form
    // compiles like one at top level.
    if (names.empty() && outer == ilNil) params = ilNil;
  } else {
    for (ilValue l = params; ilIsListWord(l); l = cdr_of(l))
      if (is_symbol(car_of(l))) names.push_back(car_of(l));
  }
  if (params == ilNil) return VcodeComp(nullptr, form, nullptr, mode, ilNil);
  start_compile();
  Compiler c(iliDefaultCompContext(), mode);
  // The form does not become a function of its own: it runs in the given environment, so the names
  // are its slots at depth 0.
  std::vector<ilValue> words = c.top_level(form, names, outer);
  end_compile();
  iliCheckVS(int(words.size()));
  ilValue* start = iliES.vs_top + 1;
  for (ilValue w : words) iliPushVS(w);
  return start;
}

}  // namespace

void register_compiler_builtins() {
  // Besides registering the special forms, start-up hands the evaluator its two entry points here,
  // one for whole forms and one for bodies kept until the first call.
  ilAddFuncArray(kCompilerRows);
  iliSetCompileForm(compile_form_entry);
  iliSetCompileDeferred(compile_deferred_entry);
}

}  // namespace il
