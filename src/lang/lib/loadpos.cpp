// Load positions: while code is loaded in debug mode (or under test
// coverage, or while definitions are trapped) each function remembers the
// file, line and byte offset of its definition, and each file the functions
// it defined; getLoadFile, getLoadLine and getLoadByte answer from them.
#include "lang/lib/loadpos.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/startup.h"
#include "lang/lib/ports.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"

namespace il {
namespace {

struct LoadPosition {
  bool protected_roots = false;
  ilValue line = 0;         // integers; 0 until first used
  ilValue byte = 0;
  ilValue file_symbol = 0;  // the loaded file's base name as a symbol, or nil
  ilValue file_name = 0;    // its simplified path as a string, or nil
  std::string last_port_name;
};

LoadPosition pos;

bool on(const char* name) { return ilStatus(name) != ilNil; }

void ensure_roots() {
  if (pos.protected_roots) return;
  pos.protected_roots = true;
  pos.line = ilMakeInt(0);
  pos.byte = ilMakeInt(0);
  pos.file_symbol = ilNil;
  pos.file_name = ilNil;
  IL_PROTECT(pos.line);
  IL_PROTECT(pos.byte);
  IL_PROTECT(pos.file_symbol);
  IL_PROTECT(pos.file_name);
}

bool file_port(ilValue port) {
  return ilIsCellOf(port, IL_PORT) && ilPortOf(port)->stream && ilPortOf(port)->name &&
         ilPortOf(port)->name[0] && ilPortOf(port)->name[0] != '*';
}

void take_position(ilValue port) {
  if (!ilIsCellOf(port, IL_PORT)) return;
  ilPortCell* p = ilPortOf(port);
  long byte = p->stream ? std::ftell(p->stream) : 0;
  pos.byte = ilMakeInt(byte < 0 ? 0 : byte);
  pos.line = ilMakeInt(p->line);
}

// The file's names from a port's name: the simplified path and the symbol
// of the base name with its extension.
void take_file(const char* name) {
  const char* simplified = kwSimplifyFileName(name, nullptr);
  std::string path = simplified ? simplified : name;
  const char* slash = std::strrchr(path.c_str(), '/');
  std::string base = slash ? slash + 1 : path;
  pos.file_name = ilMakeString(path.c_str());
  pos.file_symbol = ilIntern(base.c_str());
  ilValue loaded = ilIntern("_loadedfiles");
  ilValue& list = symbol_cell(loaded)->value;
  if (list == ilSymUnbound()) list = ilNil;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (is_string(car_of(l)) && base == ilGetString(car_of(l))) return;
  list = ilCons(ilMakeString(base.c_str()), list);
}

ilValue prop(ilValue s, const char* name) { return ilGetProp(s, ilIntern(name)); }

void mark_no_source(ilValue s) { ilPutProp(s, ilIntern("noSource"), ilIntern("_loadFile")); }

// A compiled function loaded from a context without debug information: its
// line, byte and file come from the definition line of the context's
// auxiliary file.  Found, they are kept on the symbol; missing, the symbol
// is marked as having no source, so the search is not made again.
void fill_from_aux_data(ilValue s) {
  ilValue fn = ilGetFunction(s);
  std::string context, dir;
  ilValue entry = ilNil;
  if (ilIsCellOf(fn, IL_FUNOBJ) && iliFindFunContext(pname(s), &context, &dir, false)) {
    ilValue name = ilMakeString(pname(s));
    ilValue found;
    if (ilErrSet([&] { return ilCallBuiltin(ilIntern("_ilLookupAuxData"), 1, &name); }, false, &found))
      entry = ilCar(found);
  }
  ilValue line = ilCar(entry), byte = ilCar(ilCdr(entry)), file = ilCar(ilCdr(ilCdr(entry)));
  if (!ilIsFixnum(line) || !ilIsFixnum(byte) || !is_string(file)) {
    mark_no_source(s);
    return;
  }
  std::string src = iliContextSrcDir(context.c_str());
  std::string path = !src.empty() ? src + "/" + ilGetString(file)
                                  : iliInstallFolder(iliDefaultSrcPath()) + "/" + context + "/" + ilGetString(file);
  ilPutProp(s, line, ilIntern("_loadLine"));
  ilPutProp(s, byte, ilIntern("_loadByte"));
  ilPutProp(s, ilMakeString(path.c_str()), ilIntern("_loadFile"));
}

// One of the load-position properties, read from the auxiliary data when
// the definition did not record it.
ilValue recorded(ilValue s, const char* name) {
  ilValue v = prop(s, name);
  bool known = std::strcmp(name, "_loadFile") == 0 ? v != ilNil : ilIsFixnum(v);
  if (!known && prop(s, "_loadFile") != ilIntern("noSource")) {
    fill_from_aux_data(s);
    v = prop(s, name);
  }
  return v;
}

ilValue bi_get_load_file(int, ilValue* a) {
  ilValue v = recorded(a[0], "_loadFile");
  if (v == ilNil || v == ilIntern("noSource")) return ilNil;
  return is_string(v) ? v : ilMakeString(pname(v));
}

ilValue bi_get_load_line(int, ilValue* a) {
  ilValue v = recorded(a[0], "_loadLine");
  return ilIsFixnum(v) ? v : ilMakeInt(0);
}

ilValue bi_get_load_byte(int, ilValue* a) {
  ilValue v = recorded(a[0], "_loadByte");
  return ilIsFixnum(v) ? v : ilMakeInt(0);
}

// A part of a path: with_extension (a) keeps the base name's extension,
// directory (b) asks for the directory part, or with a, the whole path
// without the base name's extension.  "/" and "\\" both separate.
ilValue bi_parse_file_name(int, ilValue* a) {
  std::string path = ilGetString(a[0]);
  bool keep_extension = a[1] != ilNil, directory = a[2] != ilNil;
  size_t sep = path.find_last_of("/\\");
  size_t base = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = path.find_last_of('.');
  bool has_extension = dot != std::string::npos && dot >= base;
  std::string out;
  if (!directory)
    out = path.substr(base, keep_extension || !has_extension ? std::string::npos : dot - base);
  else if (!keep_extension)
    out = sep == std::string::npos ? "" : path.substr(0, sep);
  else
    out = has_extension ? path.substr(0, dot) : path;
  if (out.size() > 1023) out.resize(1023);
  return ilMakeString(out.c_str());
}

const ilBuiltinRow kLoadPositionRows[] = {
    {"_ilParseFileName", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "Sg", (void*)bi_parse_file_name, 0},
    {"getLoadFile", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_load_file, 0},
    {"getLoadLine", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_load_line, 0},
    {"getLoadByte", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_load_byte, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_load_position_builtins() { ilAddFuncArray(kLoadPositionRows); }

}  // namespace il

using namespace il;

void iliNoteLoadStart(ilValue port) {
  bool debug = on("debugMode"), coverage = on("tCovMode"), trap = on("trapDefs");
  if (!debug && !coverage && !trap) return;
  ensure_roots();
  if (debug || trap) take_position(port);
  if (!debug && !coverage) return;
  const char* name = ilIsCellOf(port, IL_PORT) ? ilPortOf(port)->name : nullptr;
  if (!name || !name[0]) {
    kwWarn("Port is not named\n");
    name = "default";
  }
  take_file(name);
  pos.last_port_name = name;
}

void iliNoteFormPosition(ilValue port) {
  if (!on("debugMode") && !on("trapDefs")) return;
  ensure_roots();
  take_position(port);
}

void iliNoteDefinition(ilValue s) {
  if (!on("debugMode") && !on("tCovMode")) return;
  ensure_roots();
  ilValue port = ilPortVariable("piport");
  if (file_port(port) && pos.last_port_name != ilPortOf(port)->name) {
    take_file(ilPortOf(port)->name);
    pos.file_name = ilMakeString(ilPortOf(port)->name);
    pos.last_port_name = ilPortOf(port)->name;
  }
  if (pos.file_symbol != ilNil) {
    ilPutProp(s, pos.file_name, ilIntern("_loadFile"));
    ilPutProp(s, pos.line, ilIntern("_loadLine"));
    ilPutProp(s, pos.byte, ilIntern("_loadByte"));
    ilValue key = ilIntern("_functions");
    ilValue fns = ilGetProp(pos.file_symbol, key);
    bool listed = false;
    for (ilValue l = fns; ilIsListWord(l); l = cdr_of(l)) listed = listed || car_of(l) == s;
    if (!listed) ilPutProp(pos.file_symbol, ilCons(s, fns), key);
  } else if (ilGetProp(s, ilIntern("_loadFile")) == ilNil) {
    ilPutProp(s, ilIntern("noSource"), ilIntern("_loadFile"));
  }
  ilPutProp(s, ilSymT(), ilIntern("debugMode"));
}

void iliNoteLoadEnd() {
  if (!pos.protected_roots) return;
  pos.file_symbol = ilNil;
  pos.file_name = ilNil;
  pos.last_port_name.clear();
}

void iliCurrentLoadPosition(long* line, long* byte) {
  *line = pos.protected_roots && ilIsFixnum(pos.line) ? ilGetInt(pos.line) : 0;
  *byte = pos.protected_roots && ilIsFixnum(pos.byte) ? ilGetInt(pos.byte) : 0;
}
