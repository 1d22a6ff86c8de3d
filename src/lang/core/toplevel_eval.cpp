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

// The mode of a jump that resumes a top level with a value (resume).
constexpr int kResumeJump = 4;

bool iliTopLevelLeaving(int status) { return status == kResumeJump; }

namespace {

bool is_top_level_frame(const iliFrame* f) { return f->type == KS_TOPLEVEL || f->type == KS_CATCH_TOP; }

// The nearest top-level frame at or below f, or the bottom.
iliFrame* top_level_below(iliFrame* f) {
  while (f > iliES.ks_base && !is_top_level_frame(f)) --f;
  return f;
}

// Jumps to a top-level frame; the outermost one (just above the bottom)
// cannot be resumed, since nothing would be left to read the input.
[[noreturn]] void resume_at(iliFrame* f, ilValue value, int mode, const char* fname,
                            const char* message = "resume can only be used within toplevel") {
  if (f <= iliES.ks_base + 1) ilError(fname, message);
  ilJmp(f, value, mode);
}

}  // namespace

void iliResumeTopLevel(ilValue value) {
  resume_at(top_level_below(iliES.ks_top), value, kResumeJump, "resume");
}

void iliResumeBreakLevel(ilValue value) {
  iliFrame* f = top_level_below(iliES.ks_top);
  while (f > iliES.ks_base && f->mark != 1) f = top_level_below(f - 1);
  resume_at(f, value, kResumeJump, "breakResume", "breakResume can only be used within toplevel");
}

void iliResetTopLevel() {
  iliFrame* outermost = nullptr;
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f)
    if (is_top_level_frame(f)) outermost = f;
  if (!outermost) ilError("reset", "reset can only be used within toplevel");
  ilJmp(outermost, ilNil, 0);
}

bool iliIsDebugHandlerFrame(const iliFrame* f) {
  if (f->type != KS_NATIVE_CALL) return false;
  ilValue fn = ilValue(f->b);
  if (fn == ilNil) return false;
  for (const char* name : {"breakHandler", "errorHandler"}) {
    ilValue h = ilIntern(name);
    if (fn == h || fn == ilGetFunction(h)) return true;
  }
  return false;
}

void iliQuitDebugLevel(bool second) {
  // The break or error handler's native entry, and the top level below it
  // that was running when the handler was entered.
  for (iliFrame* f = iliES.ks_top; f > iliES.ks_base; --f) {
    if (!iliIsDebugHandlerFrame(f)) continue;
    iliFrame* below = top_level_below(f - 1);
    if (below > iliES.ks_base) ilJmp(below, ilNil, 1);
    break;
  }
  iliFrame* current = top_level_below(iliES.ks_top);
  if (second && current > iliES.ks_base) current = top_level_below(current - 1);
  resume_at(current, ilNil, kResumeJump, "debugQuit");
}

// ---- evaluation ------------------------------------------------------------------------


ilValue iliEvalInSyntax(ilValue form, int syntax_mode, ilValue env) {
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
ilValue iliTlUnbindSymbols(int n) { return iliUnbindSymbols(n); }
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

