// The rule functions build the rule program while a rules file loads: each
// call checks its arguments, reports what is wrong in the rules' own
// diagnostic lines, appends a task and hands back a layer object that stands
// for the task's output.  Nothing is measured until the program runs.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/toplevel.h"
#include "lang/verify_rules/rule_ranges.h"
#include "lang/verify_rules/rules_compiler.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "verify/design_host.h"

namespace verify_rules {

namespace {

// The layer a rule function hands back: an index into the program's layers,
// or the error layer.
constexpr int kErrorLayer = -1;

struct compilation {
  verify::rule_program* program = nullptr;
  const verify::rule_host* host = nullptr;
  std::string path;
  bool in_block = false;
  int statement = 1;
  bool reported = false;  // a diagnostic was printed for the current statement
};
compilation current;

struct cache_entry {
  struct timespec modified {};
  std::unique_ptr<verify::rule_program> program;
};
std::map<std::pair<std::string, double>, cache_entry> cache;
int loads = 0;

int layer_type = 0;

int& layer_index(ilValue obj) { return *static_cast<int*>(ilUserObjectData(obj)); }

const char* layer_print_name(ilValue obj) {
  int i = layer_index(obj);
  if (i == kErrorLayer || !current.program || size_t(i) >= current.program->layers.size()) return "errorLayer";
  return current.program->layers[size_t(i)].name.c_str();
}
bool layer_equal(ilValue a, ilValue b) {
  return ilUserObjectId(b) == layer_type && layer_index(a) == layer_index(b);
}

ilValue make_layer_object(int index) {
  ilValue obj = ilMakeUserObject(layer_type);
  layer_index(obj) = index;
  return obj;
}

// Severity: 1 info, 2 warning, 3 error.
void diagnostic(int level, const char* key, const char* a1 = nullptr, const char* a2 = nullptr) {
  current.reported = true;
  if (current.program && level > current.program->severity) current.program->severity = level;
  emit_message(key, a1, a2);
}

// Ends a statement: echoes it after a diagnostic and counts it.
void end_statement(const char* name, ilValue args) {
  if (current.reported) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", current.statement);
    std::string call = std::string(name) + ilPrintToString(args);
    emit_message("vcStatementEcho", number, call.c_str());
  }
  current.reported = false;
  ++current.statement;
}

bool inside_block(const char* fn) {
  if (current.in_block && current.program) return true;
  emit_message("vcOutsideBlock", fn, "'drcExtractRules' or 'abgenRules'");
  return false;
}

// A layer argument: a variable holding a layer object, a technology layer's
// name, or a nested rule function's call.
bool layer_argument(ilValue form, const char* fn, std::vector<int>& out) {
  ilValue value = ilNil;
  if (ilIsSymbol(form)) {
    ilValue v = ilGetValue(form);
    if (ilUserObjectId(v) == layer_type && v != ilNil && layer_index(v) != kErrorLayer &&
        size_t(layer_index(v)) < current.program->layers.size()) {
      out.push_back(layer_index(v));
      return true;
    }
    const char* name = ilGetPName(form);
    if (current.host && current.host->has_layer(name)) {
      out.push_back(current.program->layer_named(name, true));
      return true;
    }
    diagnostic(3, "vcUndefinedLayer", ilPrintToString(form).c_str());
    return false;
  }
  if (ilIsListWord(form) && !ilErrSet([&] { return ilEval(form); }, true, &value)) value = ilNil;
  else if (ilIsListWord(form)) value = ilCar(value);
  if (ilUserObjectId(value) == layer_type && value != ilNil && layer_index(value) != kErrorLayer &&
      size_t(layer_index(value)) < current.program->layers.size()) {
    out.push_back(layer_index(value));
    return true;
  }
  diagnostic(3, "vcIllegalInputLayer", ilPrintToString(form).c_str(), fn);
  return false;
}

int new_derived_layer(const char* fn) {
  std::string name = std::string(fn) + "#" + std::to_string(current.program->layers.size());
  int index = current.program->layer_named(name, false);
  current.program->layers[size_t(index)].generated = true;
  return index;
}

// Assigning a layer object to a variable names the layer after it; the
// error layer of the check just made asks for the check's result as a
// layer instead of markers.
ilValue assign_layer(ilValue obj, ilValue symbol) {
  if (!current.in_block || !current.program) {
    emit_message("vcSetqOutside");
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  int index = layer_index(obj);
  const char* name = ilGetPName(symbol);
  if (index == kErrorLayer) {
    if (p.tasks.empty() || p.tasks.back().output >= 0 ||
        (p.tasks.back().kind != verify::task_kind::check && p.tasks.back().kind != verify::task_kind::antenna))
      return ilNil;
    verify::task& t = p.tasks.back();
    t.output = p.layer_named(name, false);
    t.label = std::string(name) + " = " + t.label;
    return make_layer_object(t.output);
  }
  if (size_t(index) < p.layers.size() && p.layers[size_t(index)].generated) {
    p.layers[size_t(index)].name = name;
    p.layers[size_t(index)].generated = false;
  }
  return obj;
}

// Every symbol of a rule block's body, each once.
void body_symbols(ilValue form, std::vector<ilValue>& out) {
  if (ilIsSymbol(form)) {
    if (form != ilSymT() && std::find(out.begin(), out.end(), form) == out.end()) out.push_back(form);
    return;
  }
  for (; ilIsListWord(form); form = ilCdr(form)) body_symbols(ilCar(form), out);
}

// A value within 0.0001 of a whole number is that number.
double snapped(double v) {
  double w = std::floor(v + 0.5);
  return std::fabs(v - w) <= 0.0001 ? w : v;
}

ilValue rule_drc(ilValue args) {
  if (!inside_block("drc()")) return ilNil;
  if (args == ilNil) {
    diagnostic(3, "vcRequireInputs", "drc()");
    end_statement("drc", args);
    return ilNil;
  }
  verify::task t;
  t.statement = current.statement;
  layer_argument(ilCar(args), "drc()", t.first);
  ilValue rest = ilCdr(args);
  ilValue relation = ilCar(rest);
  if (!is_relation(relation)) {
    layer_argument(relation, "drc()", t.second);
    rest = ilCdr(rest);
    relation = ilCar(rest);
  }
  rest = ilCdr(rest);
  std::string word;
  verify::range r;
  if (!parse_range(relation, r, word)) {
    current.reported = true;
    if (current.program) current.program->severity = 3;
    word = "???";
  }
  static const char* const legal[] = {"area", "enc", "notch", "ovlp", "sep", "width"};
  bool is_legal = false;
  for (const char* l : legal) is_legal = is_legal || word == l;
  if (!is_legal) diagnostic(3, "vcNotDrcFunction", word.c_str());
  double scale = current.host ? current.host->scale() : 1;
  double unit = word == "area" ? scale * scale : scale;
  r.lower = snapped(r.lower * unit), r.upper = snapped(r.upper * unit);
  if (is_legal && word != "area" && !r.has_upper) diagnostic(3, "vcUpperLimitRequired", word.c_str());
  for (; rest != ilNil; rest = ilCdr(rest)) {
    ilValue m = ilCar(rest);
    if (ilIsString(m)) {
      if (!t.label.empty()) diagnostic(2, "vcLabelGiven");
      else t.label = ilGetString(m);
    } else if (ilIsSymbol(m)) {
      diagnostic(3, "vcIllegalModifier", ilGetPName(m));
    } else {
      diagnostic(3, "vcUnknownModifier", "drc()");
    }
  }
  if (word == "enc" || word == "ovlp") {
    if (t.second.empty()) diagnostic(3, "vcTwoLayersForEnc");
    else if (t.first == t.second) diagnostic(3, "vcSameLayerEnc");
  }
  if ((word == "sep" || word == "notch") && t.first == t.second) t.second.clear();
  t.function = word;
  t.limit = r;
  t.kind = verify::task_kind::check;
  static const std::pair<const char*, verify::check_kind> kinds[] = {
      {"sep", verify::check_kind::sep},     {"width", verify::check_kind::width}, {"enc", verify::check_kind::enc},
      {"notch", verify::check_kind::notch}, {"ovlp", verify::check_kind::ovlp},   {"area", verify::check_kind::area}};
  for (const auto& [name, kind] : kinds)
    if (word == name) t.check = kind;
  if (t.label.empty()) t.label = "drc" + ilPrintToString(args);
  end_statement("drc", args);
  current.program->tasks.push_back(t);
  return make_layer_object(kErrorLayer);
}

// geomAnd, geomAndNot, geomOr, geomXor: two layers (geomOr: one or more).
ilValue combine_rule(ilValue args, const char* fn, verify::combine_op op) {
  if (!inside_block(fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::combine;
  t.statement = current.statement;
  t.op = op;
  if (args == ilNil) {
    diagnostic(3, "vcRequireInputs", fn);
    return ilNil;
  }
  layer_argument(ilCar(args), fn, t.first);
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) layer_argument(ilCar(rest), fn, t.second);
  if (op != verify::combine_op::or_ && t.second.size() != 1) diagnostic(3, "vcRequireInputs", fn);
  t.output = new_derived_layer(fn);
  // What is made of a connected layer is connected too.
  if (!t.first.empty()) current.program->layers[size_t(t.output)].connected = current.program->layers[size_t(t.first[0])].connected;
  current.program->tasks.push_back(t);
  return make_layer_object(t.output);
}
ilValue rule_and(ilValue args) { return combine_rule(args, "geomAnd()", verify::combine_op::and_); }
ilValue rule_and_not(ilValue args) { return combine_rule(args, "geomAndNot()", verify::combine_op::and_not); }
ilValue rule_or(ilValue args) { return combine_rule(args, "geomOr()", verify::combine_op::or_); }
ilValue rule_xor(ilValue args) { return combine_rule(args, "geomXor()", verify::combine_op::xor_); }

// geomSize(layer amount): grows, or shrinks when the amount is negative.
ilValue rule_size(ilValue args) {
  const char* fn = "geomSize()";
  if (!inside_block(fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::size;
  t.statement = current.statement;
  if (args == ilNil || ilCdr(args) == ilNil) {
    diagnostic(3, "vcRequireInputs", fn);
    return ilNil;
  }
  layer_argument(ilCar(args), fn, t.first);
  ilValue amount = ilNil;
  if (!ilErrSet([&] { return ilEval(ilCar(ilCdr(args))); }, true, &amount) || !ilIsNumber(ilCar(amount))) {
    diagnostic(3, "vcRequiresNumber", fn);
    return ilNil;
  }
  double scale = current.host ? current.host->scale() : 1;
  t.amount = int32_t(std::lround(ilGetNumber(ilCar(amount)) * scale));
  if (t.amount == 0) diagnostic(3, "vcSizeOfZero");
  t.output = new_derived_layer(fn);
  if (!t.first.empty()) current.program->layers[size_t(t.output)].connected = current.program->layers[size_t(t.first[0])].connected;
  current.program->tasks.push_back(t);
  return make_layer_object(t.output);
}

bool head_is(ilValue form, const char* name) {
  return ilIsListWord(form) && ilIsSymbol(ilCar(form)) && !std::strcmp(ilGetPName(ilCar(form)), name);
}

// geomConnect(via(cut layer ...) direct(layer ...) ...): the connectivity
// of derived layers, once per program.
ilValue rule_connect(ilValue args) {
  const char* fn = "geomConnect()";
  if (!inside_block(fn)) return ilNil;
  if (args == ilNil) {
    diagnostic(3, "vcRequireInputs", fn);
    end_statement("geomConnect", args);
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  if (p.has_connectivity) {
    diagnostic(3, "vcConnectTwice");
    end_statement("geomConnect", args);
    return ilNil;
  }
  p.has_connectivity = true;
  auto derived = [&](int index) {
    if (p.layers[size_t(index)].technology) diagnostic(3, "vcNotDerived", p.layers[size_t(index)].name.c_str());
  };
  bool any = false;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest)) {
    ilValue st = ilCar(rest);
    bool via = head_is(st, "via"), direct = head_is(st, "direct");
    if (!via && !direct) {
      diagnostic(3, "vcConnectUnknownInput", ilPrintToString(st).c_str());
      continue;
    }
    verify::via_statement v;
    ilValue layers = ilCdr(st);
    if (via) {
      std::vector<int> cut;
      if (layers != ilNil && layer_argument(ilCar(layers), fn, cut)) {
        v.cut = cut[0];
        derived(v.cut);
        p.layers[size_t(v.cut)].connected = true;
      }
      layers = layers == ilNil ? ilNil : ilCdr(layers);
    }
    for (; layers != ilNil; layers = ilCdr(layers))
      if (layer_argument(ilCar(layers), fn, v.layers)) derived(v.layers.back());
    if (v.layers.empty()) diagnostic(3, "vcRequireInputLayer", fn);
    any = true;
    // Layers joined without a cut stay unconnected: only via statements
    // build nets here.
    if (!via) continue;
    for (int l : v.layers) p.layers[size_t(l)].connected = true;
    if (v.cut >= 0) p.vias.push_back(v);
  }
  if (!any) diagnostic(3, "vcConnectNeedsStatement");
  end_statement("geomConnect", args);
  return ilSymT();
}

// The layers of gate(...) or antenna(...), with an optional mode first.
void antenna_layers(ilValue forms, verify::area_mode& mode, std::vector<int>& out) {
  if (ilIsListWord(ilCar(forms))) forms = ilCar(forms);
  out.clear();
  ilValue first = ilCar(forms);
  if (ilIsSymbol(first)) {
    const char* n = ilGetPName(first);
    if (!std::strcmp(n, "sum")) mode = verify::area_mode::sum, forms = ilCdr(forms);
    else if (!std::strcmp(n, "min")) mode = verify::area_mode::min, forms = ilCdr(forms);
    else if (!std::strcmp(n, "max")) mode = verify::area_mode::max, forms = ilCdr(forms);
  } else if (forms != ilNil) {
    diagnostic(3, "vcAntennaUnknownInput", ilPrintToString(first).c_str());
    return;
  }
  for (; forms != ilNil; forms = ilCdr(forms)) layer_argument(ilCar(forms), "drcAntenna()", out);
  if (out.empty()) diagnostic(3, "vcRequireInputLayer", "drcAntenna()");
  for (int l : out)
    if (!current.program->layers[size_t(l)].connected)
      diagnostic(3, "vcMustBeConnected", current.program->layers[size_t(l)].name.c_str());
}

bool is_limit_form(ilValue form) {
  auto keep_or_ignore = [](ilValue v) {
    return ilIsSymbol(v) && (!std::strcmp(ilGetPName(v), "keep") || !std::strcmp(ilGetPName(v), "ignore"));
  };
  ilValue second = ilCar(ilCdr(form));
  return keep_or_ignore(second) || (ilIsListWord(second) && keep_or_ignore(ilCar(ilCdr(ilCdr(second)))));
}

// drcAntenna(reference gate(...) antenna(...) factor(layer value ...) limit message)
ilValue rule_antenna(ilValue args) {
  const char* fn = "drcAntenna()";
  if (!current.in_block || !current.program) {
    emit_message("vcOutsideBlock", fn, "'drcExtractRules'");
    return ilNil;
  }
  if (args == ilNil) {
    diagnostic(3, "vcRequireInputs", fn);
    end_statement("drcAntenna", args);
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::antenna;
  t.statement = current.statement;
  if (layer_argument(ilCar(args), fn, t.first) && !p.layers[size_t(t.first[0])].connected)
    diagnostic(3, "vcNotConnectedLayer", p.layers[size_t(t.first[0])].name.c_str());
  std::vector<int> antennas;
  std::map<int, double> factors;
  std::string message;
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsSymbol(form)) {
      ilValue v = ilNil;
      if (!ilErrSet([&] { return ilEval(form); }, true, &v)) {
        diagnostic(3, "vcAntennaUnknownInput", ilPrintToString(form).c_str());
        continue;
      }
      form = ilCar(v);
    }
    if (ilIsString(form)) {
      if (message.empty()) message = ilGetString(form);
      else diagnostic(2, "vcMessageExists", ilGetString(form));
    } else if (ilIsListWord(form) && is_limit_form(form)) {
      std::string word;
      if (parse_range(form, t.limit, word)) t.has_limit = true, t.keep = word == "keep";
      else diagnostic(3, "vcRangeKeyword");
    } else if (head_is(form, "gate")) {
      antenna_layers(ilCdr(form), t.gate_mode, t.second);
    } else if (head_is(form, "antenna")) {
      antenna_layers(ilCdr(form), t.antenna_mode, antennas);
    } else if (head_is(form, "factor")) {
      for (ilValue f = ilCdr(form); f != ilNil; f = ilCdr(ilCdr(f))) {
        std::vector<int> l;
        if (!layer_argument(ilCar(f), fn, l)) continue;
        if (ilCdr(f) == ilNil) {
          diagnostic(3, "vcFactorMissing", ilPrintToString(f).c_str());
          break;
        }
        ilValue value = ilNil;
        if (!ilErrSet([&] { return ilEval(ilCar(ilCdr(f))); }, true, &value) || !ilIsNumber(ilCar(value))) {
          diagnostic(3, "vcRequiresNumber", "drcAntenna() for factor arguments");
          continue;
        }
        factors[l[0]] = ilGetNumber(ilCar(value));
      }
    } else if (ilIsListWord(form) && ilIsSymbol(ilCar(form))) {
      diagnostic(3, "vcAntennaKeyword", ilGetPName(ilCar(form)));
    } else {
      diagnostic(3, "vcAntennaUnknownInput", ilPrintToString(form).c_str());
    }
  }
  if (t.second.empty()) diagnostic(3, "vcMissingGates");
  if (antennas.empty()) diagnostic(3, "vcMissingAntennas");
  for (int a : antennas) t.antennas.push_back({a, factors.count(a) ? factors[a] : 1.0});
  t.label = message.empty() ? "drcAntenna" + ilPrintToString(args) : message;
  end_statement("drcAntenna", args);
  p.tasks.push_back(t);
  return make_layer_object(kErrorLayer);
}

ilValue compile_block(ilValue body);

// A rule block evaluated outside a compilation (a rules file loaded by the
// user, or typed at the top level) checks the loaded design at once: its
// markers replace those of the run before.
ilValue run_block_on_design(ilValue body) {
  if (!is_ic_mode()) {
    emit_message("vcNeedsIcDesign");
    return ilNil;
  }
  verify::design_host host;
  verify::rule_program program;
  current = {};
  current.program = &program;
  current.host = &host;
  const char* file = iliCurrentLoadName();
  current.path = file ? file : "";
  compile_block(body);
  current = {};
  const int found = verify::run_on_design(program);
  if (found < 0) return ilNil;
  emit_message("vcMarkersOnDesign", std::to_string(found).c_str());
  return ilMakeInt(found);
}

ilValue rule_block(ilValue body) {
  if (!current.program && !current.in_block) return run_block_on_design(body);
  return compile_block(body);
}

ilValue compile_block(ilValue body) {
  emit_message("vcParsingRules", current.path.c_str());
  if (current.in_block) {
    // The outer block fails too: its rules are not whole.
    current.in_block = false;
    if (current.program) current.program->severity = 3;
    emit_message("vcNestedRules");
    return ilNil;
  }
  if (!current.program) return ilNil;
  *current.program = {};
  current.statement = 1;
  current.reported = false;
  current.in_block = true;
  // The block's variables are its own: what they held comes back after it,
  // so that no layer of this program outlives it in a variable.
  std::vector<ilValue> symbols;
  body_symbols(body, symbols);
  std::vector<std::pair<ilValue, ilValue>> held;
  for (ilValue s : symbols) {
    ilValue v = ilGetValue(s);
    if (ilIsCellWord(v) || ilIsListWord(v)) ilProtectValue(v);
    held.push_back({s, v});
    if (v == ilNil) ilSetValue(s, ilSymUnbound());
  }
  for (ilValue rest = body; rest != ilNil && current.in_block; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest), value = ilNil;
    if (!ilErrSet([&] { return ilEval(form); }, true, &value)) current.program->severity = 3;
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    ilSetValue(it->first, it->second);
    if (ilIsCellWord(it->second) || ilIsListWord(it->second)) ilUnprotectValue(it->second);
  }
  current.in_block = false;
  return current.program->severity > 2 ? ilNil : ilSymT();
}

}  // namespace

void register_rule_functions() {
  if (layer_type) return;
  ilMethodTable* m = ilMakeMethodTable(0);
  m->slot[IL_M_PRINTNAME] = reinterpret_cast<ilMethod>(layer_print_name);
  m->slot[IL_M_EQUAL] = reinterpret_cast<ilMethod>(layer_equal);
  m->slot[IL_M_ASSIGN] = reinterpret_cast<ilMethod>(assign_layer);
  layer_type = ilRegisterType("layer", int(8 + sizeof(int)), m);
  const std::pair<const char*, ilLambdaFn> rows[] = {
      {"drcExtractRules", rule_block}, {"drc", rule_drc},       {"geomAnd", rule_and}, {"geomAndNot", rule_and_not},
      {"geomOr", rule_or},             {"geomXor", rule_xor},   {"geomSize", rule_size},
      {"geomConnect", rule_connect},   {"drcAntenna", rule_antenna},
  };
  for (const auto& [name, fn] : rows) ilAddNLambdaBuiltin(name, reinterpret_cast<void*>(fn), 0, ilUnlimited, "g");
}

const verify::rule_program* compile_rules_file(const std::string& path, const verify::rule_host& host) {
  register_rule_functions();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    emit_message("vcStatRulesFailed", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  cache_entry& entry = cache[{path, host.scale()}];
  if (entry.program && entry.modified.tv_sec == st.st_mtim.tv_sec && entry.modified.tv_nsec == st.st_mtim.tv_nsec)
    return entry.program.get();
  entry.program = std::make_unique<verify::rule_program>();
  entry.modified = st.st_mtim;
  current = {};
  current.program = entry.program.get();
  current.host = &host;
  current.path = path;
  ++loads;
  // The path goes to the loader as a string value, never spliced into text
  // that the interpreter reads.
  ilValue result = ilNil;
  bool ok = ilErrSet([&] { return ilCallBuiltinList(ilIntern("load"), ilCons(ilMakeString(path.c_str()), ilNil)); },
                     true, &result);
  current = {};
  if (!ok || entry.program->severity > 2) {
    emit_message("vcRulesFileErrors", path.c_str());
    cache.erase({path, host.scale()});
    return nullptr;
  }
  return entry.program.get();
}

int rules_file_loads() { return loads; }
void forget_compiled_rules() { cache.clear(); }

}  // namespace verify_rules
