// The v-code machine: the evaluator's state record, its three stacks (the
// control stack KS of frames, the value stack VS of words and the literal
// stack of the compiler's literal table), the frame kinds every stack walker
// reads, and the entry points that run code on the machine.
//
// Stack convention: each top pointer points at the last entry pushed; the
// base entry is never popped (KS: the bottom frame, VS: the word -1,
// literal stack: a zero entry).  A frame's VS mark is the VS top, in words
// from the base, at the time the frame was pushed; restoring a frame's mark
// drops everything pushed above it.
#pragma once

#include <cstdint>

#include "lang/core/il.h"
#include "lang/core/vcode.h"

// A KS frame.  The evaluator's words are machine words, so a frame is a
// type byte, a spare byte (the print flag of an error trap), the VS mark and
// two words whose meaning the frame type gives.
struct iliFrame {
  uint8_t type;
  uint8_t mark;
  uint16_t vs_mark;
  uintptr_t a;
  uintptr_t b;
};

// Frame types; each is also a character.  0 to 9 are the function-call
// frames; an odd call frame (bit 0 set) passes the result of a tail call
// through.
enum iliFrameType : uint8_t {
  KS_CALL = 0,          // KLambda call: A pc, B function
  KS_CALL_NOLOCALS = 2, // call of a function without local slots
  KS_CALL_VS = 4,       // locals on the VS just above the mark
  KS_CALL_HEAPENV = 6,  // locals in the environment in the VS word above the mark
  KS_CALL_ENV = 8,      // code run in an environment, or locals moved to one
  KS_EVAL = 10,         // eval primop: A saved literal top, B the form
  KS_NATIVE_EVAL = 12,  // native entry of an evaluation: A literal top, B form
  KS_NATIVE_CALL = 13,  // native entry of a call: A argument list or call word, B function
  KS_UNIT = 14,         // native-code unit: A owner record, B value
  KS_MARKER = 15,       // no action
  KS_MAP = 17, KS_MAPC = 19, KS_MAPCAR = 21, KS_MAPCAN = 23, KS_MAPLIST = 25,
  KS_FUNCALL = 26,      // A 0, B function
  KS_APPLY = 27,        // A the argument list, B function
  KS_GENERIC = 28,      // A VS index | count << 16, B method list
  KS_DEBUG_CALL = 30,   // A arguments or `...`, B function
  KS_NATIVE_RETURN = 31,
  KS_PROG = 32,         // ' ': A the label chain's position, B function
  KS_BINDING = 33,      // '!': A symbol, B its previous value
  KS_LOOP_VAR = 34,     // '"': A the binding instruction's position, B previous value
  KS_ERRSET = 37,       // '%': A the trap's record
  KS_TOPLEVEL = 39,     // '\'': A as 37
  KS_CATCH_TOP = 40,    // '(': A as 37
  KS_BOTTOM = 41,       // ')'
  KS_NATIVE_CLEANUP = 43,  // '+': A native function, B its argument
  KS_CLEANUP_HOOK = 45,    // '-': A key, B an iliCleanupRecord
  KS_CANCELLED = 46,       // '.'
  KS_UNIT2 = 47,           // '/': as 14
  KS_COMPILING = 61,       // '=': B the symbol being defined
};

inline bool iliIsCallFrame(int type) { return type >= 0 && type <= 9; }

// The heap record of a foundation clean-up hook frame.
struct iliCleanupRecord {
  void (*fn)(void*);
  void* arg;
};

// One literal-stack entry: the compiler's literal and a word of its own.
struct iliLiteral {
  ilValue value;
  ilValue info;
};

// Stack sizes in entries.
inline constexpr int iliKsFrames = 16383;
inline constexpr int iliVsWords = 64000;
inline constexpr int iliLsEntries = 8000;
// Reserves below the hard ends, made usable by a first overflow.
inline constexpr int iliKsReserve = 99;
inline constexpr int iliVsReserve = 99;
inline constexpr int iliLsReserve = 39;

// Bits of the hook flags word.
inline constexpr uint32_t iliHookMetering = 0x08, iliHookStep = 0x40, iliHookNext = 0x80, iliHookStepOut = 0x100,
                          iliHookStepEnd = 0x200, iliHookTraceArgs = 0x400, iliHookStepModes = 0x3c0;

// The evaluator's state record, one for the process.
struct iliEvalState {
  int32_t safe_eval_mode;        // 0 off, 1 or 2
  const char* version;
  uint32_t safe_eval_mask;
  uint32_t name_space1, name_space2;
  int32_t native_argc;
  uint32_t status;               // error-delivery bits, exit-in-progress bit
  uint32_t hook_flags;
  int32_t last_signal;
  int32_t error_origin;          // 0 evaluation, 1 syntax, 2 bad line, 3 unbound variable
  int32_t in_cxt_build;
  uint8_t trace_all_vars;
  uint8_t trace_all_props;
  uint8_t hooks_active;
  uint8_t activations;
  ilValue* step_start;
  ilValue* step_end;
  iliFrame* step_frame;
  iliFrame* break_frame;
  iliFrame* error_handler_top;   // KS top when errorHandler was called
  int32_t step_count;
  uint8_t debug_mode;
  uint8_t quiet;
  uint8_t stacktrace_dump;
  uint8_t stacktrace_on;
  int32_t stacktrace;
  // The control stack.
  iliFrame* ks_base;
  iliFrame* ks_top;
  iliFrame* ks_limit;
  iliFrame* ks_hard;
  iliFrame* ks_soft;
  // The value stack.
  ilValue* vs_base;
  ilValue* vs_top;
  ilValue* vs_limit;
  ilValue* vs_hard;
  ilValue* vs_soft;
  // The literal stack.
  iliLiteral* ls_base;
  iliLiteral* ls_top;
  iliLiteral* ls_limit;
  iliLiteral* ls_hard;
  iliLiteral* ls_soft;
  uint32_t compiler_flags;       // 0x10 error compatibility
  uint8_t optimize_tail_call;
  ilValue unbound;
  ilValue t;
  uint8_t warn_use_before_def;
  uint16_t generic_frame;        // frames from the KS base to the innermost generic call
  int16_t template_letters[256];
};

// The process's state record.
extern iliEvalState iliES;
inline iliEvalState* iliGetEvalState() { return &iliES; }

// Allocates the three stacks (once) and empties them: the bottom frame on
// the KS, -1 as the VS base word, a zero literal entry.
void iliInitStacks();

// ---- stack access (each push checks its stack's current limit) ----------
// The overflow reports (first overflow: an error with the reserve opened;
// second: resume at the most recent top level).
[[noreturn]] void ilRuntimeStackOverflow();
[[noreturn]] void ilValueStackOverflow();
[[noreturn]] void ilLiteralStackOverflow();
// The pushes and the pop are inline: the evaluator makes several for every
// call and return.
inline int iliVSIndex() { return int(iliES.vs_top - iliES.vs_base); }
// The same with an explicit VS mark.
inline iliFrame* iliPushKSMark(int type, int vs_mark, uintptr_t a, uintptr_t b) {
  if (iliES.ks_top >= iliES.ks_limit) ilRuntimeStackOverflow();
  iliFrame* f = ++iliES.ks_top;
  *f = iliFrame{uint8_t(type), 0, uint16_t(vs_mark), a, b};
  return f;
}
inline iliFrame* iliPushKS(int type, uintptr_t a, uintptr_t b) {
  return iliPushKSMark(type, iliVSIndex(), a, b);
}
inline void iliPopKS() {
  if (iliES.ks_top > iliES.ks_base) --iliES.ks_top;
}
// Exchanges the values of a native bindings frame (KS_UNIT2: the count in
// its mark, the symbols in word A, the values in word B) with its symbols'.
void iliExchangeBindings(const iliFrame* f);

// The environment of a running frame for a break: a frame whose locals are
// on the value stack has them moved into a heap environment first (the
// frame's locals pointer follows them).
ilValue iliFrameEnvironment(iliFrame* frame, ilValue** locals);
// The lexical variables of a call frame, read where the frame keeps them
// (a listing must not move them as a break does): the environment its code
// runs in (its own environment object, or for locals on the value stack the
// enclosing one; nil for a frame without lexical variables) and the names
// and values of its own level; answers how many, at most room.
int iliFrameLexicals(const iliFrame* frame, ilValue* env, ilValue* names, ilValue* values, int room);
// The names of an environment level's slots, from the function owning it.
int iliEnvOwnerNames(ilValue owner, ilValue* names, int room);
// The symbol whose value a loop-variable frame (34) saved, for a loop over
// a classic variable or a Scheme global (whose value is the symbol's
// function cell); nil when the loop variable is a slot.
ilValue iliLoopVariableSymbol(const iliFrame* frame);
// Whether a loop-variable frame's variable is a Scheme global.
bool iliLoopVariableIsSchemeGlobal(const iliFrame* frame);
// The mark of a binding frame that holds a parameter of the call frame
// pushed just above it (the first parameter nearest that frame).
inline constexpr uint8_t iliParameterBindingMark = 1;

inline int iliKSDepth() { return int(iliES.ks_top - iliES.ks_base); }
inline void iliSetVSIndex(int i) { iliES.vs_top = iliES.vs_base + i; }
inline void iliPushVS(ilValue v) {
  if (iliES.vs_top >= iliES.vs_limit) ilValueStackOverflow();
  *++iliES.vs_top = v;
}
inline ilValue iliPopVS() { return *iliES.vs_top--; }
// Makes sure n more words fit on the VS.
inline void iliCheckVS(int n) {
  if (iliES.vs_top + n > iliES.vs_limit) ilValueStackOverflow();
}
iliLiteral* iliPushLiteral(ilValue value, ilValue info);
// After an error landed on a marker: the KS reserve closes again once the
// top is below the soft limit.
void iliResetKSLimit();

// Dynamic binding in a '!' frame, undone by iliUnbindSymbol or unwinding.
void iliBindSymbol(ilValue symbol, ilValue value);
void iliUnbindSymbol();
// Undoes the n innermost bindings, which must be the n top frames; gives the
// last symbol restored (nil for none).
ilValue iliUnbindSymbols(int n);

// Performs the unwinding action of every frame from `from` down to, but not
// including, `to`, leaving `to` as the KS top; returns the lowest call frame
// met, or nullptr.
iliFrame* iliUnwindKS(iliFrame* from, iliFrame* to);
// Unwinds to the marker frame, stores the value in its result word and
// jumps there with the status (1 errors, 5 err).
[[noreturn]] void ilJmp(iliFrame* marker, ilValue value, int status);

// ---- running code ---------------------------------------------------------
// Modes of iliVEval without a code position.
inline constexpr int iliModeApply = 0;
inline constexpr int iliModeCall = 80;
inline constexpr int iliModePCall = 90;
// Runs until the native entry frame (12, 13 or 31) that the caller pushed is
// returned through; answers the accumulator.  With a code position (the
// CodeBegin word): mode 8 runs it in the environment given in place of the
// word; other modes push a call frame of that type (0 or 2) without a
// function.  Without one: mode 80 performs the Call word (function and
// arguments on the VS), mode 0 applies the function to the argument list on
// the VS top, mode 90 performs the PCall word on the arguments on the VS top.
ilValue iliVEval(iliEvalState* st, ilValue* code, uintptr_t word_or_env, int mode);

// The compiler's entry for a top-level form: compiles the form onto the VS
// and answers the position of its CodeBegin.  params is nil, a parameter
// list (or function) whose variables the form may use, or the environment
// object the form runs in; mode 0 DREVO, 1 Scheme.  The compiler registers
// it at start-up.
typedef ilValue* (*iliCompileFormFn)(ilValue form, ilValue params, int mode);
void iliSetCompileForm(iliCompileFormFn fn);
iliCompileFormFn iliGetCompileForm();

// The compiler's deferred compilation: compiles the body kept after the
// KCompile/SCompile word at `at` into a new code vector of the function
// object and answers the new position of that word's index.
typedef ilValue* (*iliCompileDeferredFn)(ilValue funobj, ilValue* at, int mode);
void iliSetCompileDeferred(iliCompileDeferredFn fn);
iliCompileDeferredFn iliGetCompileDeferred();

// Evaluates a form (DREVO mode) under an eval native entry frame.
ilValue ilEval(ilValue form);
// The same in a Scheme environment (nil or the top-level environment: none).
ilValue scEval(ilValue form, ilValue env);
// True when the value evaluates to itself without running code.
bool iliSelfEvaluating(ilValue v);

// The first function-call frame below the innermost one whose function's
// name is the given one, within the running activation; nullptr for none.
iliFrame* iliFindCallerFrame(const char* name);
// The function of the innermost call frame (0 when none), for messages.
ilValue iliCurrentFunction();

// ---- variables -------------------------------------------------------------
ilValue ilSetVar(ilValue symbol, ilValue value);
ilValue ilSetq(ilValue symbol, ilValue form);
ilValue iliSetSchemeGlobal(ilValue symbol, ilValue value);
ilValue iliEnvSet(ilValue symbol, ilValue value, ilValue env);
bool iliSchemeLookup(ilValue symbol, ilValue env, ilValue* value);
ilValue iliGuardValue(ilValue symbol, ilValue value);
[[noreturn]] void iliUnboundVariable(ilValue symbol);
ilValue iliEnvToList(ilValue env);
ilValue ilSchemeTopLevelEnv();
// Looks a symbol up in an environment chain: the slot's address, or
// nullptr when no environment of the chain binds it.
ilValue* iliEnvSlot(ilValue symbol, ilValue env);

// ---- primops ---------------------------------------------------------------
// Performs the class-0 primop of the code on n evaluated arguments.
ilValue iliPrimop(int code, int n, ilValue* args);
// The special-form function of a class-7 cell, called at run time.
ilValue iliSpecialFormCall(ilValue fn, int n, ilValue* args);
// The library units that own a special form's run-time work (sstatus, pp)
// register it here, since the form's row belongs to the compiler.
typedef ilValue (*iliSpecialFormFn)(int n, ilValue* args);
void iliSetSpecialFormHelper(int code, iliSpecialFormFn fn);
