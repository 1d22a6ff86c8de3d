// The v-code machine's loop: one function whose registers are locals, the
// call dispatch by call class, binding of parameters, returns through the
// frames of the control stack, the loops, prog labels and the primops that
// call back into the machine (funcall, apply, the mapping functions, eval,
// return).  The stack pointers live in the state record only, so every
// native function called out of the loop sees them current.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/listing.h"
#include "lang/lib/autoload.h"
#include "lang/lib/hooks.h"
#include "lang/lib/loader.h"
#include "lang/lib/native_units.h"
#include "lang/lib/objects.h"
#include "lang/lib/profiler.h"
#include "lang/lib/protect.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

using namespace il;

// GCC and Clang jump to each instruction's code through a table of label
// addresses, so every handler ends in its own indirect jump and the branch
// predictor learns the instruction pairs; other compilers take the switch
// (and so does a build with KV_SWITCH_DISPATCH defined).
#if defined(__GNUC__) && !defined(KV_SWITCH_DISPATCH)
#define KV_THREADED_DISPATCH 1
#define KV_OP_LABEL(op) op_##op:
// The instruction at pc is decoded and jumped to; KV_NEXT_OP ends an
// instruction that goes on with the one after it.
#define KV_JUMP_OP()                         \
  {                                          \
    ilValue next_word = *pc;                 \
    if (!(next_word & 1)) goto fetch;        \
    w = ilVWord(next_word);                  \
    op = ilVOpcode(w);                       \
    if (op >= V_PushFirst) {                 \
      iliPushVS(acc);                        \
      op -= 32;                              \
    }                                        \
    goto* kOpCode[op];                       \
  }
#define KV_NEXT_OP() \
  {                  \
    ++pc;            \
    KV_JUMP_OP();    \
  }
// Resumes the instructions at pc from outside the loop.
#define KV_RESUME() KV_JUMP_OP()
#else
#define KV_THREADED_DISPATCH 0
#define KV_OP_LABEL(op)
#define KV_JUMP_OP() continue
#define KV_NEXT_OP() break
#define KV_RESUME() goto next
#endif

namespace {

// A loop over a user-type object keeps its iterator on the value stack as
// an odd word (the address plus one) under a clean-up frame that frees it
// when the loop is left by an error or a jump.
void free_user_iterator(void* it) { iliUserIterEnd(static_cast<ilUserIterator*>(it)); }
ilUserIterator* iterator_of(ilValue w) { return reinterpret_cast<ilUserIterator*>(w - 1); }
bool is_iterator_frame(const iliFrame* f) {
  return f->type == KS_NATIVE_CLEANUP && f->a == reinterpret_cast<uintptr_t>(&free_user_iterator);
}
// True when the loop whose variable frame is on top walks an iterator held
// in word w; the frame below names the same iterator, so an odd word of a
// list loop (an improper list's tail) is never taken for one.
bool is_iterator_word(ilValue w) {
  const iliFrame* below = iliES.ks_top - 1;
  return (w & 1) != 0 && below > iliES.ks_base && is_iterator_frame(below) &&
         below->b == reinterpret_cast<uintptr_t>(iterator_of(w));
}

// The next element of a foreach or forall loop: from the iterator when the
// word on top holds one, else from the list it holds, which then moves on.
bool next_loop_element(ilValue* rest, bool iterating, ilValue* element) {
  if (iterating) return iliUserIterNext(iterator_of(*rest), element);
  if (*rest == ilNil) return false;
  *element = car_of(*rest);
  *rest = cdr_of(*rest);
  return true;
}

constexpr int kCallComputed = 3;  // the word of a computed call

// The arithmetic and comparison primops on two immediate integers, the
// common case of every counting loop and recursion: such operands pass any
// number template and never reach the overload tables, so the result is
// made here with the library's 32-bit wrapping.  False leaves the call to
// the general path (a zero divisor among them, for its error).
[[gnu::always_inline]] inline bool immediate_arith(int pcode, ilValue a, ilValue b, ilValue* out) {
  if (!ilIsImmediate(a) || !ilIsImmediate(b)) return false;
  const int64_t x = int64_t(intptr_t(a) >> 2), y = int64_t(intptr_t(b) >> 2);
  auto wrap = [](uint32_t n) { return ilMakeInt(int32_t(n)); };
  switch (pcode) {
    case 7: *out = wrap(uint32_t(x) + uint32_t(y)); return true;
    case 8: *out = wrap(uint32_t(x) - uint32_t(y)); return true;
    case 9: *out = wrap(uint32_t(x) * uint32_t(y)); return true;
    case 10:
      if (y == 0) return false;
      *out = ilMakeInt(x / y);
      return true;
    case 11: *out = x < y ? sym.t : ilNil; return true;
    case 12: *out = x <= y ? sym.t : ilNil; return true;
    case 13: *out = x > y ? sym.t : ilNil; return true;
    case 14: *out = x >= y ? sym.t : ilNil; return true;
    default: return false;
  }
}

// The value an operand instruction of a primop call pushes, when it is one
// that only reads: a classic variable, a slot or an in-line integer.
[[gnu::always_inline]] inline bool read_only_operand(const ilValue* at, const ilValue* locals, ilValue* out) {
  ilValue word = *at;
  if (!(word & 1)) return false;
  ilVWord w = ilVWord(word);
  switch (ilVOpcode(w)) {
    case V_RefKLclVar + 32:
    case V_RefKGloVar + 32:
      *out = reinterpret_cast<SymbolCell*>(at[ilVOperand(w)])->value;
      return true;
    case V_InlineFixnum + 32: *out = ilMakeInt(ilVInlineFixnumValue(w)); return true;
    case V_RefSLclVar + 32:
      if (!locals) return false;
      *out = locals[ilVOperand(w)];
      return true;
    default: return false;
  }
}

FunObjCell* fun_cell(ilValue v) { return reinterpret_cast<FunObjCell*>(v); }
SlotsCell* env_cell(ilValue v) { return reinterpret_cast<SlotsCell*>(v); }

// The name a function object is reported by: its owner word's symbol.
const char* funobj_name(ilValue fn) {
  if (!ilIsCellOf(fn, IL_FUNOBJ)) return ilFunctionName(fn);
  FunObjCell* f = fun_cell(fn);
  if ((f->kind_shape & kFunKindMask) == kClosureKind) {
    if (is_symbol(f->source)) return pname(f->source);
    f = fun_cell(reinterpret_cast<ilValue>(f->code));
  }
  if (!f->code || !f->length) return pname(sym.unknown);
  ilValue owner = f->code[0];
  if (ilIsListWord(owner)) owner = car_of(owner);
  if (is_symbol(owner) && owner != ilNil) return pname(owner);
  return pname(sym.unknown);
}


[[noreturn]] void funobj_count_error(ilValue fn, int given, const ilValue* args) {
  FunObjCell* f = fun_cell(fn);
  int r = f->required;
  int arity = (f->kind_shape >> 4) & 3;
  bool rest = f->kind_shape & 0x40;
  int most = arity == 0 ? 0 : arity == 1 || arity == 3 ? r : r + f->optional;
  bool many = given > r && !rest;
  char text[256];
  if (iliES.compiler_flags & 0x10)
    std::snprintf(text, sizeof text, "%s (%s is %d)", many ? "too many arguments" : "too few arguments",
                  many ? "maximum" : "minimum", many ? most : r);
  else
    std::snprintf(text, sizeof text, "%s (%s%d expected, %d given)",
                  many ? "too many arguments" : "too few arguments",
                  (arity >= 2 || rest) ? (many ? "at most " : "at least ") : "", many ? most : r,
                  given);
  ilErrorWithValue(funobj_name(fn), text, ilListN(given, args));
}

// The template string of a function object, when it has one.
const char* funobj_template(FunObjCell* f) {
  if (!(f->kind_shape & 0x80)) return nullptr;
  ilValue t = f->entry[-1];
  return is_string(t) ? string_cell(t)->chars : nullptr;
}

void check_typed_arguments(ilValue fn, FunObjCell* f, int n, const ilValue* args) {
  if (const char* t = funobj_template(f)) {
    uint32_t r = iliTestArgVector(n, args, t);
    if (r) {
      int number = int(r >> 16);
      char letter = char((r >> 8) & 0xFF);
      char text[1024];
      std::snprintf(text, sizeof text, "argument #%d should be %s (type template = \"%s\")",
                    number, iliTypeLetterName(letter), t);
      ilErrorWithValue(funobj_name(fn), text, args[number - 1]);
    }
  }
}

// Most functions have no argument template: the call then costs one test.
[[gnu::always_inline]] inline void check_funobj_template(ilValue fn, FunObjCell* f, int n, const ilValue* args) {
  if (f->kind_shape & 0x80) check_typed_arguments(fn, f, n, args);
}

}  // namespace

int il::fun_slot_count(const FunObjCell* f) {
  int arity = (f->kind_shape >> 4) & 3;
  int n = f->required + (arity >= 2 ? f->optional : 0);
  return n + ((f->kind_shape & 0x40) ? 1 : 0);
}

namespace {

// The environment a lexical reference of depth 1 reads.  A function that
// runs directly in an environment's slot vector (no parameters of its own)
// is in that environment; any other's slot 0 holds the one it runs in.
ilValue lexical_env(const iliFrame* frame, const ilValue* locals) {
  if (frame && (frame->type & ~1) == KS_CALL_HEAPENV) return iliES.vs_base[frame->vs_mark + 1];
  return locals[0];
}

// Reads or writes the variable that an assignment instruction addresses.
ilValue* variable_place(ilValue* at, const iliFrame* frame, ilValue* locals, bool* dynamic) {
  ilVWord w = ilVWord(*at);
  int op = ilVBaseOpcode(ilVOpcode(w));
  *dynamic = false;
  switch (op) {
    case V_SetKLclVar:
    case V_SetKGloVar:
      *dynamic = true;
      return &symbol_cell(at[ilVOperand(w)])->value;
    case V_SetSGloVar:
      return &symbol_cell(at[ilVOperand(w)])->function;
    case V_SetSLclVar:
    case V_DefSLclVar:
      return locals ? &locals[ilVOperand(w)] : nullptr;
    case V_SetSLexVar: {
      if (!locals) return nullptr;
      ilValue e = lexical_env(frame, locals);
      for (int d = ilVByte(w); d > 1 && ilIsCellOf(e, IL_ENVOBJ); --d) e = env_cell(e)->slots[0];
      return ilIsCellOf(e, IL_ENVOBJ) ? &env_cell(e)->slots[ilVOperand(w)] : nullptr;
    }
    default:
      return nullptr;
  }
}

// A symbol's function for a global function reference.
ilValue global_function(ilValue symbol, const char* fname) {
  SymbolCell* s = symbol_cell(symbol);
  ilValue fn = s->function;
  if (fn == ilNil) fn = iliAutoload(symbol);
  if (fn == ilNil) ilErrorWithValue(fname, "undefined function", symbol);
  if (iliES.safe_eval_mask) {
    bool allowed = true;
    if (iliES.safe_eval_mode == 1)
      allowed = (s->name_space & iliES.safe_eval_mask) != 0;
    else if (iliES.safe_eval_mode == 2)
      allowed = ((s->name_space ^ iliES.name_space2) & (iliES.safe_eval_mask ^ iliES.name_space1)) == 0;
    if (!allowed) ilErrorWithValue("eval", "illegal function in given safe eval name space", symbol);
  }
  return fn;
}

// Resolves the function argument of funcall, apply and the mapping
// primops.
ilValue resolve_designator(ilValue fn, int code) {
  if (ilIsCellOf(fn, IL_BINARY) || ilIsCellOf(fn, IL_FUNOBJ)) return fn;
  ilValue cell = ilPrimopCell(code);
  const char* name = ilFunctionName(cell);
  if (ilIsCellWord(fn) && is_symbol(fn)) {
    ilValue f = symbol_cell(fn)->function;
    if (f == ilNil) f = iliAutoload(fn);
    if (f == ilNil) ilErrorWithValue(name, "undefined function", fn);
    return f;
  }
  if (ilIsListWord(fn)) {
    ilValue f = ilEval(fn);
    if (!ilIsCellOf(f, IL_FUNOBJ)) ilErrorWithValue(name, "not a function", fn);
    return f;
  }
  ilValue args[1] = {fn};
  iliTypeErrorReport(cell, (1u << 16) | (uint32_t('u') << 8), args, ilNil);
}

// ---- the object system's calls ----
// A generic call's frame keeps in word A the VS index of the word below its
// arguments, which holds the generic, with their count above bit 16, and in
// word B the class where the running method was found, from whose super
// class callNextMethod looks on.  The call makes no cells: a context build
// would otherwise save lists pointing into the contexts before it.

iliFrame* innermost_generic_frame() {
  if (iliES.generic_frame == 0) return nullptr;
  iliFrame* g = iliES.ks_base + iliES.generic_frame;
  return g <= iliES.ks_top && g->type == KS_GENERIC ? g : nullptr;
}

// Pushes the generic call's frame over the arguments above slot and makes
// the method the function of a copy of them, [slot][args][method][args], so
// that callNextMethod without arguments finds the originals; answers the
// method's slot.
ilValue* enter_method(ilValue* slot, int argc, ilValue generic, ilValue found, ilValue method) {
  iliES.vs_top = slot + argc;
  *slot = generic;
  int at = int(slot - iliES.vs_base);
  iliPushKSMark(KS_GENERIC, iliES.generic_frame, uintptr_t(at) | (uintptr_t(argc) << 16), found);
  iliES.generic_frame = uint16_t(iliKSDepth());
  iliCheckVS(argc + 1);
  ilValue* to = iliES.vs_top + 1;
  iliPushVS(method);
  for (int i = 1; i <= argc; ++i) iliPushVS(slot[i]);
  return to;
}

// The method after the running one of the innermost generic call (nil for
// none); *found receives the class it belongs to.
ilValue next_method(ilValue* found) {
  iliFrame* g = innermost_generic_frame();
  if (!g) return ilNil;
  ilValue at = ilValue(g->b);
  ilValue super = at == ilNil ? ilNil : ilClassSuper(at);
  if (super == ilNil) return ilNil;
  ilValue where = ilNil;
  ilValue m = iliFindMethod(iliES.vs_base[g->a & 0xFFFF], super, &where);
  if (found) *found = where;
  return m;
}

// A slot reader (one argument) or writer (two) found in a generic's cache.
ilValue run_accessor(ilValue fn, ilValue word, int argc, ilValue* args) {
  bool writer = ilAccessorIsWriter(word);
  if (argc != (writer ? 2 : 1)) {
    if (ilIsCellOf(fn, IL_FUNOBJ)) funobj_count_error(fn, argc, args);
    iliCountErrorReport(fn, argc, ilListN(argc, args));
  }
  int i = ilAccessorSlot(word);
  if (!ilIsInstance(args[0]) || i >= reinterpret_cast<SlotsCell*>(args[0])->count)
    ilErrorWithValue(funobj_name(fn), "bad arguments", ilListN(argc, args));
  ilValue* slots = reinterpret_cast<SlotsCell*>(args[0])->slots;
  if (writer) slots[i] = args[1];
  return slots[i];
}

// Calling a class makes an instance whose slots are the arguments in order.
ilValue construct_instance(ilValue cls, int argc, const ilValue* args) {
  int n = ilClassSlotCount(cls);
  if (argc != n) ilErrorWithValue("makeInstance", "wrong number of args to the class", ilClassName(cls));
  bool extra = fun_cell(cls)->kind_shape & 0x40;
  ilValue obj = ilMakeStdObj(n + (extra ? 1 : 0), cls);
  ilValue* slots = reinterpret_cast<SlotsCell*>(obj)->slots;
  for (int i = 0; i < n; ++i) slots[i] = args[i];
  if (extra) slots[n] = ilNil;
  return obj;
}

// makeInstance: the class's constructor takes the primop's place and is
// called with the class and the initial arguments.
ilValue instance_maker(ilValue** slot, int*) {
  ilValue* a = *slot + 1;
  ilValue cls = iliFindClass(a[0]);
  if (cls == ilNil) ilErrorWithValue("makeInstance", "first arg must be class object or class name", a[0]);
  ilValue ctor = ilClassConstructor(cls);
  if (ctor == ilNil) ilErrorWithValue("makeInstance", "non-instantiable class", ilClassName(cls));
  a[0] = cls;
  **slot = resolve_designator(ctor, 0);
  return **slot;
}

// callNextMethod: the next method is called with the given arguments, or
// with the generic call's own when none are given.
ilValue next_method_call(ilValue** slot, int* argc) {
  iliFrame* g = innermost_generic_frame();
  if (!g) ilError("callNextMethod", "not in the scope of any generic function call");
  ilValue generic = iliES.vs_base[g->a & 0xFFFF], at = ilValue(g->b);
  ilValue* a = *slot + 1;
  if (*argc > 0 && !ilSubclassp(iliClassOf(a[0]), at))
    ilErrorWithValue("callNextMethod", "next method is not applicable to", a[0]);
  ilValue found = ilNil;
  ilValue m = next_method(&found);
  if (m == ilNil) ilErrorWithValue("callNextMethod", "no applicable next method for", fun_cell(generic)->code[0]);
  if (*argc == 0) {
    int base = int(g->a & 0xFFFF), n = int(g->a >> 16);
    iliES.vs_top = *slot;
    iliCheckVS(n);
    for (int i = 1; i <= n; ++i) iliPushVS(iliES.vs_base[base + i]);
    *argc = n;
  }
  if (ilIsAccessorWord(m)) return m;
  *slot = enter_method(*slot, *argc, generic, found, m);
  return m;
}

// callAs: the method of the given class is called on the object, which
// must be of that class, and the further arguments.
ilValue call_as(ilValue** slot, int* argc) {
  ilValue* a = *slot + 1;
  ilValue cls = a[0];
  if (ilIsCellWord(cls) && is_symbol(cls)) {
    cls = iliFindClass(cls);
    if (cls == ilNil) ilErrorWithValue("callAs", "given symbol is not a class name", a[0]);
  } else if (!ilIsClass(cls)) {
    ilErrorWithValue("callAs", "first argument must be a class", a[0]);
  }
  ilValue g = ilIsCellWord(a[1]) && is_symbol(a[1]) ? symbol_cell(a[1])->function : ilNil;
  if (!ilIsGeneric(g)) ilErrorWithValue("callAs", "second argument must be a generic function name", a[1]);
  if (!ilSubclassp(iliClassOf(a[2]), cls))
    ilErrorWithValue("callAs", "object instance not a subclass of given class", a[2]);
  ilValue m = iliFindMethod(g, cls, nullptr);
  if (m == ilNil) ilErrorWithValue("callAs", "no applicable method for given class", ilClassName(cls));
  a[1] = m;
  *slot = a + 1;
  *argc -= 2;
  return m;
}

// ---- continuations ----
// A continuation is a closure of "(lambda (v) (_iliCont v) v)" over an
// environment whose slots record the captured frame: the stack's top when
// call_cc was called (the captured frame or the let bindings it made above
// it, which stay), the captured frame's type and two words, and the closure
// itself.  It stays valid while that frame is on the stack unchanged, that
// is while the call of call_cc it made is not over; the value of the call
// is then the continuation's argument.
ilValue continuation_code = 0, continuation_owner = 0;

ilValue compiled_lambda(const char* text) {
  ilValue form = iliReadString(text, 1);
  ilValue fn = scEval(form, ilSchemeTopLevelEnv());
  return iliFunCodeObject(fn);
}

// The innermost frame that is no pass-through frame, from top down.
iliFrame* captured_frame(iliFrame* top) {
  for (iliFrame* f = top; f >= iliES.ks_base; --f)
    if (f->type < 14) return f;
  return nullptr;
}

ilValue make_continuation(ilValue receiver) {
  ilValue code = iliFunCodeObject(receiver);
  FunObjCell* r = ilIsCellOf(code, IL_FUNOBJ) ? fun_cell(code) : nullptr;
  if (!r || r->required != 1 || r->optional != 0 || (r->kind_shape & 0x40))
    ilErrorWithValue("call_cc", "continuation receiver must be a funobj taking one arg", receiver);
  if (!continuation_code) {
    continuation_owner = compiled_lambda("(lambda (kp kpType kpArg1 kpArg2 self) self)");
    IL_PROTECT(continuation_owner);
    continuation_code = compiled_lambda("(lambda (v) (_iliCont v) v)");
    IL_PROTECT(continuation_code);
  }
  iliFrame* top = iliES.ks_top;
  iliFrame* f = captured_frame(top);
  if (!f) ilError("INTERNAL", "no proper continuation to make");
  ilValue words[6] = {ilNil, ilMakePtr(top), ilMakeInt(f->type), ilMakePtr(reinterpret_cast<void*>(f->a)),
                      ilValue(f->b), ilNil};
  ilValue env = ilMakeEnv(6, continuation_owner, words);
  ilValue k = ilMakeClosure(env, continuation_code);
  env_cell(env)->slots[5] = k;
  return k;
}

void* pointer_of(ilValue v) { return ilIsCellOf(v, IL_PTRNUM) ? reinterpret_cast<PtrCell*>(v)->ptr : nullptr; }

// The frame a continuation returns through, checked against the stack it
// is called on; running is the continuation's own call frame.
iliFrame* continuation_target(iliFrame* running, ilValue* locals) {
  ilValue env = running && locals ? locals[0] : ilNil;
  if (!ilIsCellOf(env, IL_ENVOBJ) || env_cell(env)->owner != continuation_owner || env_cell(env)->count < 6)
    ilError("_iliCont", "not called by a continuation");
  ilValue* rec = env_cell(env)->slots;
  auto* top = static_cast<iliFrame*>(pointer_of(rec[1]));
  iliFrame* f = top && top >= iliES.ks_base && top < running ? captured_frame(top) : nullptr;
  bool valid = f && f->type == ilGetInt(rec[2]) && f->a == reinterpret_cast<uintptr_t>(pointer_of(rec[3])) &&
               f->b == uintptr_t(rec[4]);
  if (!valid) ilErrorWithValue("eval", "calling to invalid (out-of-date?) continuation", rec[5]);
  for (iliFrame* g = iliES.ks_top; g > top; --g)
    if (g->type == KS_NATIVE_EVAL || g->type == KS_NATIVE_CALL)
      ilErrorWithValue("eval", "cannot call continuation got from earlier eval activation", rec[5]);
  return top;
}

// The environment of a frame with its locals on the VS, made into a heap
// environment that the frame keeps from now on.
ilValue capture_locals(iliFrame* frame, ilValue** locals) {
  FunObjCell* f = fun_cell(frame->b);
  int n = frame->b ? fun_slot_count(f) : 0;
  ilValue env = ilMakeEnv(n + 1, frame->b, *locals);
  iliES.vs_base[frame->vs_mark + 1] = env;
  frame->type = uint8_t(KS_CALL_ENV | (frame->type & 1));
  *locals = env_cell(env)->slots;
  return env;
}

ilValue current_env(iliFrame* frame, ilValue** locals) {
  if (!frame) return ilNil;
  switch (frame->type & ~1) {
    case KS_CALL_VS: return capture_locals(frame, locals);
    case KS_CALL_HEAPENV:
    case KS_CALL_ENV: return iliES.vs_base[frame->vs_mark + 1];
    default: return ilNil;
  }
}

// The mark of a binding frame that holds a KLambda parameter, set so that
// a return can tell it from the caller's own bindings.
constexpr uint8_t kParameterBinding = iliParameterBindingMark;

// The compiler names parameters by symbols only, so the binding needs none
// of the general binding's checks.
void bind_parameter(ilValue symbol, ilValue value) {
  SymbolCell* s = symbol_cell(symbol);
  iliPushKS(KS_BINDING, symbol, s->value)->mark = kParameterBinding;
  s->value = value;
}

ilValue* frame_locals(iliFrame* f) {
  switch (f->type & ~1) {
    case KS_CALL_VS: return iliES.vs_base + f->vs_mark + 1;
    case KS_CALL_HEAPENV:
    case KS_CALL_ENV: {
      ilValue env = iliES.vs_base[f->vs_mark + 1];
      return ilIsCellOf(env, IL_ENVOBJ) ? env_cell(env)->slots : nullptr;
    }
    default: return nullptr;
  }
}

// The nearest function-call frame at or below f.
iliFrame* call_frame_below(iliFrame* f) {
  for (; f > iliES.ks_base; --f)
    if (iliIsCallFrame(f->type)) return f;
  return nullptr;
}

bool is_native_entry(int type) { return type == KS_NATIVE_EVAL || type == KS_NATIVE_CALL; }

// Finds the label in a prog frame's chain: the position after its symbol.
ilValue* find_label(iliFrame* prog, ilValue label) {
  auto* p = reinterpret_cast<ilValue*>(prog->a);
  for (;;) {
    int next = ilVOperand(ilVWord(*p));
    if (next == 0) return nullptr;
    p += next;
    if (p[1] == label) return p + 2;
  }
}

[[noreturn]] void unimplemented(int op) {
  ilErrorWithValue("", "Unimplemented V-code op", ilMakeInt(op));
}

const char* loop_name(int op) {
  switch (op) {
    case V_ForallBegin: return "forall";
    case V_ExistsBegin: return "exists";
    case V_SetofBegin: return "setof";
    default: return "foreach";
  }
}

}  // namespace

ilValue iliFrameEnvironment(iliFrame* frame, ilValue** locals) { return current_env(frame, locals); }

ilValue iliLoopVariableSymbol(const iliFrame* frame) {
  if (!frame || frame->type != KS_LOOP_VAR || !frame->a) return ilNil;
  auto* at = reinterpret_cast<ilValue*>(frame->a);
  ilVWord w = ilVWord(*at);
  int op = ilVBaseOpcode(ilVOpcode(w));
  return op == V_SetKLclVar || op == V_SetKGloVar || op == V_SetSGloVar ? at[ilVOperand(w)] : ilNil;
}

bool iliLoopVariableIsSchemeGlobal(const iliFrame* frame) {
  if (!frame || frame->type != KS_LOOP_VAR || !frame->a) return false;
  return ilVBaseOpcode(ilVOpcode(ilVWord(*reinterpret_cast<ilValue*>(frame->a)))) == V_SetSGloVar;
}

int iliFrameLexicals(const iliFrame* frame, ilValue* env, ilValue* names, ilValue* values, int room) {
  *env = ilNil;
  if (!frame) return 0;
  switch (frame->type & ~1) {
    case KS_CALL_VS: {
      // Slot 0 holds the enclosing environment, the frame's locals follow.
      ilValue* slots = iliES.vs_base + frame->vs_mark + 1;
      *env = slots[0];
      if (!ilIsCellOf(ilValue(frame->b), IL_FUNOBJ)) return 0;
      int n = std::min(iliEnvOwnerNames(ilValue(frame->b), names, room), fun_slot_count(fun_cell(frame->b)));
      for (int i = 0; i < n; ++i) values[i] = slots[i + 1];
      return n;
    }
    case KS_CALL_HEAPENV:
    case KS_CALL_ENV: {
      ilValue e = iliES.vs_base[frame->vs_mark + 1];
      if (!ilIsCellOf(e, IL_ENVOBJ)) return 0;
      *env = e;
      SlotsCell* c = env_cell(e);
      int n = std::min(iliEnvOwnerNames(c->owner, names, room), c->count - 1);
      for (int i = 0; i < n; ++i) values[i] = c->slots[i + 1];
      return std::max(n, 0);
    }
    default: return 0;
  }
}

ilValue iliVEval(iliEvalState* st, ilValue* code, uintptr_t word_or_env, int mode) {
  ilValue acc = ilNil;
  ilValue* pc = nullptr;
  iliFrame* frame = nullptr;
  ilValue* locals = nullptr;
  ilValue* loc = nullptr;       // location of an increment (LRef...)
  bool loc_dynamic = false;
  ilValue loc_symbol = 0;
  st->activations = uint8_t(st->activations + 1);
  int countdown = st->activations;
  ilVWord w = 0;
  ilValue word = 0;  // the instruction being decoded, and its opcode
  int op = 0;

  // Call state shared by the dispatch below.
  int argc = 0;
  ilValue* fnslot = nullptr;
  bool computed = false;
  bool tail = false;
  bool ncall = false;
  bool via_frame = false;
  bool traced_call = false;
  int pcode = 0;

  auto poll = [&]() {
    if (--countdown < 0) {
      countdown = 255;
      if (st->hook_flags & iliHookMetering) iliProfPoll();
      if (kwInterrupted()) {
        if (frame) frame->a = reinterpret_cast<uintptr_t>(pc);
        iliUserInterrupt("eval", "User interrupt");
      }
    }
  };
#if KV_THREADED_DISPATCH
  // In opcode order; an opcode without code of its own goes to the default.
  static void* const kOpCode[V_PushFirst] = {
&&op_V_InLineLiteral,
&&op_V_Funcall,
&&op_V_KCompile,
&&op_V_SCompile,
&&op_V_GetProp,
&&op_V_PutProp,
&&op_V_PopVS,
&&op_V_PushAcc,
&&op_V_DefKGloFun,
&&op_V_DefSGloVar,
&&op_V_DefSLclVar,
&&op_V_SetSLclVar,
&&op_V_SetSLexVar,
&&op_V_SetSGloVar,
&&op_V_SetKLclVar,
&&op_V_SetKGloVar,
&&op_V_ForBegin,
&&op_V_ForCheck,
&&op_V_ForeachBegin,
&&op_V_ForeachCheck,
&&op_V_ForallBegin,
&&op_V_ForallCheck,
&&op_V_ExistsBegin,
&&op_V_ExistsCheck,
&&op_V_SetofBegin,
&&op_V_SetofCheck,
&&op_V_TailReturn,
&&op_V_DebugBreak,
&&op_V_NativeCall,
&&op_V_VerifyFun,
&&op_V_KDefaultsEnd,
&&op_V_SDefaultsEnd,
&&op_V_CodeBegin,
&&op_V_CodeEnd,
&&op_V_FunEnd,
&&op_V_FunReturn,
&&op_V_FormEnd,
&&op_V_EndReturn,
&&op_V_AssignOp,
&&op_V_EndDebug,
&&op_V_DebugFormEnd,
&&op_V_ProgBegin,
&&op_V_ProgEnd,
&&op_V_TailProgEnd,
&&op_V_KLetEnd,
&&op_V_ProgLabel,
&&op_V_LitBlock,
&&op_V_BranchIfNonNilLoadNil,
&&op_V_BranchIfNil,
&&op_V_BranchIfNonNil,
&&op_V_BranchForward,
&&op_V_BranchBackward,
&&op_V_BranchIfBound,
&&op_V_BranchIfNilLoadT,
&&op_V_BranchIfNeq,
&&op_V_BranchIfNequal,
&&op_V_BranchIfNeqx,
&&op_V_BranchIfNequalx,
&&op_V_BranchIfNmemq,
&&op_V_BranchIfNmember,
&&op_V_ProgGo,
&&op_V_Break,
&&op_V_CondImply,
&&op_V_DebugExitFun,
&&op_V_LoadNil,
&&op_V_LoadT,
&&op_V_LoadLiteral,
&&op_V_InlineFixnum,
&&op_V_RefKLclVar,
&&op_V_RefKGloVar,
&&op_V_RefKGloFun,
&&op_V_RefSLclVar,
&&op_V_RefSLexVar,
&&op_V_RefSGloVar,
&&op_V_RefSGloFun,
&&op_V_LRefGloVar,
&&op_V_LRefLexVar,
&&op_V_LoadFunction,
&&op_V_MakeClosure,
&&op_V_Reserved0F,
&&op_V_Call,
&&op_V_TailCall,
&&op_V_NCall,
&&op_V_TailNCall,
&&op_V_ICall,
&&op_V_TailICall,
&&op_V_TheEnvironment,
&&op_V_KLetBegin,
&&op_V_ArgsOriginal,
&&op_V_ArgsUnbound,
&&op_V_PCall,
&&op_V_TailPCall,
&&op_V_DebugEnterFun,
&&op_V_DebugFormBegin,
&&op_V_DebugAtomicForm,
&&op_V_TCovHitCount};
#endif
  auto save_pc = [&]() {
    if (frame) frame->a = reinterpret_cast<uintptr_t>(pc);
  };
  auto literal = [&](int offset) { return pc[offset]; };
  // The registers above stay registers only while no address of theirs
  // leaves the loop: a callee that moves the locals gets a copy's address.
  ilValue* here = nullptr;
  auto frame_env = [&]() {
    ilValue e = current_env(frame, &(here = locals));
    locals = here;
    return e;
  };
  // A primop in tail position that passes control on through frames lets
  // its result pass through the running frame.
  auto mark_tail = [&]() {
    if (tail && frame && !via_frame) frame->type |= 1;
    tail = false;
  };

  if (code) {
    ilVWord begin = ilVWord(*code);
    iliCheckVS(ilVOperand(begin) + 2);
    if (mode == KS_CALL_ENV) {
      ilValue env = ilValue(word_or_env);
      frame = iliPushKS(KS_CALL_ENV, reinterpret_cast<uintptr_t>(code), env_cell(env)->owner);
      iliPushVS(env);
      locals = env_cell(env)->slots;
    } else {
      frame = iliPushKS(mode, reinterpret_cast<uintptr_t>(code), 0);
    }
    pc = code + 1;
    KV_RESUME();
  }
  if (mode == iliModeCall) {
    w = ilVWord(word_or_env);
    argc = ilVOperand(w);
    fnslot = st->vs_top - argc;
    computed = true;
    tail = false;
    goto call;
  }
  if (mode == iliModeApply) {
    pcode = 6;
    argc = 2;
    goto machine_primop_native;
  }
  w = ilVWord(word_or_env);
  pcode = (w >> 8) & 0x3F;
  argc = ilVOperand(w);
  goto pcall_native;

#if !KV_THREADED_DISPATCH
next:
#endif
  for (;;) {
#if KV_THREADED_DISPATCH
  fetch:
#endif
    word = *pc;
    if (!(word & 1)) {
      iliPushVS(acc);
      acc = word;
      ++pc;
      continue;
    }
    w = ilVWord(word);
    op = ilVOpcode(w);
    if (op >= V_PushFirst) {
      iliPushVS(acc);
      op -= 32;
    }
#if KV_THREADED_DISPATCH
    goto* kOpCode[op];
#endif
    switch (op) {
      case V_InLineLiteral: KV_OP_LABEL(V_InLineLiteral) case V_Funcall: KV_OP_LABEL(V_Funcall) case V_DebugBreak: KV_OP_LABEL(V_DebugBreak) case V_CodeBegin: KV_OP_LABEL(V_CodeBegin)
      case V_LitBlock: KV_OP_LABEL(V_LitBlock) case V_Reserved0F: KV_OP_LABEL(V_Reserved0F) case V_DebugAtomicForm: KV_OP_LABEL(V_DebugAtomicForm)
        save_pc();
        unimplemented(op);
      case V_NativeCall: KV_OP_LABEL(V_NativeCall)
        save_pc();
        ilError("INTERNAL", "hit on obsoleted NativeCall instruction");
      case V_KCompile: KV_OP_LABEL(V_KCompile)
      case V_SCompile: KV_OP_LABEL(V_SCompile) {
        save_pc();
        iliCompileDeferredFn compile = iliGetCompileDeferred();
        // Before the compiler's start-up registers it nothing compiles.
        if (!compile) ilErrorWithValue("eval", "deferred compilation is not available", frame->b);
        FunObjCell* f = fun_cell(frame->b);
        pc = compile(frame->b, pc, op == V_SCompile ? 1 : 0);
        frame->a = reinterpret_cast<uintptr_t>(f->entry);
        iliCheckVS(ilVOperand(ilVWord(*f->entry)) + 1);
        continue;
      }
      case V_GetProp: KV_OP_LABEL(V_GetProp)
        save_pc();
        acc = ilGetProp(acc, literal(ilVOperand(w)));
        KV_NEXT_OP();
      case V_PutProp: KV_OP_LABEL(V_PutProp) {
        save_pc();
        ilValue holder = iliPopVS();
        acc = ilPutProp(holder, acc, literal(ilVOperand(w)));
        KV_NEXT_OP();
      }
      case V_PopVS: KV_OP_LABEL(V_PopVS) acc = iliPopVS(); KV_NEXT_OP();
      case V_PushAcc: KV_OP_LABEL(V_PushAcc) iliPushVS(acc); KV_NEXT_OP();
      case V_DefKGloFun: KV_OP_LABEL(V_DefKGloFun) {
        save_pc();
        ilValue name = literal(ilVOperand(w));
        if (ilIsCellOf(acc, IL_FUNOBJ)) {
          FunObjCell* f = fun_cell(acc);
          if ((f->kind_shape & kFunKindMask) != kClosureKind && f->code && f->code[0] == ilNil)
            f->code[0] = name;
        }
        // The definition service checks protection and tells of
        // redefinitions; define (syntax code 70) defines a Scheme variable.
        acc = iliCheckedDefine(name, acc, literal(ilVOperand(w) + 1), ilVByte(w) == 70 ? 1 : 0);
        KV_NEXT_OP();
      }
      case V_DefSGloVar: KV_OP_LABEL(V_DefSGloVar) {
        save_pc();
        ilValue name = literal(ilVOperand(w));
        symbol_cell(name)->fn_flags |= 0x80;
        symbol_cell(name)->function = ilNil;
        iliSetSchemeGlobal(name, acc);
        acc = name;
        KV_NEXT_OP();
      }
      case V_DefSLclVar: KV_OP_LABEL(V_DefSLclVar)
      case V_SetSLclVar: KV_OP_LABEL(V_SetSLclVar) locals[ilVOperand(w)] = acc; KV_NEXT_OP();
      case V_SetSLexVar: KV_OP_LABEL(V_SetSLexVar) {
        bool dyn;
        *variable_place(pc, frame, locals, &dyn) = acc;
        KV_NEXT_OP();
      }
      case V_SetSGloVar: KV_OP_LABEL(V_SetSGloVar) save_pc(); iliSetSchemeGlobal(literal(ilVOperand(w)), acc); KV_NEXT_OP();
      case V_SetKLclVar: KV_OP_LABEL(V_SetKLclVar)
      case V_SetKGloVar: KV_OP_LABEL(V_SetKGloVar) save_pc(); acc = ilSetVar(literal(ilVOperand(w)), acc); KV_NEXT_OP();

      // ---- loops ----
      case V_ForBegin: KV_OP_LABEL(V_ForBegin) {
        save_pc();
        ilValue final_value = *st->vs_top;
        if (!ilIsFixnum(acc)) ilErrorWithValue("for", "Initial value must be integer", acc);
        if (!ilIsFixnum(final_value)) ilErrorWithValue("for", "Final value must be integer", final_value);
        if (ilGetInt(final_value) < ilGetInt(acc)) {
          iliPopVS();
          acc = sym.t;
          pc += ilVOperand(w);
          continue;
        }
        iliPushVS(acc);
        goto save_loop_var;
      }
      case V_ForCheck: KV_OP_LABEL(V_ForCheck) {
        poll();
        int64_t i = ilGetInt(*st->vs_top) + 1;
        if (ilGetInt(st->vs_top[-1]) < i) {
          st->vs_top -= 2;
          acc = sym.t;
          goto end_loop;
        }
        acc = *st->vs_top = ilMakeInt(i);
        pc += ilVOperand(w);
        continue;
      }
      case V_ForeachBegin: KV_OP_LABEL(V_ForeachBegin)
      case V_ForallBegin: KV_OP_LABEL(V_ForallBegin)
      case V_ExistsBegin: KV_OP_LABEL(V_ExistsBegin)
      case V_SetofBegin: KV_OP_LABEL(V_SetofBegin) {
        save_pc();
        if (acc == ilNil) {
          acc = op == V_ForallBegin ? sym.t : ilNil;
          pc += ilVOperand(w);
          continue;
        }
        if (!ilIsListWord(acc)) {
          if (!ilIsUserObject(acc) || !iliUserHas(acc, IL_M_ITER_BEGIN))
            ilErrorWithValue(loop_name(op), "second argument must be a list", acc);
          ilUserIterator* it = iliUserIterBegin(acc);
          ilValue first = ilNil;
          if (!it || !iliUserIterNext(it, &first)) {
            iliUserIterEnd(it);
            acc = op == V_ForallBegin ? sym.t : ilNil;
            pc += ilVOperand(w);
            continue;
          }
          iliPushKS(KS_NATIVE_CLEANUP, reinterpret_cast<uintptr_t>(&free_user_iterator),
                    reinterpret_cast<uintptr_t>(it));
          ilValue mark = reinterpret_cast<ilValue>(it) + 1;
          iliPushVS(acc);
          if (op == V_SetofBegin) {
            iliPushVS(ilNil);
            iliPushVS(ilNil);
          }
          iliPushVS(mark);
          if (op == V_SetofBegin) iliPushVS(first);
          acc = first;
          goto save_loop_var;
        }
        switch (op) {
          case V_ForeachBegin: iliPushVS(acc); iliPushVS(cdr_of(acc)); break;
          case V_ForallBegin: iliPushVS(cdr_of(acc)); break;
          case V_ExistsBegin: iliPushVS(acc); break;
          default:
            iliPushVS(ilNil);
            iliPushVS(ilNil);
            iliPushVS(cdr_of(acc));
            iliPushVS(car_of(acc));
            break;
        }
        acc = car_of(acc);
        goto save_loop_var;
      }
      case V_ForeachCheck: KV_OP_LABEL(V_ForeachCheck) {
        poll();
        ilValue element;
        if (next_loop_element(st->vs_top, is_iterator_word(*st->vs_top), &element)) {
          acc = element;
          pc += ilVOperand(w);
          continue;
        }
        acc = st->vs_top[-1];
        st->vs_top -= 2;
        goto end_loop;
      }
      case V_ForallCheck: KV_OP_LABEL(V_ForallCheck) {
        poll();
        const bool iterating = is_iterator_word(*st->vs_top);
        const int words = iterating ? 2 : 1;
        if (acc == ilNil) {
          st->vs_top -= words;
          goto end_loop;
        }
        ilValue element;
        if (next_loop_element(st->vs_top, iterating, &element)) {
          acc = element;
          pc += ilVOperand(w);
          continue;
        }
        acc = sym.t;
        st->vs_top -= words;
        goto end_loop;
      }
      case V_ExistsCheck: KV_OP_LABEL(V_ExistsCheck) {
        poll();
        if (is_iterator_word(*st->vs_top)) {
          ilValue next;
          if (acc == ilNil && iliUserIterNext(iterator_of(*st->vs_top), &next)) {
            acc = next;
            pc += ilVOperand(w);
            continue;
          }
          acc = acc != ilNil ? sym.t : ilNil;
          st->vs_top -= 2;
          goto end_loop;
        }
        if (acc != ilNil) {
          acc = *st->vs_top;
          st->vs_top -= 1;
          goto end_loop;
        }
        ilValue rest = cdr_of(*st->vs_top);
        if (rest != ilNil) {
          *st->vs_top = rest;
          acc = car_of(rest);
          pc += ilVOperand(w);
          continue;
        }
        acc = ilNil;
        st->vs_top -= 1;
        goto end_loop;
      }
      case V_SetofCheck: KV_OP_LABEL(V_SetofCheck) {
        poll();
        ilValue* top = st->vs_top;  // head, tail, rest, current
        if (acc != ilNil) {
          ilValue cell = ilCons(top[0], ilNil);
          if (top[-2] == ilNil) top[-3] = cell; else ilRplacd(top[-2], cell);
          top[-2] = cell;
        }
        bool iterating = is_iterator_word(top[-1]);
        if (iterating) {
          ilValue next;
          if (iliUserIterNext(iterator_of(top[-1]), &next)) {
            top[0] = acc = next;
            pc += ilVOperand(w);
            continue;
          }
        } else if (top[-1] != ilNil) {
          top[0] = car_of(top[-1]);
          top[-1] = cdr_of(top[-1]);
          acc = top[0];
          pc += ilVOperand(w);
          continue;
        }
        acc = top[-3];
        st->vs_top -= iterating ? 5 : 4;
        goto end_loop;
      }

      case V_TailReturn: KV_OP_LABEL(V_TailReturn) goto dispatch_return;
      case V_VerifyFun: KV_OP_LABEL(V_VerifyFun) {
        bool ordinary = true;
        if (ilIsCellOf(acc, IL_BINARY) || ilIsCellOf(acc, IL_FUNOBJ)) {
          int kind = ilIsCellOf(acc, IL_BINARY) ? binary_cell(acc)->class_byte & 0x0F
                                                : fun_cell(acc)->kind_shape & 0x0F;
          ordinary = !(kind == 2 || kind == 4 || kind == 7 || kind == 13 || kind == 14 || kind == 15);
        }
        if (!ordinary) {
          save_pc();
          ilValue owner = frame && ilIsCellOf(frame->b, IL_FUNOBJ) ? iliFunCodeObject(frame->b) : 0;
          FunObjCell* oc = owner ? fun_cell(owner) : nullptr;
          long at = oc && oc->code ? long(pc - oc->code) : -1;
          // The call was compiled as an ordinary one: rebuild its source form
          // from the function fetch up to the call word and run that form the
          // way its kind wants, then go on after the call.
          ilValue fn = acc;
          ilValue form = 0;
          if (oc && at >= 1 && at + ilVOperand(w) < long(oc->length)) {
            form = iliVcodeDecomp(frame->b, int(at - 1), int(at + ilVOperand(w)), false);
          } else if (!owner && pc > st->vs_base && pc + ilVOperand(w) <= st->vs_top) {
            // Top-level code runs where it was compiled, on the value stack;
            // its literals lie above it, below the stack's top.
            int count = int(st->vs_top - (pc - 1)) + 1;
            form = iliVcodeDecompWords(pc - 1, count, 0, 1 + ilVOperand(w));
          } else {
            ilErrorWithValue(funobj_name(acc), "is no longer a nlambda", acc);
          }
          int kind = ilIsCellOf(fn, IL_BINARY) ? binary_cell(fn)->class_byte & 0x0F
                                                 : fun_cell(fn)->kind_shape & 0x0F;
          bool nlambda = kind == 2 || kind == 15;
          if (ilStatusFlag("warnUseBeforeDef") && frame && frame->b) {
            ilValue name = ilIsListWord(form) ? car_of(form) : form;
            kwWarn(nlambda ? "%s is an NLambda, which should be defined/declared before its use\n"
                           : "%s is a Macro, which should be defined/loaded before its use\n",
                   ilPrintToString(name).c_str());
          }
          // Evaluating the rebuilt form hands an nlambda its arguments
          // unevaluated and expands a macro afresh.
          acc = ilEval(form);
          pc += ilVOperand(w);
        }
        KV_NEXT_OP();
      }
      case V_KDefaultsEnd: KV_OP_LABEL(V_KDefaultsEnd)
      case V_SDefaultsEnd: KV_OP_LABEL(V_SDefaultsEnd) {
        save_pc();
        int n = ilVOperand(w);
        ilValue fn = frame->b;
        FunObjCell* f = fun_cell(fn);
        check_funobj_template(fn, f, n, st->vs_top - n + 1);
        if (op == V_SDefaultsEnd) break;
        // The parameters become dynamic bindings below the call frame, which
        // turns into a KLambda frame.
        iliFrame saved = *frame;
        ilValue args[256];
        for (int i = 0; i < n && i < 256; ++i) args[i] = st->vs_top[-n + 1 + i];
        st->ks_top = frame - 1;
        iliSetVSIndex(saved.vs_mark);
        for (int i = n; i-- > 0;) bind_parameter(f->code[1 + i], args[i]);
        frame = iliPushKS(KS_CALL | (saved.type & 1), saved.a, saved.b);
        locals = nullptr;
        KV_NEXT_OP();
      }
      case V_CodeEnd: KV_OP_LABEL(V_CodeEnd)
        st->ks_top = frame - 1;
        goto dispatch_return;
      case V_DebugExitFun: KV_OP_LABEL(V_DebugExitFun)
        if (st->hooks_active) {
          save_pc();
          iliExitPoint(frame, pc, &(here = locals), acc);
          locals = here;
        }
        goto fun_return;
      case V_FunEnd: KV_OP_LABEL(V_FunEnd)
      case V_FunReturn: KV_OP_LABEL(V_FunReturn)
      case V_EndReturn: KV_OP_LABEL(V_EndReturn)
        goto fun_return;
      case V_Break: KV_OP_LABEL(V_Break)
        // An explicit break request while stepping is a stop of the step.
        save_pc();
        acc = (st->hook_flags & iliHookStepModes)
                  ? ilNil
                  : iliBreak(ilIntern("break"), frame_env(), ilNil, ilNil, frame, pc);
        KV_NEXT_OP();
      case V_FormEnd: KV_OP_LABEL(V_FormEnd)
        KV_NEXT_OP();
      // The points of debug code: they cost a test while no hook is set.
      case V_EndDebug: KV_OP_LABEL(V_EndDebug)
      case V_DebugFormEnd: KV_OP_LABEL(V_DebugFormEnd)
        if (st->hooks_active && (st->hook_flags & iliHookStepEnd)) {
          save_pc();
          iliFormEndPoint(frame, pc, &(here = locals), acc);
          locals = here;
        }
        KV_NEXT_OP();
      case V_DebugEnterFun: KV_OP_LABEL(V_DebugEnterFun)
        if (st->hooks_active) {
          save_pc();
          iliEntryPoint(frame, pc, &(here = locals));
          locals = here;
        }
        KV_NEXT_OP();
      case V_DebugFormBegin: KV_OP_LABEL(V_DebugFormBegin)
        if (st->hooks_active && (st->hook_flags & iliHookStepModes)) {
          save_pc();
          iliFormBeginPoint(frame, pc, &(here = locals), acc);
          locals = here;
        }
        KV_NEXT_OP();
      case V_AssignOp: KV_OP_LABEL(V_AssignOp) {
        save_pc();
        ilValue old = *loc;
        if (loc_dynamic && old == sym.unbound) iliUnboundVariable(loc_symbol);
        ilValue delta = ilMakeInt(ilVOperand(w));
        ilValue args[2] = {old, delta};
        ilValue now = iliPrimop(7, 2, args);
        if (loc_dynamic) ilSetVar(loc_symbol, now); else *loc = now;
        acc = ilVByte(w) > 49 ? old : now;
        KV_NEXT_OP();
      }

      // ---- prog and let ----
      case V_ProgBegin: KV_OP_LABEL(V_ProgBegin) {
        int n = ilVByte(w);
        ilValue* names = pc + ilVOperand(w);
        for (int i = 0; i < n; ++i) iliBindSymbol(names[i], ilNil);
        iliPushKS(KS_PROG, reinterpret_cast<uintptr_t>(pc + 1), frame ? frame->b : 0);
        pc += 3;
        continue;
      }
      case V_ProgEnd: KV_OP_LABEL(V_ProgEnd)
      case V_TailProgEnd: KV_OP_LABEL(V_TailProgEnd) {
        iliFrame* prog = st->ks_top;
        while (prog > frame && prog->type != KS_PROG) --prog;
        iliUnwindKS(st->ks_top, prog - 1);
        for (int i = ilVByte(w); i-- > 0 && st->ks_top->type == KS_BINDING;) iliUnbindSymbol();
        acc = ilNil;
        if (op == V_TailProgEnd) goto fun_return;
        KV_NEXT_OP();
      }
      case V_KLetBegin: KV_OP_LABEL(V_KLetBegin) {
        int n = ilVByte(w);
        ilValue* names = pc + ilVOperand(w);
        ilValue* values = st->vs_top - n + 1;
        st->vs_top -= n;
        for (int i = n; i-- > 0;) iliBindSymbol(names[i], values[i]);
        KV_NEXT_OP();
      }
      case V_KLetEnd: KV_OP_LABEL(V_KLetEnd)
        for (int i = ilVByte(w); i-- > 0;) iliUnbindSymbol();
        KV_NEXT_OP();
      case V_ProgLabel: KV_OP_LABEL(V_ProgLabel) pc += 2; continue;
      case V_ProgGo: KV_OP_LABEL(V_ProgGo) {
        save_pc();
        poll();
        ilValue label = literal(ilVOperand(w));
        iliFrame* f = st->ks_top;
        for (; f > st->ks_base && !is_native_entry(f->type); --f) {
          if (f->type != KS_PROG) continue;
          if (ilValue* target = find_label(f, label)) {
            iliUnwindKS(st->ks_top, f);
            iliSetVSIndex(f->vs_mark);
            frame = call_frame_below(f);
            locals = frame ? frame_locals(frame) : nullptr;
            pc = target;
            KV_RESUME();
          }
        }
        bool any = false;
        for (iliFrame* g = st->ks_top; g > st->ks_base; --g) {
          if (g->type != KS_PROG) continue;
          any = true;
          if (g < f && find_label(g, label))
            ilErrorWithValue("go", "target label cannot be in a different eval activation", label);
        }
        if (!any) ilError("go", "go can only be used within a prog");
        ilErrorWithValue("go", "label does not exist", label);
      }

      // ---- branches ----
      case V_BranchIfNonNilLoadNil: KV_OP_LABEL(V_BranchIfNonNilLoadNil) {
        bool jump = acc != ilNil;
        acc = ilNil;
        if (jump) { pc += ilVOperand(w); KV_JUMP_OP(); }
        KV_NEXT_OP();
      }
      case V_BranchIfNil: KV_OP_LABEL(V_BranchIfNil) if (acc == ilNil) { pc += ilVOperand(w); KV_JUMP_OP(); } KV_NEXT_OP();
      case V_BranchIfNonNil: KV_OP_LABEL(V_BranchIfNonNil) if (acc != ilNil) { pc += ilVOperand(w); KV_JUMP_OP(); } KV_NEXT_OP();
      case V_BranchForward: KV_OP_LABEL(V_BranchForward) pc += ilVOperand(w); KV_JUMP_OP();
      case V_BranchBackward: KV_OP_LABEL(V_BranchBackward) poll(); pc += ilVOperand(w); KV_JUMP_OP();
      case V_BranchIfBound: KV_OP_LABEL(V_BranchIfBound) if (acc != sym.unbound) { pc += ilVOperand(w); KV_JUMP_OP(); } KV_NEXT_OP();
      case V_BranchIfNilLoadT: KV_OP_LABEL(V_BranchIfNilLoadT)
        if (acc == ilNil) { acc = sym.t; pc += ilVOperand(w); KV_JUMP_OP(); }
        KV_NEXT_OP();
      case V_BranchIfNeq: KV_OP_LABEL(V_BranchIfNeq)
        if (acc == pc[1]) { pc += 2; KV_JUMP_OP(); }
        pc += ilVOperand(w);
        KV_JUMP_OP();
      case V_BranchIfNequal: KV_OP_LABEL(V_BranchIfNequal)
        if (acc == pc[1] || ilEqual(acc, pc[1])) { pc += 2; KV_JUMP_OP(); }
        pc += ilVOperand(w);
        KV_JUMP_OP();
      case V_BranchIfNeqx: KV_OP_LABEL(V_BranchIfNeqx)
        if (ilIsImmediate(acc) && ilGetInt(acc) == ilVInlineFixnumValue(ilVWord(pc[1]))) {
          pc += 2;
          KV_JUMP_OP();
        }
        pc += ilVOperand(w);
        KV_JUMP_OP();
      case V_BranchIfNequalx: KV_OP_LABEL(V_BranchIfNequalx)
        if (acc == pc[1 + ilVOperand(ilVWord(pc[1]))]) { pc += 2; KV_JUMP_OP(); }
        pc += ilVOperand(w);
        KV_JUMP_OP();
      case V_BranchIfNmemq: KV_OP_LABEL(V_BranchIfNmemq)
      case V_BranchIfNmember: KV_OP_LABEL(V_BranchIfNmember) {
        ilVWord block = ilVWord(pc[1]);
        ilValue* lits = pc + 1 + ilVOperand(block);
        bool found = false;
        for (int i = 0; i < ilVByte(block) && !found; ++i)
          found = acc == lits[i] || (op == V_BranchIfNmember && ilEqual(acc, lits[i]));
        if (found) { pc += 2; KV_JUMP_OP(); }
        pc += ilVOperand(w);
        KV_JUMP_OP();
      }
      case V_CondImply: KV_OP_LABEL(V_CondImply) {
        ilValue test = iliPopVS();
        iliPushVS(acc);
        iliPushVS(test);
        argc = 1;
        fnslot = st->vs_top - 1;
        computed = false;
        tail = false;
        save_pc();
        goto call;
      }

      // ---- values ----
      case V_LoadNil: KV_OP_LABEL(V_LoadNil) acc = ilNil; KV_NEXT_OP();
      case V_LoadT: KV_OP_LABEL(V_LoadT) acc = sym.t; KV_NEXT_OP();
      case V_LoadLiteral: KV_OP_LABEL(V_LoadLiteral) acc = literal(ilVOperand(w)); KV_NEXT_OP();
      case V_InlineFixnum: KV_OP_LABEL(V_InlineFixnum) acc = ilMakeInt(ilVInlineFixnumValue(w)); KV_NEXT_OP();
      case V_RefKLclVar: KV_OP_LABEL(V_RefKLclVar) acc = symbol_cell(literal(ilVOperand(w)))->value; KV_NEXT_OP();
      case V_RefKGloVar: KV_OP_LABEL(V_RefKGloVar) {
        ilValue s = literal(ilVOperand(w));
        acc = symbol_cell(s)->value;
        if (acc == sym.unbound) {
          save_pc();
          iliUnboundVariable(s);
        }
        KV_NEXT_OP();
      }
      case V_RefKGloFun: KV_OP_LABEL(V_RefKGloFun)
      case V_RefSGloFun: KV_OP_LABEL(V_RefSGloFun)
        // Every call fetches its function: a defined one outside safe-eval
        // name spaces is taken at once.
        acc = symbol_cell(literal(ilVOperand(w)))->function;
        if (acc == ilNil || st->safe_eval_mask) {
          save_pc();
          acc = global_function(literal(ilVOperand(w)), "eval");
        }
        // Small-integer arithmetic on two operands that only read, called at
        // once, answers as its call would, without pushing the three words:
        // the run of four instructions cannot fail nor be seen by a hook.
        // Each word is read only once the one before shows that it exists.
        if (ilIsCellOf(acc, IL_BINARY) && (binary_cell(acc)->class_byte & 0x0F) == IL_PRIMOP && !st->hooks_active) {
          ilValue a, b;
          if (read_only_operand(pc + 1, locals, &a) && read_only_operand(pc + 2, locals, &b) && (pc[3] & 1) &&
              ilVOpcode(ilVWord(pc[3])) == V_Call + 32 && ilVOperand(ilVWord(pc[3])) == 2 &&
              immediate_arith(int(reinterpret_cast<intptr_t>(binary_cell(acc)->fn)), a, b, &acc)) {
            pc += 4;
            KV_JUMP_OP();
          }
        }
        KV_NEXT_OP();
      case V_RefSLclVar: KV_OP_LABEL(V_RefSLclVar) acc = locals[ilVOperand(w)]; KV_NEXT_OP();
      case V_RefSLexVar: KV_OP_LABEL(V_RefSLexVar) {
        ilValue e = lexical_env(frame, locals);
        for (int d = ilVByte(w); d > 1; --d) e = env_cell(e)->slots[0];
        acc = env_cell(e)->slots[ilVOperand(w)];
        KV_NEXT_OP();
      }
      case V_RefSGloVar: KV_OP_LABEL(V_RefSGloVar) {
        ilValue s = literal(ilVOperand(w));
        acc = symbol_cell(s)->function;
        if (acc == ilNil && !(symbol_cell(s)->fn_flags & 0x80)) {
          save_pc();
          iliUnboundVariable(s);
        }
        KV_NEXT_OP();
      }
      case V_LRefGloVar: KV_OP_LABEL(V_LRefGloVar) {
        loc_symbol = literal(ilVOperand(w));
        loc_dynamic = ilVByte(w) != 73;
        loc = loc_dynamic ? &symbol_cell(loc_symbol)->value : &symbol_cell(loc_symbol)->function;
        KV_NEXT_OP();
      }
      case V_LRefLexVar: KV_OP_LABEL(V_LRefLexVar) {
        loc_dynamic = false;
        if (ilVByte(w) == 0) {
          loc = &locals[ilVOperand(w)];
        } else {
          ilValue e = lexical_env(frame, locals);
          for (int d = ilVByte(w); d > 1; --d) e = env_cell(e)->slots[0];
          loc = &env_cell(e)->slots[ilVOperand(w)];
        }
        KV_NEXT_OP();
      }
      case V_LoadFunction: KV_OP_LABEL(V_LoadFunction) acc = literal(ilVOperand(w)); KV_NEXT_OP();
      case V_MakeClosure: KV_OP_LABEL(V_MakeClosure) {
        save_pc();
        ilValue env = frame_env();
        // Stand-in until the compiler wraps macros made in Scheme mode: the
        // closure shares its function object's literals.
        acc = ilMakeClosure(env, literal(ilVOperand(w)));
        KV_NEXT_OP();
      }
      case V_TheEnvironment: KV_OP_LABEL(V_TheEnvironment)
        if (ilVByte(w) == 0) {
          acc = ilNil;
        } else {
          acc = frame_env();
          if (acc == ilNil) acc = ilSchemeTopLevelEnv();
        }
        KV_NEXT_OP();
      case V_ArgsOriginal: KV_OP_LABEL(V_ArgsOriginal) {
        FunObjCell* f = fun_cell(acc);
        for (int i = 0; i < ilVOperand(w); ++i) iliPushVS(symbol_cell(f->code[1 + i])->value);
        KV_NEXT_OP();
      }
      case V_ArgsUnbound: KV_OP_LABEL(V_ArgsUnbound)
        for (int i = 0; i < ilVOperand(w); ++i) iliPushVS(sym.unbound);
        KV_NEXT_OP();
      case V_TCovHitCount: KV_OP_LABEL(V_TCovHitCount) {
        ilVWord c = ilVWord(*pc);
        ilVCountHit(&c);
        *pc = (*pc & ~ilValue(0xFFFFFFFF)) | c;
        KV_NEXT_OP();
      }

      // ---- calls ----
      case V_Call: KV_OP_LABEL(V_Call)
      case V_TailCall: KV_OP_LABEL(V_TailCall)
        argc = ilVOperand(w);
        fnslot = st->vs_top - argc;
        // A counting loop's or a recursion's small-integer arithmetic
        // resumes the running function at once (see the primop call); it
        // cannot fail, so the frame needs no position for a report.
        if (argc == 2 && op == V_Call && !st->hooks_active && ilIsCellOf(*fnslot, IL_BINARY) &&
            (binary_cell(*fnslot)->class_byte & 0x0F) == IL_PRIMOP &&
            immediate_arith(int(reinterpret_cast<intptr_t>(binary_cell(*fnslot)->fn)), fnslot[1], fnslot[2],
                            &acc)) {
          st->vs_top = fnslot - 1;
          KV_NEXT_OP();
        }
        save_pc();
        // A recursion's call of a classic function with required parameters
        // only, no template and no native code: the parameters are bound and
        // its code entered without the general dispatch's questions.
        if (op == V_Call && !st->hooks_active && ilIsCellOf(*fnslot, IL_FUNOBJ)) {
          FunObjCell* f = fun_cell(*fnslot);
          if ((f->kind_shape & ~0x08) == (FK_KLambda | 0x10) && !(f->flags & 0x40) && argc == f->required) {
            for (int i = argc; i-- > 0;) bind_parameter(f->code[1 + i], fnslot[1 + i]);
            st->vs_top = fnslot - 1;
            frame = iliPushKS(KS_CALL, reinterpret_cast<uintptr_t>(f->entry), *fnslot);
            locals = nullptr;
            iliCheckVS(ilVOperand(ilVWord(*f->entry)) + 1);
            poll();
            pc = f->entry + 1;
            KV_RESUME();
          }
        }
        computed = ilVByte(w) == kCallComputed;
        tail = op == V_TailCall;
        goto call;
      case V_NCall: KV_OP_LABEL(V_NCall)
      case V_TailNCall: KV_OP_LABEL(V_TailNCall) {
        save_pc();
        tail = op == V_TailNCall;
        fnslot = st->vs_top - 1;
        ilValue fn = *fnslot;
        ilValue args = *st->vs_top;
        if (ilIsCellOf(fn, IL_BINARY) && (binary_cell(fn)->class_byte & 0x0F) == IL_NLAMBDA) {
          BinaryCell* c = binary_cell(fn);
          if (c->class_byte & 0x40) {
            ilValue a[3] = {0, 0, 0};
            int n = 0;
            for (ilValue l = args; ilIsListWord(l); l = cdr_of(l), ++n) {
              if (n == 3) ilError("INTERNAL", "NLAMBDA1 fun with more than 3 args");
              a[n] = car_of(l);
            }
            switch ((c->class_byte >> 4) & 3) {
              case 0: acc = reinterpret_cast<ilValue (*)()>(c->fn)(); break;
              case 1: acc = reinterpret_cast<ilValue (*)(ilValue)>(c->fn)(a[0]); break;
              case 2: acc = reinterpret_cast<ilValue (*)(ilValue, ilValue)>(c->fn)(a[0], a[1]); break;
              default:
                acc = reinterpret_cast<ilValue (*)(ilValue, ilValue, ilValue)>(c->fn)(a[0], a[1], a[2]);
                break;
            }
          } else {
            acc = reinterpret_cast<ilLambdaFn>(c->fn)(args);
          }
          st->vs_top = fnslot - 1;
          if (tail) goto fun_return;
          break;
        }
        if (ilIsCellOf(fn, IL_BINARY) && (binary_cell(fn)->class_byte & 0x0F) == IL_SYNTAX) {
          ilValue a[256];
          int n = 0;
          for (ilValue l = args; ilIsListWord(l) && n < 256; l = cdr_of(l)) a[n++] = car_of(l);
          acc = iliSpecialFormCall(fn, n, a);
          st->vs_top = fnslot - 1;
          if (tail) goto fun_return;
          break;
        }
        if (ilIsCellOf(fn, IL_FUNOBJ) && (fun_cell(fn)->kind_shape & 7) == FK_NLambda) {
          argc = 1;
          computed = false;
          ncall = true;
          goto enter_funobj;
        }
        ilValue name = ilIsCellOf(fn, IL_BINARY) ? binary_cell(fn)->owner : ilNil;
        ilErrorWithValue(funobj_name(fn), "is no longer a nlambda", ilCons(name, args));
      }
      case V_ICall: KV_OP_LABEL(V_ICall)
      case V_TailICall: KV_OP_LABEL(V_TailICall) {
        save_pc();
        argc = ilVOperand(w);
        fnslot = st->vs_top - argc;
        tail = op == V_TailICall;
        ilValue fn = *fnslot;
        FunObjCell* f = fun_cell(fn);
        if (tail) frame->type |= 1;
        int ftype = frame ? (frame->type & ~1) : KS_CALL_NOLOCALS;
        if (ftype == KS_CALL_VS) {
          capture_locals(frame, &(here = locals));
          locals = here;
        }
        ftype = frame ? (frame->type & ~1) : KS_CALL_NOLOCALS;
        int mark = int(fnslot - st->vs_base) - 1;
        if (ftype == KS_CALL || ftype == KS_CALL_NOLOCALS) {
          if (argc == 0) {
            st->vs_top = fnslot - 1;
            frame = iliPushKSMark(KS_CALL_NOLOCALS, mark, reinterpret_cast<uintptr_t>(f->entry), fn);
            locals = nullptr;
          } else {
            *fnslot = ilNil;
            frame = iliPushKSMark(KS_CALL_VS, mark, reinterpret_cast<uintptr_t>(f->entry), fn);
            locals = fnslot;
          }
        } else {
          ilValue env = st->vs_base[frame->vs_mark + 1];
          *fnslot = env;
          if (argc == 0) {
            frame = iliPushKSMark(KS_CALL_HEAPENV, mark, reinterpret_cast<uintptr_t>(f->entry), fn);
            locals = env_cell(env)->slots;
          } else {
            frame = iliPushKSMark(KS_CALL_VS, mark, reinterpret_cast<uintptr_t>(f->entry), fn);
            locals = fnslot;
          }
        }
        iliCheckVS(ilVOperand(ilVWord(*f->entry)));
        poll();
        pc = f->entry + 1;
        KV_JUMP_OP();
      }
      case V_PCall: KV_OP_LABEL(V_PCall)
      case V_TailPCall: KV_OP_LABEL(V_TailPCall)
        // Small-integer arithmetic cannot fail and needs no frame.
        if (op == V_PCall && ilVOperand(w) == 2 && !(ilVByte(w) & 0x80) &&
            immediate_arith(ilVByte(w) & 0x3F, st->vs_top[-1], st->vs_top[0], &acc)) {
          st->vs_top -= 2;
          KV_NEXT_OP();
        }
        save_pc();
        pcode = ilVByte(w) & 0x3F;
        argc = ilVOperand(w);
        tail = op == V_TailPCall;
        if (ilVByte(w) & 0x80) {
          ilValue cell = ilPrimopCell(pcode);
          iliCountErrorReport(cell, argc, ilListN(argc, st->vs_top - argc + 1));
        }
        goto pcall;
      default:
        save_pc();
        unimplemented(op);
    }
    ++pc;
  }

save_loop_var: {
  // The assignment that follows the loop's entry stores the element; its
  // variable's previous value is kept in a loop-variable frame.
  ilValue* at = pc + 1;
  bool dyn;
  ilValue* place = variable_place(at, frame, locals, &dyn);
  iliFrame* lf = iliPushKS(KS_LOOP_VAR, reinterpret_cast<uintptr_t>(at), place ? *place : ilNil);
  if (ilVBaseOpcode(ilVOpcode(ilVWord(*at))) == V_SetSGloVar)
    lf->vs_mark = uint16_t(symbol_cell(at[ilVOperand(ilVWord(*at))])->fn_flags & 0x80);
  ++pc;
  KV_RESUME();
}

end_loop: {
  // Restores the loop variable and skips the form end.
  iliFrame* lf = st->ks_top;
  if (lf->type == KS_LOOP_VAR) {
    auto* at = reinterpret_cast<ilValue*>(lf->a);
    bool dyn;
    ilValue* place = variable_place(at, frame, locals, &dyn);
    if (place) *place = lf->b;
    if (ilVBaseOpcode(ilVOpcode(ilVWord(*at))) == V_SetSGloVar) {
      SymbolCell* s = symbol_cell(at[ilVOperand(ilVWord(*at))]);
      s->fn_flags = uint8_t((s->fn_flags & 0x7F) | (lf->vs_mark & 0x80));
    }
    iliPopKS();
  }
  // A loop over a user-type object frees its iterator now.
  iliFrame* cf = st->ks_top;
  if (is_iterator_frame(cf)) {
    auto* it = reinterpret_cast<ilUserIterator*>(cf->b);
    iliPopKS();
    iliUserIterEnd(it);
  }
  pc += 2;
  KV_RESUME();
}

fun_return: {
  // Leaves the running function: its frame and whatever was pushed above it
  // go, and the VS returns to the frame's mark.
  iliFrame* f = frame;
  if (st->ks_top > f) iliUnwindKS(st->ks_top, f);
  iliSetVSIndex(f->vs_mark);
  st->ks_top = f - 1;
  goto dispatch_return;
}

dispatch_return:
  // The common return, from a function with dynamically bound parameters
  // to its caller: the bindings go, then the caller's frame resumes.
  while (st->ks_top->type == KS_BINDING && st->ks_top->mark == kParameterBinding) {
    symbol_cell(st->ks_top->a)->value = st->ks_top->b;
    --st->ks_top;
  }
  if (st->ks_top->type == KS_CALL) {
    frame = st->ks_top;
    locals = nullptr;
    pc = reinterpret_cast<ilValue*>(frame->a) + 1;
    KV_RESUME();
  }
  for (;;) {
    iliFrame* f = st->ks_top;
    // The returning function's parameter bindings lie below its frame and
    // go with it; a let binding, prog or loop frame there is the caller's
    // own, so the caller resumes with them in place.
    if ((f->type == KS_BINDING && f->mark != kParameterBinding) || f->type == KS_PROG ||
        f->type == KS_LOOP_VAR) {
      iliFrame* g = f;
      while (g > st->ks_base &&
             (g->type == KS_BINDING || g->type == KS_PROG || g->type == KS_LOOP_VAR || is_iterator_frame(g)))
        --g;
      if (iliIsCallFrame(g->type) && !(g->type & 1)) {
        frame = g;
        locals = frame_locals(g);
        pc = reinterpret_cast<ilValue*>(g->a) + 1;
        KV_RESUME();
      }
    }
    switch (f->type) {
      case KS_CALL: case KS_CALL_NOLOCALS: case KS_CALL_VS: case KS_CALL_HEAPENV: case KS_CALL_ENV:
        frame = f;
        locals = frame_locals(f);
        pc = reinterpret_cast<ilValue*>(f->a) + 1;
        KV_RESUME();
      case 1: case 3: case 5: case 7: case 9:
        iliSetVSIndex(f->vs_mark);
        iliPopKS();
        continue;
      case KS_EVAL:
        st->ls_top = reinterpret_cast<iliLiteral*>(f->a);
        iliSetVSIndex(f->vs_mark);
        iliPopKS();
        continue;
      case KS_NATIVE_EVAL:
        st->ls_top = reinterpret_cast<iliLiteral*>(f->a);
        iliPopKS();
        iliSetVSIndex(f->vs_mark);
        return acc;
      case KS_NATIVE_CALL:
      case KS_NATIVE_RETURN:
        iliPopKS();
        iliSetVSIndex(f->vs_mark);
        return acc;
      case KS_UNIT:
      case KS_UNIT2:
      case KS_DEBUG_CALL:
        iliReturnHook(f, acc);
        iliPopKS();
        continue;
      case KS_MARKER:
      case KS_PROG:
        iliPopKS();
        continue;
      case KS_BINDING:
        symbol_cell(f->a)->value = f->b;
        iliPopKS();
        continue;
      case KS_FUNCALL:
      case KS_APPLY:
        iliSetVSIndex(f->vs_mark);
        iliPopKS();
        continue;
      case KS_GENERIC:
        st->generic_frame = f->vs_mark;
        if (iliVSIndex() >= int(f->a & 0xFFFF)) iliSetVSIndex(int(f->a & 0xFFFF) - 1);
        iliPopKS();
        continue;
      case KS_MAP: case KS_MAPC: case KS_MAPCAR: case KS_MAPCAN: case KS_MAPLIST:
        goto map_collect;
      default:
        ilErrorWithValue("INTERNAL", "Unexpected frame type on fun return", ilMakeInt(f->type));
    }
  }

  // ---- the mapping primops ----
  // VS from the frame's cursor pointer: [function][cursor 1..k][result head][result tail]
map_collect: {
  iliFrame* f = st->ks_top;
  auto* cursors = reinterpret_cast<ilValue*>(f->a);
  int k = f->vs_mark;
  ilValue* head = cursors + k;
  ilValue* tailp = head + 1;
  st->vs_top = tailp;
  switch (f->type) {
    case KS_MAPCAR:
    case KS_MAPLIST: {
      ilValue cell = ilCons(acc, ilNil);
      if (*tailp == ilNil) *head = cell; else ilRplacd(*tailp, cell);
      *tailp = cell;
      break;
    }
    case KS_MAPCAN:
      if (!ilIsList(acc)) ilErrorWithValue("mapcan", "individual result must be list", acc);
      if (acc != ilNil) {
        if (*tailp == ilNil) *head = acc; else ilRplacd(*tailp, acc);
        ilValue last = acc;
        while (ilIsListWord(cdr_of(last))) last = cdr_of(last);
        *tailp = last;
      }
      break;
    default:
      break;
  }
  goto map_step;
}

map_step: {
  iliFrame* f = st->ks_top;
  auto* cursors = reinterpret_cast<ilValue*>(f->a);
  int k = f->vs_mark;
  poll();
  if (!ilIsListWord(cursors[0])) {
    acc = cursors[k];
    iliSetVSIndex(int(cursors - st->vs_base) - 2);
    iliPopKS();
    goto dispatch_return;
  }
  const char* name = f->type == KS_MAP ? "map" : f->type == KS_MAPC ? "mapc"
                     : f->type == KS_MAPCAR ? "mapcar" : f->type == KS_MAPCAN ? "mapcan" : "maplist";
  for (int i = 1; i < k; ++i)
    if (!ilIsListWord(cursors[i]))
      ilErrorWithValue(name, "multiple arg lists should be the same length", cursors[i]);
  bool tails = f->type == KS_MAP || f->type == KS_MAPLIST;
  iliCheckVS(k + 1);
  iliPushVS(ilValue(f->b));
  for (int i = 0; i < k; ++i) {
    iliPushVS(tails ? cursors[i] : car_of(cursors[i]));
    cursors[i] = cdr_of(cursors[i]);
  }
  argc = k;
  fnslot = st->vs_top - k;
  computed = true;
  tail = false;
  goto call;
}

  // ---- primops ----
pcall_native:
  // A PCall from native code: no running function.
  tail = false;
pcall: {
  via_frame = false;
  if (argc == 2 && immediate_arith(pcode, st->vs_top[-1], st->vs_top[0], &acc)) {
    st->vs_top -= 2;
    if (!frame) goto dispatch_return;
    if (tail) goto fun_return;
    ++pc;
    KV_RESUME();
  }
  ilValue cell = ilPrimopCell(pcode);
  if (cell) {
    BinaryCell* c = binary_cell(cell);
    if (argc < c->required || (c->maximum != 0xFFFF && argc > c->maximum))
      iliCountErrorReport(cell, argc, ilListN(argc, st->vs_top - argc + 1));
    if (c->templ && c->templ[0]) {
      ilValue* args = st->vs_top - argc + 1;
      if (uint32_t r = iliTestArgVector(argc, args, c->templ)) iliTypeErrorReport(cell, r, args, ilNil);
    }
  }
  switch (pcode) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 30: case 63:
      goto machine_primop;
    default:
      break;
  }
  ilValue* args = st->vs_top - argc + 1;
  acc = iliPrimop(pcode, argc, args);
  st->vs_top -= argc;
  if (!frame) goto dispatch_return;
  if (tail) goto fun_return;
  ++pc;
  KV_RESUME();
}

machine_primop_native:
  tail = false;
  via_frame = false;
machine_primop: {
  ilValue* args = st->vs_top - argc + 1;
  int below = int(args - st->vs_base) - 1;
  switch (pcode) {
    case 0: {  // funcall
      args[0] = resolve_designator(args[0], 0);
      mark_tail();
      iliPushKSMark(KS_FUNCALL, below, 0, args[0]);
      fnslot = args;
      argc -= 1;
      computed = true;
      tail = false;
      goto call;
    }
    case 6: {  // apply
      ilValue list = args[argc - 1];
      if (!ilIsList(list)) ilErrorWithValue("apply", "the last argument to apply must be a list", list);
      args[0] = resolve_designator(args[0], 6);
      mark_tail();
      iliPushKSMark(KS_APPLY, below, list, args[0]);
      st->vs_top = args + argc - 2;
      int n = argc - 2;
      for (ilValue l = list; ilIsListWord(l); l = cdr_of(l), ++n) iliPushVS(car_of(l));
      fnslot = args;
      argc = n;
      computed = true;
      tail = false;
      goto call;
    }
    case 1: case 2: case 3: case 4: case 5: {
      args[0] = resolve_designator(args[0], pcode);
      if (args[1] == ilNil) {
        acc = ilNil;
        st->vs_top = args - 1;
        break;
      }
      static const uint8_t kTypes[6] = {0, KS_MAP, KS_MAPC, KS_MAPCAR, KS_MAPCAN, KS_MAPLIST};
      mark_tail();
      int k = argc - 1;
      iliPushVS(pcode <= 2 ? args[1] : ilNil);  // result head: the first list for map and mapc
      iliPushVS(ilNil);
      iliFrame* f = iliPushKSMark(kTypes[pcode], 0, reinterpret_cast<uintptr_t>(args + 1), args[0]);
      f->vs_mark = uint16_t(k);
      goto map_step;
    }
    case 15: {  // eval
      ilValue form = args[0];
      ilValue env = argc > 1 ? args[1] : ilNil;
      if (env != ilNil && !ilIsCellOf(env, IL_ENVOBJ)) {
        ilValue cell = ilPrimopCell(15);
        iliTypeErrorReport(cell, (2u << 16) | (uint32_t('e') << 8), args, ilNil);
      }
      st->vs_top = args - 1;
      if (ilIsCellWord(form) && is_symbol(form)) {
        if (env != ilNil) {
          if (pname(form)[0] == '?') acc = form;
          else if (ilValue found; iliSchemeLookup(form, env, &found)) acc = found;
          else iliUnboundVariable(form);
        } else {
          acc = ilEval(form);
        }
        break;
      }
      if (iliSelfEvaluating(form) || ilIsCellOf(form, IL_OTHER)) {
        acc = ilEval(form);
        break;
      }
      iliCompileFormFn compile = iliGetCompileForm();
      // Before the compiler's start-up registers its entry nothing compiles.
      if (!compile) ilErrorWithValue("eval", "no compiler for the form", form);
      mark_tail();
      iliPushKS(KS_EVAL, reinterpret_cast<uintptr_t>(st->ls_top), form);
      bool in_env = env != ilNil && env != ilSchemeTopLevelEnv();
      ilValue* code = compile(form, ilNil, env != ilNil ? 1 : 0);
      iliCheckVS(ilVOperand(ilVWord(*code)) + 2);
      if (in_env) {
        frame = iliPushKS(KS_CALL_ENV, reinterpret_cast<uintptr_t>(code), env_cell(env)->owner);
        iliPushVS(env);
        locals = env_cell(env)->slots;
      } else {
        frame = iliPushKS(KS_CALL_NOLOCALS, reinterpret_cast<uintptr_t>(code), 0);
        locals = nullptr;
      }
      pc = code + 1;
      KV_RESUME();
    }
    case 30: {  // _ilParArgs
      for (int i = 0; i < argc; ++i) locals[i + 1] = args[i];
      st->vs_top = args - 1;
      acc = ilNil;
      break;
    }
    case 63: {  // return
      ilValue value = argc > 0 ? args[0] : ilNil;
      iliFrame* f = st->ks_top;
      for (; f > st->ks_base && !is_native_entry(f->type) && f->type != KS_PROG; --f) {}
      if (f->type != KS_PROG) {
        for (iliFrame* g = f; g > st->ks_base; --g)
          if (g->type == KS_PROG)
            ilError("return", "cannot return to prog in a different eval activation");
        ilError("return", "return can only be used within a prog");
      }
      auto* head = reinterpret_cast<ilValue*>(f->a);
      int n = ilVByte(ilVWord(head[-1]));
      ilValue* after = head + 1 + ilVOperand(ilVWord(head[1]));
      int mark = f->vs_mark;
      iliUnwindKS(st->ks_top, f - 1);
      for (int i = 0; i < n && st->ks_top->type == KS_BINDING; ++i) iliUnbindSymbol();
      iliSetVSIndex(mark);
      frame = call_frame_below(st->ks_top);
      locals = frame ? frame_locals(frame) : nullptr;
      acc = value;
      int end = ilVBaseOpcode(ilVOpcode(ilVWord(*after)));
      if (end == V_TailProgEnd) goto fun_return;
      pc = end == V_ProgEnd ? after + 1 : after;
      KV_RESUME();
    }
    default:
      break;
  }
  if (!frame || via_frame) goto dispatch_return;
  if (tail) goto fun_return;
  ++pc;
  KV_RESUME();
}

  // ---- the call dispatch ----
call: {
  ilValue fn = *fnslot;
  ilValue* args = fnslot + 1;
  if (tail && frame && !computed) {
    if (st->optimize_tail_call) {
      // The callee takes the running frame's place and returns straight to
      // its caller.
      ilValue* to = st->vs_base + frame->vs_mark + 1;
      if (st->ks_top > frame) iliUnwindKS(st->ks_top, frame);
      for (int i = 0; i <= argc; ++i) to[i] = fnslot[i];
      fnslot = to;
      args = to + 1;
      st->vs_top = to + argc;
      st->ks_top = frame - 1;
      frame = nullptr;
      tail = false;
      computed = true;  // whatever it is, it returns through the frames below
    } else {
      frame->type |= 1;
    }
  }
  if (!ilIsCellWord(fn) || (ilCellType(fn) != IL_BINARY && ilCellType(fn) != IL_FUNOBJ))
    ilErrorWithValue("eval", "not a function", fn);
  // A traced call's frame lies under the callee's: its return line is
  // printed when the return meets it.
  if (st->hooks_active) {
    // Stepping may make the function again as debug code: that one runs.
    traced_call = iliCallHook(&fn, argc, args);
    *fnslot = fn;
  } else {
    traced_call = false;
  }
  if (ilCellType(fn) == IL_FUNOBJ) {
    int kind = fun_cell(fn)->kind_shape & kFunKindMask;
    if (kind == ilClassKind) {
      acc = construct_instance(fn, argc, args);
      goto builtin_answered;
    }
    if (kind != ilGenericKind) goto enter_funobj;
    if (argc < fun_cell(fn)->required) funobj_count_error(fn, argc, args);
    ilValue cls = iliClassOf(args[0]);
    ilValue found = ilNil;
    ilValue method = iliFindMethod(fn, cls, &found);
    if (method == ilNil) ilErrorWithValue(funobj_name(fn), "no applicable method for the class", ilClassName(cls));
    if (ilIsAccessorWord(method)) {
      acc = run_accessor(fn, method, argc, args);
      goto builtin_answered;
    }
    fnslot = enter_method(fnslot, argc, fn, found, method);
    computed = true;
    tail = false;
    goto call;
  }
  BinaryCell* c = binary_cell(fn);
  int cls = c->class_byte & 0x0F;
  bool bad_count = argc < c->required || (c->maximum != 0xFFFF && argc > c->maximum);
  int arity = (c->class_byte >> 4) & 3;
  switch (cls) {
    case IL_PRIMOP: {
      long code = long(reinterpret_cast<intptr_t>(c->fn));
      if (bad_count) iliCountErrorReport(fn, argc, ilListN(argc, args));
      // Arithmetic on two immediate integers cannot fail, so it needs no
      // frame to report from: the result returns as the primop's would.
      if (argc == 2 && immediate_arith(int(code), args[0], args[1], &acc)) {
        st->vs_top = fnslot - 1;
        goto dispatch_return;
      }
      if (c->templ && c->templ[0])
        if (uint32_t r = iliTestArgVector(argc, args, c->templ)) iliTypeErrorReport(fn, r, args, ilNil);
      if (code < -4) {
        // The object system's primops pass their call on to a method or a
        // constructor, which returns through this frame.
        iliPushKSMark(KS_FUNCALL, int(fnslot - st->vs_base) - 1, 0, fn);
        tail = false;
        if (code == -6) {
          acc = t_or_nil(next_method(nullptr) != ilNil);
          goto dispatch_return;
        }
        ilValue* slot = fnslot;
        int count = argc;
        ilValue callee = code == -8 ? instance_maker(&slot, &count)
                         : code == -7 ? next_method_call(&slot, &count)
                                      : call_as(&slot, &count);
        fnslot = slot;
        argc = count;
        if (ilIsAccessorWord(callee)) {
          acc = run_accessor(fn, callee, argc, fnslot + 1);
          goto dispatch_return;
        }
        computed = true;
        goto call;
      }
      if (code == -4) {
        // call_cc: the receiver takes the primop's place and gets the
        // continuation of the frame that called call_cc.
        ilValue receiver = args[0];
        args[0] = make_continuation(receiver);
        iliPushKSMark(KS_FUNCALL, int(fnslot - st->vs_base) - 1, 0, fn);
        tail = false;
        *fnslot = receiver;
        computed = true;
        goto call;
      }
      if (code == -3) {
        // _iliCont, run by a continuation: the frames above the captured one
        // go and the value returns through it.
        iliFrame* to = continuation_target(frame, locals);
        iliFrame* lowest = iliUnwindKS(st->ks_top, to);
        if (lowest) iliSetVSIndex(lowest->vs_mark);
        acc = args[0];
        goto dispatch_return;
      }
      iliPushKSMark(KS_FUNCALL, int(fnslot - st->vs_base) - 1, 0, fn);
      pcode = int(code);
      tail = false;
      if (pcode <= 6 || pcode == 15 || pcode == 30 || pcode == 63) {
        goto machine_primop_framed;
      }
      acc = iliPrimop(pcode, argc, args);
      goto dispatch_return;
    }
    case IL_LAMBDA:
    case IL_LAMBDA_VEC: {
      if (bad_count) iliCountErrorReport(fn, argc, ilListN(argc, args));
      if (arity != 0 && c->templ && c->templ[0])
        if (uint32_t r = iliTestArgVector(argc, args, c->templ)) iliTypeErrorReport(fn, r, args, ilNil);
      if (cls == IL_LAMBDA) {
        acc = reinterpret_cast<ilLambdaFn>(c->fn)(ilListN(argc, args));
      } else {
        iliPushVS(ilNil);  // vector-taking functions may scan to a nil word
        acc = reinterpret_cast<ilVecFn>(c->fn)(argc, args);
      }
      break;
    }
    case IL_NLAMBDA:
    case IL_MACRO: {
      if (!computed) {
        ilValue owner = c->owner;
        const char* disc = cls == IL_NLAMBDA ? "nlambda" : "macro";
        char text[256];
        std::snprintf(text, sizeof text, "a %s must be defined%s before its use", disc,
                      cls == IL_NLAMBDA ? " or declared" : "");
        ilErrorWithValue(funobj_name(fn), text, owner);
      }
      if (bad_count) iliCountErrorReport(fn, argc, ilListN(argc, args));
      acc = reinterpret_cast<ilLambdaFn>(c->fn)(ilListN(argc, args));
      break;
    }
    case IL_LAMBDA1:
    case IL_LAMBDA1B: {
      int fixed = (c->class_byte >> 4) & 7;
      if (fixed == 7) {
        if (argc != c->required) iliCountErrorReport(fn, argc, ilListN(argc, args));
        if (c->templ && c->templ[0])
          if (uint32_t r = iliTestArgVector(argc, args, c->templ)) iliTypeErrorReport(fn, r, args, ilNil);
        acc = reinterpret_cast<ilVecFn>(c->fn)(argc, args);
        break;
      }
      if (argc != fixed) iliCountErrorReport(fn, argc, ilListN(argc, args));
      if (c->templ && c->templ[0])
        if (uint32_t r = iliTestArgVector(argc, args, c->templ)) iliTypeErrorReport(fn, r, args, ilNil);
      using F0 = ilValue (*)();
      using F1 = ilValue (*)(ilValue);
      using F2 = ilValue (*)(ilValue, ilValue);
      using F3 = ilValue (*)(ilValue, ilValue, ilValue);
      using F4 = ilValue (*)(ilValue, ilValue, ilValue, ilValue);
      using F5 = ilValue (*)(ilValue, ilValue, ilValue, ilValue, ilValue);
      using F6 = ilValue (*)(ilValue, ilValue, ilValue, ilValue, ilValue, ilValue);
      switch (fixed) {
        case 0: acc = reinterpret_cast<F0>(c->fn)(); break;
        case 1: acc = reinterpret_cast<F1>(c->fn)(args[0]); break;
        case 2: acc = reinterpret_cast<F2>(c->fn)(args[0], args[1]); break;
        case 3: acc = reinterpret_cast<F3>(c->fn)(args[0], args[1], args[2]); break;
        case 4: acc = reinterpret_cast<F4>(c->fn)(args[0], args[1], args[2], args[3]); break;
        case 5: acc = reinterpret_cast<F5>(c->fn)(args[0], args[1], args[2], args[3], args[4]); break;
        default:
          acc = reinterpret_cast<F6>(c->fn)(args[0], args[1], args[2], args[3], args[4], args[5]);
          break;
      }
      break;
    }
    case IL_SYNTAX:
      if (bad_count) iliCountErrorReport(fn, argc, ilListN(argc, args));
      if (computed) {
        // Called as a function, a special form is evaluated as its form.
        ilValue form = ilCons(c->owner, ilListN(argc, args));
        acc = ilEval(form);
      } else {
        acc = iliSpecialFormCall(fn, argc, args);
      }
      break;
    default:
      ilErrorWithValue("INTERNAL", "Unrecognized ftype code", ilMakeInt(c->class_byte));
  }
  goto builtin_answered;
}

builtin_answered: {
  // A built-in has answered.
  st->vs_top = fnslot - 1;
  if (traced_call) {
    iliReturnHook(st->ks_top, acc);
    iliPopKS();
  }
  if (!frame || computed) goto dispatch_return;
  if (tail) {
    frame->type &= uint8_t(~1);
    goto fun_return;
  }
  ++pc;
  KV_RESUME();
}

machine_primop_framed:
  // A primop called through a function value: its arguments lie above the
  // function slot, under the funcall frame that its result passes through.
  via_frame = true;
  goto machine_primop;

enter_funobj: {
  ilValue fn = *fnslot;
  FunObjCell* f = fun_cell(fn);
  int kind = f->kind_shape & kFunKindMask;
  ilValue slot0 = ilNil;
  if (kind == kClosureKind) {
    slot0 = reinterpret_cast<ilValue>(f->entry);
    fn = reinterpret_cast<ilValue>(f->code);
    f = fun_cell(fn);
    kind = f->kind_shape & kFunKindMask;
  }
  if (f->flags & 0x40) {
    // A native function object runs the native function of its unit, whose
    // address its zip vector entry keeps two words before its code.
    auto native = reinterpret_cast<iliNativeFn>(f->code[-2]);
    iliPushVS(ilNil);  // as for vector-taking built-ins: a nil word ends the arguments
    acc = native(argc, fnslot + 1, st);
    goto builtin_answered;
  }
  ilValue* args = fnslot + 1;
  int arity = (f->kind_shape >> 4) & 3;
  bool rest = f->kind_shape & 0x40;
  int r = f->required, o = f->optional;
  int n = argc;
  if (kind == FK_Macro || kind == FK_NLambda) {
    if (!computed && !ncall)
      ilErrorWithValue(funobj_name(fn), kind == FK_Macro
                                            ? "a macro must be defined before its use"
                                            : "a nlambda must be defined or declared before its use",
                       fn);
    ncall = false;
    if (computed) {
      ilValue list = ilListN(n, args);
      st->vs_top = fnslot;
      iliPushVS(list);
    }
    n = 1;
    if (rest) {
      kind = FK_SLambda;
    } else {
      kind = FK_KLambda;
    }
    arity = 1;
    r = 1;
    rest = false;
  } else if (kind != FK_KLambda && kind != FK_SLambda) {
    // Generic functions and classes are dispatched by the call itself;
    // another kind here is no function the machine knows.
    ilErrorWithValue("INTERNAL", "Unrecognized ftype code", ilMakeInt(f->kind_shape));
  }
  switch (arity) {
    case 0:
      if (!rest) {
        if (n != 0) funobj_count_error(fn, n, args);
      } else {
        ilValue list = ilListN(n, args);
        st->vs_top = fnslot;
        iliPushVS(list);
        n = 1;
      }
      break;
    case 1:
      if (!rest) {
        if (n != r) funobj_count_error(fn, n, args);
        check_funobj_template(fn, f, n, args);
      } else {
        if (n < r) funobj_count_error(fn, n, args);
        check_funobj_template(fn, f, n, args);
        ilValue list = ilListN(n - r, args + r);
        st->vs_top = args + r - 1;
        iliPushVS(list);
        n = r + 1;
      }
      break;
    case 2: {
      if (unsigned(n) < unsigned(r) || (!rest && unsigned(n) > unsigned(r + o)))
        funobj_count_error(fn, n, args);
      if (n <= r + o) {
        iliCheckVS(r + o - n + 1);
        ilValue* defaults = f->entry - 1 - o;
        for (int i = n - r; i < o; ++i) iliPushVS(defaults[i]);
        if (rest) iliPushVS(ilNil);
      } else {
        ilValue list = ilListN(n - r - o, args + r + o);
        st->vs_top = args + r + o - 1;
        iliPushVS(list);
      }
      n = r + o + (rest ? 1 : 0);
      break;
    }
    default: {  // keyword parameters
      if (n < r) funobj_count_error(fn, n, args);
      ilValue* keys = f->entry - 1 - 2 * o;
      ilValue* defaults = f->entry - 1 - o;
      int extra = n - r;
      ilValue remaining[512];
      if (extra > 512) funobj_count_error(fn, n, args);
      for (int i = 0; i < extra; ++i) remaining[i] = args[r + i];
      ilValue values[256];
      for (int k = 0; k < o; ++k) {
        values[k] = defaults[k];
        for (int i = 0; i < extra; ++i) {
          if (remaining[i] != keys[k]) continue;
          if (i == extra - 1) ilErrorWithValue(funobj_name(fn), "value expected after keyword", keys[k]);
          values[k] = remaining[i + 1];
          for (int j = i; j + 2 < extra; ++j) remaining[j] = remaining[j + 2];
          extra -= 2;
          break;
        }
      }
      ilValue left = ilListN(extra, remaining);
      if (!rest && left != ilNil) {
        ilValue first = car_of(left);
        if (ilIsCellWord(first) && is_symbol(first) && pname(first)[0] == '?')
          ilErrorWithValue(funobj_name(fn), "unrecognized keyword", first);
        ilErrorWithValue(funobj_name(fn), "extra arguments or keyword missing", left);
      }
      st->vs_top = args + r - 1;
      iliCheckVS(o + 1);
      for (int k = 0; k < o; ++k) iliPushVS(values[k]);
      if (rest) iliPushVS(left);
      n = r + o + (rest ? 1 : 0);
      break;
    }
  }
  int mark = int(fnslot - st->vs_base) - 1;
  uintptr_t entry = reinterpret_cast<uintptr_t>(f->entry);
  if (kind == FK_KLambda && arity < 2) {
    ilValue* vals = fnslot + 1;
    for (int i = n; i-- > 0;) bind_parameter(f->code[1 + i], vals[i]);
    st->vs_top = fnslot - 1;
    frame = iliPushKS(KS_CALL, entry, fn);
    locals = nullptr;
  } else if (n == 0 && arity < 2) {
    if (slot0 != ilNil) {
      *fnslot = slot0;
      frame = iliPushKSMark(KS_CALL_HEAPENV, mark, entry, fn);
      locals = env_cell(slot0)->slots;
    } else {
      st->vs_top = fnslot - 1;
      frame = iliPushKS(KS_CALL_NOLOCALS, entry, fn);
      locals = nullptr;
    }
  } else {
    *fnslot = slot0;
    frame = iliPushKSMark(KS_CALL_VS, mark, entry, fn);
    locals = fnslot;
  }
  iliCheckVS(ilVOperand(ilVWord(*f->entry)) + 1);
  poll();
  pc = f->entry + 1;
  KV_RESUME();
}
}
