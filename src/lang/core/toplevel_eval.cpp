// What the top level takes from the evaluator and its stacks, in one place:
// this unit runs forms through the evaluator and uses its control stack.
#include <cstdio>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/vcode.h"
#include "lang/core/messages.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

using namespace il;

bool iliReadingStandardInput() {
  ilValue port = ilPortVariable("piport");
  return ilIsCellOf(port, IL_PORT) && ilPortOf(port)->stream == stdin;
}

// Stand-in until the debugger's break loop: errors never leave a top level.
bool iliTopLevelLeaving(ilValue*) { return false; }

// ---- evaluation ------------------------------------------------------------------------


ilValue iliEvalIn(ilValue form, int syntax_mode, ilValue env) {
  return (syntax_mode & 1) ? scEval(form, env) : ilEval(form);
}

ilValue iliApplyFunction(ilValue fn, ilValue args) {
  iliCheckVS(2);
  iliPushKS(KS_NATIVE_CALL, args, fn);
  iliPushVS(fn);
  iliPushVS(args);
  return iliVEval(&iliES, nullptr, 0, iliModeApply);
}

ilValue iliTlCallValues(ilValue fn, int n, const ilValue* args) {
  ilVWord word = ilVMakeWord(V_Call, 0, n);
  iliCheckVS(n + 1);
  iliPushKS(KS_NATIVE_CALL, word, fn);
  iliPushVS(fn);
  for (int i = 0; i < n; ++i) iliPushVS(args[i]);
  return iliVEval(&iliES, nullptr, word, iliModeCall);
}

ilValue iliTlPCall(int code, int n, const ilValue* args) {
  ilVWord word = ilVMakeWord(V_PCall, code, n);
  iliCheckVS(n);
  iliPushKS(KS_NATIVE_CALL, word, 0);
  for (int i = 0; i < n; ++i) iliPushVS(args[i]);
  return iliVEval(&iliES, nullptr, word, iliModePCall);
}

void iliTlBind(ilValue symbol, ilValue value) { iliBindSymbol(symbol, value); }
void iliTlUnbind() { iliUnbindSymbol(); }
int iliTlPushCleanup(void (*fn)(void*), void* arg) {
  int depth = iliKSDepth();
  iliPushKS(KS_NATIVE_CLEANUP, reinterpret_cast<uintptr_t>(fn), reinterpret_cast<uintptr_t>(arg));
  return depth;
}
void iliTlUnwindTo(int depth) { iliUnwindKS(iliES.ks_top, iliES.ks_base + depth); }
void iliTlPopFrame() {
  if (iliKSDepth() > 0) iliPopKS();
}
void iliTlPushErrSet(void** slot, int print) {
  iliPushKS(KS_ERRSET, reinterpret_cast<uintptr_t>(slot), 0)->mark = print ? 1 : 0;
}
bool iliTlTopIsErrSet() { return iliES.ks_top->type == KS_ERRSET; }
ilValue iliTlCurrentFunction() { return iliCurrentFunction(); }
ilValue iliSchemeTopLevelEnv() { return ilSchemeTopLevelEnv(); }


std::string iliPrintValue(ilValue v) { return ilPrintString(v); }
void iliDrainOutput() {
  ilDrainPort(ilPortVariable("poport"));
  ilDrainPort(ilPortVariable("woport"));
}
// Debug mode is the debugMode switch, or -ilDebug at start-up.
bool iliDebugMode() { return iliStartOptions().debug || ilStatusFlag("debugMode"); }
// Stand-in until the debugger's break loop and its stack services: the
// debugger is one level deep.
int iliDebuggerDepth() { return 1; }
