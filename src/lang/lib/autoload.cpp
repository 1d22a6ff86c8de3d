// Autoload: the evaluator's way to a definition that is not loaded yet.
#include "lang/lib/autoload.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "lang/core/context_toc.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/context.h"
#include "lang/lib/files.h"
#include "lang/lib/loader.h"
#include "lang/lib/tcov.h"
#include "runtime/kw_paths.h"

namespace {

bool ends_with(const std::string& s, const char* tail) {
  std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Symbols whose definition is being loaded.  A file that calls its own
// function before defining it would otherwise load itself again on every
// nested call until the stacks overflowed; the nested call is undefined.
std::set<ilValue> loading;

struct loading_mark {
  ilValue sym;
  explicit loading_mark(ilValue s) : sym(s) { loading.insert(s); }
  ~loading_mark() { loading.erase(sym); }
};

void report(const std::string& text) { iliPortWrite(ilGetValue(ilIntern("errport")), text); }

// The file the symbol's autoload property names; false when the property's
// expression did the loading itself.
bool property_file(ilValue sym, ilValue property, std::string* file) {
  if (ilIsString(property)) {
    *file = ilGetString(property);
    return true;
  }
  ilValue result = ilNil;
  if (!ilErrSet([&] { return ilEval(property); }, false, &result))
    ilErrorWithValue(ilGetPName(sym), "error encountered while evaluating autoload property", property);
  ilValue value = ilCar(result);
  if (value == ilIntern("t")) return false;
  if (!ilIsString(value)) ilErrorWithValue(ilGetPName(sym), "illegal autoload property", value);
  *file = ilGetString(value);
  return true;
}

}  // namespace

ilValue iliAutoload(ilValue sym) {
  if (!ilIsSymbol(sym)) return ilNil;
  if (ilGetFunction(sym) != ilNil) return ilGetFunction(sym);
  if (loading.count(sym)) return ilNil;
  loading_mark mark(sym);
  const char* name = ilGetPName(sym);
  std::string file;
  bool load = true;
  ilValue property = ilGetPropNamed(sym, "autoload");
  if (property != ilNil) {
    load = property_file(sym, property, &file);
  } else if (iliFunContextPath(name, &file, false)) {
    file += ".cxt";
  } else {
    ilValue handler = ilIntern("autoloadHandler");
    if (ilGetFunction(handler) == ilNil) return ilNil;
    ilFuncallArgs(handler, 1, &sym);
    if (ilGetFunction(sym) == ilNil) report(std::string("autoloadHandler did not find function ") + name + "\n");
    return ilGetFunction(sym);
  }
  bool context = ends_with(file, ".cxt");
  if (load) {
    if (ilGetValue(ilIntern("_gcprint")) != ilNil)
      iliPortWrite(ilGetValue(ilIntern("poport")), "[autoload " + file + "; func " + name + "]\n");
    iliLoadContextByName(file.c_str(), sym);
  }
  if (ilGetFunction(sym) != ilNil) return ilGetFunction(sym);
  report(std::string(context ? "Autoload context " : "Autoload file ") + file + " does not contain function " + name +
         "\n");
  return ilNil;
}

void iliLoadContextByName(const char* name, ilValue sym) {
  std::string file = name;
  if (!ends_with(file, ".cxt")) {
    ilLoad(name, false);
    return;
  }
  std::string context = iliContextNameFromPath(name);
  char found[ilFileNameMax];
  const char* place = "";
  bool have = false;
  bool from_sources = iliTCovBeginContext(context.c_str());
  if (!from_sources && kwIsExplicitPath(name)) {
    have = kwIsFile(name);
    std::snprintf(found, sizeof found, "%s", name);
  } else if (!from_sources) {
    for (const char* sub : {"etc/context", "local/context"}) {
      const char* dir = qvdIsInitialised() ? kwGetInstPath(sub) : nullptr;
      if (!dir) continue;
      std::snprintf(found, sizeof found, "%s/%s", dir, name);
      if (kwIsFile(found)) {
        have = true;
        place = std::strcmp(sub, "local/context") == 0 ? "(local/context) " : "";
        break;
      }
    }
    if (!have) have = ilSearchPath(found, name, kwIsFile, ilNil);
  }
  if (from_sources || !have) {
    // No image (or coverage wants the sources counted): the context is read
    // from its sources instead.
    std::string src = iliContextSrcDir(context.c_str());
    if (src.empty()) src = std::string(iliDefaultCxtPath()) + "/" + context;
    iliLoadContextSource(src.c_str(), context.c_str());
    return;
  }
  iliPortWrite(ilGetValue(ilIntern("poport")), std::string("Loading ") + place + context + ".cxt \n");
  // A prerequisite that getDepends named is loaded alone: its own list
  // would name the file being loaded again.
  static int within_prerequisites = 0;
  if (within_prerequisites) {
    iliLoadContextFile(found);
  } else {
    ++within_prerequisites;
    struct leave {
      ~leave() { --within_prerequisites; }
    } on_exit;
    iliLoadContextWithDepends(found);
  }
  iliTCovEndContext(context.c_str(), false);
  if (sym == ilNil || ilGetFunction(sym) != ilNil) ilCallInitProcs(context.c_str(), false);
}

bool iliLoadContextSource(const char* src_dir, const char* name) {
  if (iliIsContextLoaded(name)) {
    iliTCovEndContext(name, false);
    return false;
  }
  iliPortWrite(ilGetValue(ilIntern("poport")), std::string("Loading Drevo files for ") + name + "\n");
  // The load path is bound for the load, so the one it replaces stays
  // marked and comes back however the load ends.
  int depth = iliTlPushCleanup([](void*) {}, nullptr);
  ilValue path = ilIntern("_ILPath");
  iliTlBind(path, ilGetValue(path));
  ilValue dir = ilMakeString(src_dir);
  ilCallBuiltin(ilIntern("setDrevoPath"), 1, &dir);
  ilValue loaded = ilLoad("startup.il", true);
  iliTCovEndContext(name, true);
  if (loaded != ilNil) ilCallInitProcs(name, false);
  iliTlUnwindTo(depth);
  return true;
}
