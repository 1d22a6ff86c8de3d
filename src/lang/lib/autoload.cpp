// Autoload: the evaluator's way to a definition that is not loaded yet.
#include "lang/lib/autoload.h"

#include <set>
#include <string>

#include "lang/core/context_toc.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/lib/context.h"
#include "lang/lib/loader.h"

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
    if (context)
      iliLoadContextWithDepends(file.c_str());
    else
      ilLoad(file.c_str(), false);
  }
  if (ilGetFunction(sym) != ilNil) return ilGetFunction(sym);
  report(std::string(context ? "Autoload context " : "Autoload file ") + file + " does not contain function " + name +
         "\n");
  return ilNil;
}
