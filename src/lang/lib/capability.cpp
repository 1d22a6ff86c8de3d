// Capability contexts: loading a context at start-up or on demand (its
// file, else its sources) and building its file from its sources.
#include "lang/lib/capability.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/context_toc.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/autoload.h"
#include "lang/lib/context.h"
#include "lang/lib/printer.h"
#include "lang/lib/protect.h"
#include "lang/lib/system.h"
#include "lang/lib/tcov.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"

namespace {

void say(const std::string& text) { iliPortWrite(ilGetValue(ilIntern("poport")), text); }

void log_line(const std::string& text) {
  if (FILE* log = iliContextInitLog()) {
    std::fputs(text.c_str(), log);
    std::fflush(log);
  }
}

// The folder given, else the fallback, as the install tree places it.
std::string install_path(const char* dir, const char* fallback) {
  return iliInstallFolder(dir && *dir ? dir : fallback);
}

std::string without_trailing_separators(std::string p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

// The newest modification time of the folder's ".il" files; false when the
// folder cannot be listed.
bool newest_source(const std::string& dir, time_t* newest) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  *newest = 0;
  while (dirent* e = readdir(d)) {
    size_t n = std::strlen(e->d_name);
    if (n < 4 || std::strcmp(e->d_name + n - 3, ".il") != 0) continue;
    struct stat st;
    if (stat((dir + "/" + e->d_name).c_str(), &st) == 0 && st.st_mtime > *newest) *newest = st.st_mtime;
  }
  closedir(d);
  return true;
}

// A path with backslashes turned into slashes, as paths in commands must be.
std::string slashed(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// The text as a string literal of the language: a name or folder holding a
// quote or a backslash stays one string when the command is read, rather
// than ending the literal and running the rest as code.
std::string string_literal(const std::string& text) { return ilPrintString(ilMakeString(text.c_str())); }

// The load path as it is, and setting it to one folder: the missing
// folders setDrevoPath reports (nil when it found them all).
ilValue load_path() { return ilGetValue(ilIntern("_ILPath")); }
ilValue set_load_path(ilValue path) { return ilCallBuiltin(ilIntern("setDrevoPath"), 1, &path); }

}  // namespace

bool iliContextOutOfDate(const char* name, const char* cxt_dir, const char* src_dir) {
  DIR* d = opendir(cxt_dir);
  if (!d) return false;
  closedir(d);
  time_t newest = 0;
  if (!newest_source(src_dir, &newest)) return false;
  struct stat st;
  std::string file = std::string(cxt_dir) + "/" + name + ".cxt";
  if (stat(file.c_str(), &st) != 0) return true;
  return st.st_mtime < newest;
}

bool iliLoadDrevoFiles(const char* name, const char* dir) {
  log_line(std::string("\niliLoadDrevoFiles capName ") + name + " capDir " + dir);
  ilValue text = ilMakeString("loadi \"startup.il\"");
  if (ilCallBuiltin(ilIntern("toplevelsetstring"), 1, &text) == ilSymT()) return true;
  say(std::string("Error occured while building context for ") + name + "\n");
  return false;
}

bool ilLoadCapContext(const char* name, const char* cxt_dir, const char* src_dir, bool load_file) {
  if (iliIsContextLoaded(name)) return true;
  log_line(std::string("\nilLoadCapContext ") + name);
  std::string cxt = install_path(cxt_dir, iliDefaultContextDir());
  std::string src = install_path(src_dir, iliPrivateContextDir());
  if (std::strlen(name) + cxt.size() + 64 > 1023)
    ilErrorWithValue("loadCapContext", "capability name exceeds buffer limit", ilMakeString(name));
  iliReadTocFiles(name, cxt.c_str(), src.c_str());
  for (const char* ext : {".ini", ".al"}) {
    std::string file = cxt + "/" + name + ext;
    if (!kwIsFile(file.c_str())) continue;
    bool protect_before = ilStatusFlag("writeProtect");
    if (!ilEvalString(("loadi " + string_literal(slashed(file))).c_str())) return false;
    if (!protect_before && ilStatusFlag("writeProtect"))
      ilWarn("autoloads", "%s%s set writeProtect to t", name, ext);
    break;
  }
  if (!load_file) return true;
  if (iliTCovBeginContext(name)) return iliLoadContextSource(src.c_str(), name);
  ilValue loaded = ilEvalString(("loadContext( " + string_literal(slashed(cxt + "/" + name + ".cxt")) + ")").c_str());
  if (loaded && ilCar(loaded) != ilIntern("ERROR") && ilCar(loaded) != ilNil) {
    iliTCovEndContext(name, false);
    ilCallInitProcs(name, false);
    return true;
  }
  ilWarn("autoloads", "%s.cxt was not loaded", name);
  return iliLoadContextSource(src.c_str(), name);
}

bool ilMakeCapContext(const char* name, const char* cxt_dir, const char* src_dir) {
  log_line(std::string("\nilMakeCapContext capName ") + name);
  std::string src = install_path(src_dir, "");
  std::string cxt = without_trailing_separators(install_path(cxt_dir, ""));
  if (cxt.size() + 7 > 1024) kwErrorExit("pathname too long (in iliAffirmCxtDir) - %s", cxt.c_str());
  iliSetBuildDirectory(cxt.c_str());
  struct forget_build {
    ~forget_build() { iliSetBuildDirectory(nullptr); }
  } forget;
  ::mkdir(cxt.c_str(), 0777);
  ilValue saved_path = load_path();
  ilProtectValue(saved_path);
  struct unprotect {
    ilValue v;
    ~unprotect() { ilUnprotectValue(v); }
  } release{saved_path};
  if (set_load_path(ilMakeString(src.c_str())) != ilNil) {
    set_load_path(saved_path);
    ilWarn("makeCapContext", "could not set DREVO path (%s) for context %s", src.c_str(), name);
    return false;
  }
  bool write = iliContextOutOfDate(name, cxt.c_str(), src.c_str());
  say(std::string("Building context for ") + name + " (" + (src_dir ? src_dir : "") + " " + (cxt_dir ? cxt_dir : "") +
      ")\n");
  if (write && !ilEvalString(("setContext " + string_literal(name)).c_str())) return false;
  say(std::string("     Reading Drevo files for ") + name + "\n");
  ilValue stacktrace = ilIntern("_stacktrace");
  ilValue saved_stacktrace = ilGetValue(stacktrace);
  ilSetValue(stacktrace, ilSymT());
  ilValue protect = ilStatus("writeProtect"), protect_all = ilStatus("writeProtectAll"), debug = ilStatus("debugMode");
  iliSetStatus("writeProtect", ilSymT());
  iliSetStatus("writeProtectAll", ilSymT());
  iliSetStatus("debugMode", ilNil);
  if (!iliLoadDrevoFiles(name, src.c_str())) {
    ilWarn("Make Context, could not load drevo files for : ", "%s", name);
    return false;
  }
  if (write) {
    say(std::string("     Writing context file for ") + name + "\n");
    if (!ilEvalString(("saveContext " + string_literal(slashed(cxt + "/" + name + ".cxt"))).c_str())) return false;
    if (!ilStatusFlag("writeProtect")) say(std::string("\n\n** ") + name + ".cxt : CONTEXT ERROR, writeProtect=nil \n\n");
  } else {
    say(std::string("     Context file ") + name + ".cxt uptodate\n");
  }
  // debugMode sets writeProtectAll too: it goes back first, so that the
  // protection the build found is the one left.
  iliSetStatus("debugMode", debug);
  iliSetStatus("writeProtect", protect);
  iliSetStatus("writeProtectAll", protect_all);
  ilCallInitProcs(name, false);
  ilSetValue(stacktrace, saved_stacktrace);
  iliSetBuildDirectory(nullptr);
  ilCheck();
  if (set_load_path(saved_path) != ilNil) {
    set_load_path(saved_path);
    ilWarn("makeCapContext", "could not reset DREVO path (%s) for context %s", ilPrintToString(saved_path).c_str(),
           name);
    return false;
  }
  return true;
}

namespace il {
namespace {

ilValue bi_make_cap_context(int n, ilValue* a) {
  std::string name = ilGetString(a[0]);
  std::string cxt = n > 1 ? ilGetString(a[1]) : iliDefaultContextDir();
  std::string src;
  if (n > 2) {
    src = ilGetString(a[2]);
  } else {
    if (name.size() + 30 > 1024) ilErrorWithValue("makeCapContext", "Capability name too long", a[0]);
    src = "tools/Yarb/pvt/etc/context/" + name;
  }
  return ilMakeCapContext(name.c_str(), cxt.c_str(), src.c_str()) ? ilSymT() : ilNil;
}

const ilBuiltinRow kCapabilityRows[] = {
    {"makeCapContext", 1, nullptr, IL_LAMBDA_VEC, 1, 3, "ttt", (void*)bi_make_cap_context, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_capability_builtins() { ilAddFuncArray(kCapabilityRows); }

}  // namespace il
