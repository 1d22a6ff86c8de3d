// Variables and assignment: classic (dynamic) variables in value cells with
// write protection, traces and guards; Scheme globals in function cells;
// environments; and the built-ins that set, guard and protect variables.
#include <cstring>

#include "lang/core/cells.h"
#include "lang/lib/hooks.h"
#include "lang/core/eval.h"
#include "lang/lib/arith.h"
#include "lang/lib/protect.h"

using namespace il;

namespace {

// Reads and writes the two value places of a symbol: classic assignment goes through
// assign_classic into the value cell, while Scheme code searches an environment chain and falls
// back to the function cell. iliEnvSet and iliSchemeLookup share iliEnvSlot for that search, so a
// write lands in the slot a read would find. The flag bytes in the symbol cell steer both paths; a
// classic variable with no flags and no global trace is stored at once. The built-ins at the end
// set those flags, and later assignments obey them.
constexpr uint8_t kVarProtected = 0x01, kVarTraced = 0x04, kVarGuarded = 0x08,
                  kVarImported = 0x80;
// These bits belong to fn_flags, a separate byte from var_flags, so 0x01 and 0x80 mean different
// things in the two sets and must not be mixed.
constexpr uint8_t kFnProtected = 0x01, kFnSchemeGlobal = 0x80;

// Zero means not made yet. Once made, this environment marks the end of every chain walk, because
// its bindings live in function cells and not in slots.
ilValue top_level_env = 0;
ilValue guard_sym = 0;

SlotsCell* env_cell(ilValue v) { return reinterpret_cast<SlotsCell*>(v); }

// The parameter names of the function that owns an environment, in slot
// order (slot 1 first); the count of names found.
int owner_names(ilValue owner, ilValue* names, int room) {
  // An owner that is no function object gives no names, so its frame is passed over in searches.
  if (!ilIsCellOf(owner, IL_FUNOBJ)) return 0;
  auto* f = reinterpret_cast<FunObjCell*>(owner);
  // The code field of a closure points to the underlying function object, not to a code vector, so
  // one step is taken before the words are read.
  if ((f->kind_shape & kFunKindMask) == kClosureKind) f = reinterpret_cast<FunObjCell*>(f->code);
  if (!f->code) return 0;
  int n = 0;
  // Word 0 is the owner word, so names start at 1 and end at the first word that is not a symbol.
  // With code words (f, x, y, instruction) the result is x, y and the count 2.
  for (int i = 1; i < f->length && n < room; ++i) {
    ilValue w = f->code[i];
    if (!is_symbol(w)) break;
    names[n++] = w;
  }
  return n;
}

// The guarded store shared by every classic assignment.
ilValue assign_classic(ilValue symbol, ilValue value, const char* fname) {
  if (!is_symbol(symbol)) ilErrorWithValue(fname, "argument #1 should be a symbol", symbol);
  // The hook of the new value runs before the protection check, so its side effects happen even
  // when the assignment is then refused.
  if (ilIsCellOf(value, IL_OTHER) && iliUserHas(value, IL_M_ASSIGN)) {
    // The assignment hook gets the object and the symbol and answers what is
    // stored.
    auto* r = &heap.users[ilUserObjectId(value)];
    value = reinterpret_cast<ilObjKeyFn>(r->methods->slot[IL_M_ASSIGN])(value, symbol);
  }
  SymbolCell* s = symbol_cell(symbol);
  // The fast path needs the whole flag byte to be zero; any flag, or tracing of all variables,
  // sends the store through the checks below.
  if (s->var_flags == 0 && iliES.trace_all_vars == 0) {
    s->value = value;
    return value;
  }
  if (s->var_flags & kVarProtected)
    ilErrorWithValue(fname, "Variable is protected and cannot be assigned to", symbol);
  // The guard runs first because its answer replaces the value: the trace hook and the store must
  // both see what the guard returned.
  if (s->var_flags & kVarGuarded) value = iliGuardValue(symbol, value);
  if (iliES.trace_all_vars || (s->var_flags & kVarTraced)) iliTraceVarHook(symbol, value);
  // The store comes last, so an error in the guard or the trace hook leaves this assignment
  // undone.
  s->value = value;
  return value;
}

}  // namespace

ilValue ilSchemeTopLevelEnv() {
  if (!top_level_env) {
    top_level_env = ilMakeEnvSized(0, ilNil, ilNil);
    // Registered by address, once, right after the environment is made; the static variable is its
    // only holder here.
    ilAddProtect(&top_level_env, __FILE__, __LINE__);
  }
  return top_level_env;
}

ilValue ilSetVar(ilValue symbol, ilValue value) { return assign_classic(symbol, value, "setq/set"); }

ilValue ilSetq(ilValue symbol, ilValue form) {
  // The form is evaluated before assign_classic checks the symbol, so its side effects remain even
  // if the symbol is then rejected.
  ilValue v = ilEval(form);
  return assign_classic(symbol, v, "setq");
}

ilValue iliSetSchemeGlobal(ilValue symbol, ilValue value) {
  // The symbol is used without a type check; callers must pass a real symbol.
  SymbolCell* s = symbol_cell(symbol);
  if ((s->fn_flags & kFnProtected) && !iliES.in_cxt_build) {
    // A function may replace it unless function protection is enforced.
    if (!ilIsFunction(value) || iliGetEnforceProtect())
      ilErrorWithValue("eval", "variable is write protected", symbol);
  }
  // The first Scheme assignment claims the function cell, which must be nil at that point. Later
  // ones find the flag set and may replace any value, functions included.
  if (!(s->fn_flags & kFnSchemeGlobal)) {
    if (s->function != ilNil)
      ilErrorWithValue("eval", "can't update DREVO function in Scheme via assignment", symbol);
    s->fn_flags |= kFnSchemeGlobal;
  }
  s->function = value;
  // The first global that receives an unnamed function object names it; a second global given the
  // same object leaves the name alone. Closures are skipped because their code field is not a
  // vector of words.
  if (ilIsCellOf(value, IL_FUNOBJ)) {
    auto* f = reinterpret_cast<FunObjCell*>(value);
    // The debug name of a function object is its code vector's owner word.
    if ((f->kind_shape & kFunKindMask) != kClosureKind && f->code && f->code[0] == ilNil)
      f->code[0] = symbol;
  }
  return value;
}

ilValue* iliEnvSlot(ilValue symbol, ilValue env) {
  ilValue names[256];
  // The walk goes outward through slot 0, which holds the enclosing environment, so an inner
  // binding hides an outer one of the same name.
  for (ilValue e = env; ilIsCellOf(e, IL_ENVOBJ) && e != top_level_env;
       e = env_cell(e)->slots ? env_cell(e)->slots[0] : ilNil) {
    SlotsCell* c = env_cell(e);
    int n = owner_names(c->owner, names, 256);
    // Name i belongs to slot i + 1. With names x, y and a count of 3, x is slot 1 and y is slot 2;
    // the second bound keeps the index inside the slots when there are more names than slots.
    for (int i = 0; i < n && i + 1 < c->count; ++i)
      if (names[i] == symbol) return &c->slots[i + 1];
    // An environment with a count of zero has no slot 0 to follow.
    if (!c->count) break;
  }
  return nullptr;
}

ilValue iliEnvSet(ilValue symbol, ilValue value, ilValue env) {
  if (ilIsCellOf(env, IL_ENVOBJ)) {
    // This is the bit that bi_set_var_write_protect sets when the protected variable holds an
    // environment.
    if (env_cell(env)->flags & 1)
      ilErrorWithValue("eval", "environment is protected and cannot be assigned to", env);
    if (ilValue* slot = iliEnvSlot(symbol, env)) {
      *slot = value;
      return value;
    }
  }
  // Reached when no frame binds the symbol, when env is the top level, and when env is no
  // environment at all.
  return iliSetSchemeGlobal(symbol, value);
}

bool iliSchemeLookup(ilValue symbol, ilValue env, ilValue* value) {
  if (ilIsCellOf(env, IL_ENVOBJ))
    if (ilValue* slot = iliEnvSlot(symbol, env)) {
      *value = *slot;
      return true;
    }
  SymbolCell* s = symbol_cell(symbol);
  // Imported variables are read from the classic value cell, where the unbound marker, not nil,
  // means no value.
  if (s->var_flags & kVarImported) {
    *value = s->value;
    return s->value != sym.unbound;
  }
  *value = s->function;
  // Nil in the function cell is ambiguous: it counts as a binding only if an assignment has set
  // the Scheme flag. The output is written either way, so callers must test the result.
  return s->function != ilNil || (s->fn_flags & kFnSchemeGlobal);
}

ilValue iliGuardValue(ilValue symbol, ilValue value) {
  if (!guard_sym) guard_sym = ilIntern("__guard__");
  ilValue guard = ilGetProp(symbol, guard_sym);
  // A flag without a guard property is dropped here, so later assignments can take the fast path
  // again.
  if (guard == ilNil) {
    symbol_cell(symbol)->var_flags &= uint8_t(~kVarGuarded);
    return value;
  }
  // The guard gets (symbol value) as its arguments.
  if (is_symbol(guard)) guard = symbol_cell(guard)->function;
  // The call frame and function go on the stacks before the arguments, and the operand 2 of the
  // Call word is the argument count. The guard's result is what gets stored.
  iliPushKS(KS_NATIVE_CALL, 0, guard);
  iliPushVS(guard);
  iliPushVS(symbol);
  iliPushVS(value);
  return iliVEval(&iliES, nullptr, ilVMakeWord(V_Call, 0, 2), iliModeCall);
}

void iliUnboundVariable(ilValue symbol) {
  iliES.error_origin = 3;
  ilErrorWithValue("eval", "unbound variable", symbol);
}

int iliEnvOwnerNames(ilValue owner, ilValue* names, int room) { return owner_names(owner, names, room); }

ilValue iliEnvToList(ilValue env) {
  if (!ilIsCellOf(env, IL_ENVOBJ) || env == top_level_env) return ilNil;
  // Builds one list per frame, innermost first: x = 1 inside a frame with y = 2 gives (((x 1)) ((y
  // 2))).
  ilValue out = ilNil, tail = ilNil;
  ilValue names[256];
  for (ilValue e = env; ilIsCellOf(e, IL_ENVOBJ) && e != top_level_env;) {
    SlotsCell* c = env_cell(e);
    int n = owner_names(c->owner, names, 256);
    ilValue pairs = ilNil, ptail = ilNil;
    for (int i = 0; i < n && i + 1 < c->count; ++i) {
      ilValue cell = ilCons(ilList2(names[i], c->slots[i + 1]), ilNil);
      // Appending at the tail keeps slot order; the test treats nil as zero to recognise the first
      // pair.
      if (ptail) ilRplacd(ptail, cell); else pairs = cell;
      ptail = cell;
    }
    // A frame without names still adds nil, so positions in the result match the depth of the
    // chain.
    ilValue cell = ilCons(pairs, ilNil);
    if (tail) ilRplacd(tail, cell); else out = cell;
    tail = cell;
    if (!c->count) break;
    e = c->slots[0];
  }
  return out;
}

namespace {

ilValue bi_set(int n, ilValue* a) {
  if (n == 3) return iliEnvSet(a[0], a[1], a[2]);
  return ilSetVar(a[0], a[1]);
}

ilValue bi_setguard(int, ilValue* a) {
  if (!guard_sym) guard_sym = ilIntern("__guard__");
  SymbolCell* s = symbol_cell(a[0]);
  // Only the flag is cleared; the property may stay, since assign_classic looks at the flag first.
  if (a[1] == ilNil) {
    s->var_flags &= uint8_t(~kVarGuarded);
    return ilNil;
  }
  // A symbol is stored as it is and resolved by iliGuardValue at each call, so redefining that
  // function changes the guard.
  if (!(ilIsFunction(a[1]) || ilIsListWord(a[1]) || is_symbol(a[1])))
    ilErrorWithValue("setguard", "second arg should be a function designator", a[1]);
  s->var_flags |= kVarGuarded;
  return ilPutProp(a[0], a[1], guard_sym);
}

ilValue bi_set_var_write_protect(int, ilValue* a) {
  SymbolCell* s = symbol_cell(a[0]);
  if (s->value == sym.unbound)
    ilErrorWithValue("setVarWriteProtect", "variable not bound", a[0]);
  if (s->var_flags & kVarProtected) return ilNil;
  ilValue v = s->value;
  // An environment is marked in place and not copied, so other holders of it meet the protection
  // too.
  if (ilIsCellOf(v, IL_ENVOBJ)) {
    env_cell(v)->flags |= 1;
  } else if (v != ilNil && !is_symbol(v)) {
    // A protected value lives in static space, where the collector and
    // later assignments leave it alone.
    ilValue copy = ilCopyToStatic(v);
    // A failed copy only warns: the variable keeps its original value and is still protected
    // below.
    if (copy == ilNil) {
      ilWarn("setVarWriteProtect", "Could not copy the value of %s to static space", pname(a[0]));
      ilWarn("setVarWriteProtect", "list could be cyclic \n");
    } else {
      s->value = v = copy;
    }
    // The flag goes on the copy when one was made, as v was updated with it. The shared empty
    // vector is left out because marking it would affect its other users.
    if (ilIsArray(v) && v != ilEmptyVector()) array_cell(v)->flags |= 1;
  }
  s->var_flags |= kVarProtected;
  return sym.t;
}

ilValue bi_get_var_write_protect(int, ilValue* a) {
  return t_or_nil(symbol_cell(a[0])->var_flags & kVarProtected);
}

ilValue bi_boundp(int n, ilValue* a) {
  if (n == 2) {
    ilValue v;
    // Only the found or not found answer matters; the value is discarded.
    return t_or_nil(iliSchemeLookup(a[0], a[1], &v));
  }
  return t_or_nil(symbol_cell(a[0])->value != sym.unbound);
}

ilValue bi_scheme_top_level_env(int, ilValue*) { return ilSchemeTopLevelEnv(); }

const ilBuiltinRow kVariableRows[] = {
    {"set", 1, nullptr, IL_LAMBDA_VEC, 2, 3, "sge", (void*)bi_set, 0},
    {"setguard", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sg", (void*)bi_setguard, 0},
    {"setVarWriteProtect", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_set_var_write_protect, 0},
    {"getVarWriteProtect", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_var_write_protect, 0},
    {"boundp", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "se", (void*)bi_boundp, 0},
    {"schemeTopLevelEnv", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_scheme_top_level_env, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_variable_builtins() { ilAddFuncArray(kVariableRows); }
}  // namespace il
