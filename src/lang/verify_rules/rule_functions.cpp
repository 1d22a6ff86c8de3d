// The rule functions build the rule program while a rules file loads: each
// call checks its arguments, reports what is wrong in the rules' own
// diagnostic lines, appends a task and hands back a layer object that stands
// for the task's output.  Nothing is measured until the program runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/native_call.h"
#include "lang/core/toplevel.h"
#include "lang/lib/protect.h"
#include "lang/verify_rules/rule_ranges.h"
#include "lang/verify_rules/rules_compiler.h"
#include "runtime/kw.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "verify/design_host.h"
#include "verify/pin_tags.h"
#include "verify/rule_diagnostics.h"
#include "verify/halo.h"
#include "verify/rule_optimise.h"
#include "verify/rule_release.h"
#include "verify/rule_reorganise.h"
#include "verify/rule_switches.h"
#include "verify/task_printer.h"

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
  bool abstract = false;  // the block is abgenRules
  // The symbols assigned a layer while the innermost xprog runs.
  std::vector<ilValue>* assigned = nullptr;
};
compilation current;

struct cache_entry {
  struct timespec modified {};
  unsigned switches = 0;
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

void clear_layer_object(ilValue obj) { layer_index(obj) = kErrorLayer; }

ilValue make_layer_object(int index) {
  ilValue obj = ilMakeUserObject(layer_type);
  layer_index(obj) = index;
  return obj;
}

using verify::vcMessageKey;

// The call as the rules wrote it: the name and the printed argument list.
// Each argument is printed on its own: a list of arguments headed by a
// function's name (measureParameter(length ...)) is no call of it.
std::string call_text(const char* name, ilValue args) {
  std::string text = std::string(name) + "(";
  for (ilValue rest = args; ilIsListWord(rest) && rest != ilNil; rest = ilCdr(rest))
    text += (rest == args ? "" : " ") + ilPrintToString(ilCar(rest));
  return text + ")";
}

// Ends a statement: echoes it after a diagnostic and counts it.
void end_statement(const char* name, ilValue args) { verify::vcEndStatement(call_text(name, args).c_str()); }

// A rule function's call nests one deeper, unless a diagnostic was printed
// for the statement already.
void enter_call() {
  if (verify::vcCallDepth >= 0) ++verify::vcCallDepth;
}
void leave_call() {
  if (verify::vcCallDepth > 0) --verify::vcCallDepth;
}

// A task's text is its statement as written, cut to 87 characters.
std::string task_text(const std::string& full) { return full.size() <= 87 ? full : full.substr(0, 84) + "..."; }

bool inside_block(const char* fn) {
  if (current.in_block && current.program) return true;
  emit_message("vcOutsideBlock", fn, "'drcExtractRules' or 'abgenRules'");
  return false;
}

// A statement of the verification rules only: elsewhere warned of, with
// the block's name quoted as the function's text quotes it.
bool inside_verification_rules(const char* fn, const char* block_word) {
  if (current.in_block && !current.abstract && current.program) return true;
  emit_message("vcOutsideBlock", fn, block_word);
  return false;
}

bool has_inputs(ilValue args, const char* fn) {
  if (args != ilNil) return true;
  vcMessageKey("vcRequireInput", fn);
  return false;
}

// How a rule function with inputs opens its call: inside a block, one call
// deeper, and with at least one input, else said once.
bool open_rule_call(ilValue args, const char* fn) {
  if (!inside_block(fn)) return false;
  enter_call();
  if (args != ilNil) return true;
  vcMessageKey("vcRequireInput", fn);
  return false;
}

// A form evaluated with its errors caught (the rules then cannot run): its
// value, or false.
bool evaluated(ilValue form, ilValue& value) {
  if (!ilErrSet([&] { return ilEval(form); }, true, &value)) {
    verify::vcHighestSeverity = 3;
    value = ilNil;
    return false;
  }
  value = ilCar(value);
  return true;
}

// A layer argument: a variable holding a layer object, a technology layer's
// name, or a nested rule function's call.
bool layer_argument(ilValue form, const char* fn, std::vector<int>& out);

// A layer of the program as an input: a group gives its members.
void take_layer(int index, std::vector<int>& out) {
  const std::vector<int>& members = current.program->layers[size_t(index)].members;
  if (members.empty()) out.push_back(index);
  else out.insert(out.end(), members.begin(), members.end());
}

// A layer object of these rules: its layer taken as an input.
bool take_layer_value(ilValue v, std::vector<int>& out) {
  if (ilUserObjectId(v) != layer_type || v == ilNil || layer_index(v) == kErrorLayer ||
      size_t(layer_index(v)) >= current.program->layers.size())
    return false;
  take_layer(layer_index(v), out);
  return true;
}

bool layer_argument(ilValue form, const char* fn, std::vector<int>& out) {
  ilValue value = ilNil;
  if (ilIsSymbol(form)) {
    if (take_layer_value(ilGetValue(form), out)) return true;
    const char* name = ilGetPName(form);
    if (current.host && current.host->has_layer(name)) {
      out.push_back(current.program->layer_named(name, true));
      return true;
    }
    vcMessageKey("vcUndefinedLayer", ilPrintToString(form).c_str());
    return false;
  }
  // A string names a technology layer.
  if (ilIsString(form) && current.host && current.host->has_layer(ilGetString(form))) {
    out.push_back(current.program->layer_named(ilGetString(form), true));
    return true;
  }
  if (ilIsListWord(form)) evaluated(form, value);
  if (take_layer_value(value, out)) return true;
  vcMessageKey("vcIllegalInputLayer", ilPrintToString(form).c_str(), fn);
  return false;
}

int new_derived_layer(const char* fn) {
  (void)fn;
  std::string name = "T?" + std::to_string(current.program->layers.size());
  int index = current.program->layer_named(name, false);
  current.program->layers[size_t(index)].generated = true;
  return index;
}

// The task joins the program with a new layer for its output, on the nets of
// its first layer when `keeps_nets`; the call it came from ends.
ilValue add_rule_task(verify::task& t, const char* fn, bool keeps_nets) {
  verify::rule_program& p = *current.program;
  t.output = new_derived_layer(fn);
  if (keeps_nets && !t.first.empty()) p.layers[size_t(t.output)].connected = p.layers[size_t(t.first[0])].connected;
  p.tasks.push_back(t);
  leave_call();
  return make_layer_object(t.output);
}

// A drc check that marks edge parts makes an edge layer of them.
bool drc_marks_edges(const verify::task& t) {
  return t.marks == verify::marker_shape::edge || t.marks == verify::marker_shape::edgea ||
         t.marks == verify::marker_shape::edgeb;
}

// vcSetqLT: assigning a layer object to a variable names the layer after
// it and ends the statement; the error layer of the check just made asks
// for the check's result as a layer instead of markers.
ilValue assign_layer(ilValue obj, ilValue symbol) {
  if (!current.in_block || !current.program) {
    emit_message("vcSetqOutside");
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  int index = layer_index(obj);
  // A layer object kept from the rules of another block names nothing here.
  if (index != kErrorLayer && (index < 0 || size_t(index) >= p.layers.size())) return ilNil;
  ilValue result = obj;
  verify::task* check = nullptr;
  if (index == kErrorLayer) {
    if (p.tasks.empty() || p.tasks.back().output >= 0 ||
        (p.tasks.back().kind != verify::task_kind::check && p.tasks.back().kind != verify::task_kind::antenna &&
         p.tasks.back().kind != verify::task_kind::resistance))
      return ilNil;
    check = &p.tasks.back();
    index = check->output = new_derived_layer("");
    if (check->kind == verify::task_kind::check) p.layers[size_t(index)].edge_file = drc_marks_edges(*check);
    if (check->kind == verify::task_kind::resistance) p.layers[size_t(index)].status = 7;
    result = make_layer_object(index);
    --verify::vcStatementCounter;
  }
  const char* name = ilGetPName(symbol);
  if (p.layers[size_t(index)].generated && !p.layers[size_t(index)].members.empty()) {
    // A named group becomes a layer of its own: the union of its members.
    verify::task cat;
    cat.kind = verify::task_kind::combine;
    cat.op = verify::combine_op::or_;
    cat.statement = verify::vcStatementCounter;
    cat.first = std::move(p.layers[size_t(index)].members);
    p.layers[size_t(index)].members.clear();
    cat.output = index;
    cat.text = "geomCat()";
    p.tasks.push_back(cat);
  }
  verify::program_layer& l = p.layers[size_t(index)];
  if (l.generated) {
    l.name = name;
    l.generated = false;
  }
  // The task that makes the layer, if any.
  verify::task* maker = check;
  for (auto it = p.tasks.rbegin(); !maker && it != p.tasks.rend(); ++it)
    if (it->output == index) maker = &*it;
  std::string line = l.name + " = " + (maker && !maker->text.empty() ? maker->text : "???");
  if (maker) {
    maker->text = task_text(line);
    if (check && check->kind != verify::task_kind::resistance && !check->user_label) check->label = line;
    if (verify::vcCallDepth == -1) verify::vcEchoStatement(line.c_str());
  }
  ++verify::vcStatementCounter;
  verify::vcCallDepth = 0;
  if (current.assigned && ilIsSymbol(symbol) &&
      std::find(current.assigned->begin(), current.assigned->end(), symbol) == current.assigned->end())
    current.assigned->push_back(symbol);
  return result;
}

// Every symbol of a rule block's body, each once.
void body_symbols(ilValue form, std::vector<ilValue>& out) {
  if (ilIsSymbol(form)) {
    if (form != ilSymT() && std::find(out.begin(), out.end(), form) == out.end()) out.push_back(form);
    return;
  }
  for (; ilIsListWord(form); form = ilCdr(form)) body_symbols(ilCar(form), out);
}

bool symbol_named(ilValue v, const char* name) { return ilIsSymbol(v) && !std::strcmp(ilGetPName(v), name); }

// A value within 0.0001 of a whole number is that number.
double snapped(double v) {
  double w = std::floor(v + 0.5);
  return std::fabs(v - w) <= 0.0001 ? w : v;
}

}  // namespace

bool vcGetNumber(ilValue form, const char* fn, double& out, const char* extra) {
  ilValue value = ilNil;
  evaluated(form, value);
  if (ilIsNumber(value)) {
    out = ilGetNumber(value);
    return true;
  }
  vcMessageKey("vcRequiresNumber", fn, extra ? extra : "");
  return false;
}

namespace {

// The flag words of a drc check already given.
struct drc_modifiers {
  std::vector<std::string> given;
};

const char* shape_word(verify::marker_shape shape) {
  switch (shape) {
    case verify::marker_shape::fig: return "fig";
    case verify::marker_shape::figa: return "figa";
    case verify::marker_shape::figb: return "figb";
    case verify::marker_shape::edge: return "edge";
    case verify::marker_shape::edgea: return "edgea";
    case verify::marker_shape::edgeb: return "edgeb";
    case verify::marker_shape::strip: break;
  }
  return "";
}

// normalGrow = v or squareGrow = v: the grow amount in internal units;
// the first given that is not 0 sets the grow mode.
void read_drc_grow(ilValue m, double scale, verify::task& t) {
  ilValue target = ilCar(ilCdr(m));
  const std::string name = ilIsSymbol(target) ? ilGetPName(target) : std::string();
  if (name != "normalGrow" && name != "squareGrow") {
    vcMessageKey("vcUnknownGrowInput", name.c_str());
    return;
  }
  double v = 0;
  if (!vcGetNumber(ilCar(ilCdr(ilCdr(m))), name.c_str(), v, nullptr)) return;
  if (v < 0) {
    vcMessageKey("vcGrowNegative", name.c_str());
    return;
  }
  if (v > 0) v = snapped(v * scale);
  const char mode = name == "normalGrow" ? 'm' : 'n';
  if (t.grow_mode == 0 && v != 0) {
    t.grow_mode = mode;
  } else if (t.grow_mode == mode) {
    vcMessageKey("vcDuplicateGrow", name.c_str(), ilPrintToString(m).c_str());
    return;
  }
  (mode == 'm' ? t.normal_grow : t.square_grow) = v;
}

// One modifier of drc: a label, a flag word, a figure or edge mode, a grow
// amount, or a relation of a range modifier.
void read_drc_modifier(ilValue m, const std::string& fn_word, double scale, verify::task& t, drc_modifiers& mods,
                       const char* fn = "drc()") {
  static const std::pair<const char*, verify::marker_shape> shapes[] = {
      {"fig", verify::marker_shape::fig},     {"figa", verify::marker_shape::figa},
      {"figb", verify::marker_shape::figb},   {"edge", verify::marker_shape::edge},
      {"edgea", verify::marker_shape::edgea}, {"edgeb", verify::marker_shape::edgeb}};
  auto set_shape = [&](verify::marker_shape shape) {
    if (t.marks != verify::marker_shape::strip) vcMessageKey("vcDrcModeGiven", shape_word(t.marks));
    else t.marks = shape;
  };
  if (ilIsString(m)) {
    if (t.user_label) vcMessageKey("vcLabelGiven");
    else t.label = ilGetString(m), t.user_label = true;
    return;
  }
  if (ilIsSymbol(m)) {
    const std::string w = ilGetPName(m);
    for (const auto& [name, shape] : shapes)
      if (w == name) return set_shape(shape);
    const std::pair<const char*, bool*> flags[] = {
        {"parallel", &t.parallel},       {"notParallel", &t.not_parallel},    {"opposite", &t.opposite},
        {"sameNet", nullptr},            {"diffNet", nullptr},                {"raw", &t.raw},
        {"trapEdge", &t.trap_edge},      {"with_perp", &t.with_perp},         {"only_perp", &t.only_perp},
        {"outside", &t.outside},         {"inside", &t.inside},               {"shielded", &t.shielded},
        {"globalOverlap", &t.global_overlap}, {"localOverlap", &t.local_overlap}};
    const std::pair<const char*, bool*>* flag = nullptr;
    for (const auto& f : flags)
      if (w == f.first) flag = &f;
    if (!flag) {
      ilValue value = ilNil;
      if (ilErrSet([&] { return ilEval(m); }, false, &value) && ilIsString(ilCar(value))) {
        if (t.user_label) vcMessageKey("vcLabelGiven");
        else t.label = ilGetString(ilCar(value)), t.user_label = true;
      } else {
        vcMessageKey("vcIllegalModifier", w.c_str());
      }
      return;
    }
    if (std::find(mods.given.begin(), mods.given.end(), w) != mods.given.end()) {
      vcMessageKey("vcModifierGiven", w.c_str());
      return;
    }
    auto has = [&](const char* other) {
      return std::find(mods.given.begin(), mods.given.end(), other) != mods.given.end();
    };
    auto conflict = [&](const char* other) {
      if (has(other)) vcMessageKey("vcCannotGiveBoth", w.c_str(), other);
    };
    if (w == "parallel") conflict("notParallel"), conflict("with_perp"), conflict("only_perp");
    if (w == "notParallel") conflict("parallel");
    if (w == "sameNet") conflict("diffNet");
    if (w == "diffNet") conflict("sameNet");
    if (w == "with_perp") conflict("only_perp"), conflict("parallel");
    if (w == "only_perp") conflict("with_perp"), conflict("parallel");
    if (w == "outside" && fn_word != "enc") vcMessageKey("vcModifierWithFunction", "outside", "enc");
    if (w == "inside" && fn_word != "sep") vcMessageKey("vcModifierWithFunction", "inside", "sep");
    if (w == "shielded" && fn_word == "area") vcMessageKey("vcShieldedArea");
    if ((w == "globalOverlap" || w == "localOverlap") && fn_word != "sep" && fn_word != "enc")
      vcMessageKey("vcOverlapModifier", w.c_str());
    mods.given.push_back(w);
    if (flag->second) *flag->second = true;
    // Of sameNet and diffNet given together the first stands.
    if (w == "sameNet" && t.pair_net == verify::pair_nets::any) t.pair_net = verify::pair_nets::same;
    if (w == "diffNet" && t.pair_net == verify::pair_nets::any) t.pair_net = verify::pair_nets::different;
    return;
  }
  if (ilIsListWord(m) && ilLength(m) == 3 && symbol_named(ilCar(m), "setq")) return read_drc_grow(m, scale, t);
  if (ilIsListWord(m)) {
    verify::range r;
    std::string word;
    if (!parse_range(m, r, word)) return;
    // Only a repeat is refused; the first given stands.
    auto first_time = [&](bool given, const char* what) {
      if (given) vcMessageKey("vcModifierGiven", what);
      return !given;
    };
    if (word == "ignore" || word == "keep") {
      // A count: the rules' numbers as they stand.
      if (first_time(!t.count_word.empty(), "ignore' or 'keep")) t.count_word = word, t.count = r;
      return;
    }
    r.lower = snapped(r.lower * scale), r.upper = snapped(r.upper * scale);
    if (word == "app") {
      if (first_time(t.has_app, "app")) t.has_app = true, t.app = r;
      return;
    }
    if (word == "length" || word == "lengtha") {
      if (first_time(!t.length_word.empty(), "length")) t.length_word = word, t.length_a = r;
      return;
    }
    if (word == "lengthb") {
      if (first_time(t.has_length_b, "lengthb")) t.has_length_b = true, t.length_b = r;
      return;
    }
    for (const auto& [name, shape] : shapes) {
      if (word != name || shape == verify::marker_shape::fig || shape == verify::marker_shape::figa ||
          shape == verify::marker_shape::figb)
        continue;
      if (!symbol_named(ilCar(m), "equal") && !symbol_named(ilCar(m), "eq")) {
        vcMessageKey("vcEdgeOperator");
      } else if (t.marks != verify::marker_shape::strip) {
        vcMessageKey("vcModifierGiven", "edge");
      } else {
        t.marks = shape;
        t.edge_value = (r.has_upper ? r.upper : r.lower);
      }
      return;
    }
    vcMessageKey("vcIllegalModifierFound", fn);
    return;
  }
  vcMessageKey("vcUnknownModifier", fn);
}

// The distances a check's grow amounts make: the farthest a pair can be
// measured and the spacing left once both sides have grown.
void derive_drc_distances(verify::task& t, double scale) {
  const double g = t.normal_grow + t.square_grow;
  if (g == 0) t.grow_mode = 0;
  const double upper = t.limit.upper;
  t.max_distance = std::floor(0.5 + 1024 * (upper + 0.8284271247461903 * g)) / 1024;
  if (t.max_distance > 16777215) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", 16777215 / scale);
    vcMessageKey("vcCheckDimension", text);
  }
  t.reduced_distance = snapped(upper - 2 * g);
  if (t.reduced_distance < 0) vcMessageKey("vcGrowExceedsHalf");
}

// The check of a drc or testRoute: its function word ("???" when the
// relation does not read) and its bounds in internal units.
void drc_check_function(ilValue relation, double scale, verify::range& r, std::string& word) {
  if (!parse_range(relation, r, word)) word = "???";
  static const char* const legal[] = {"area", "enc", "notch", "ovlp", "sep", "width"};
  bool is_legal = false;
  for (const char* l : legal) is_legal = is_legal || word == l;
  if (!is_legal) vcMessageKey("vcNotDrcFunction", word.c_str());
  const double unit = word == "area" ? scale * scale : scale;
  r.lower = snapped(r.lower * unit), r.upper = snapped(r.upper * unit);
  if (is_legal && word != "area" && !r.has_upper) vcMessageKey("vcUpperLimitRequired", word.c_str());
}

void set_check_kind(verify::task& t, const std::string& word) {
  t.keyword = char(verify::vcSpacingKeywordCode(word.c_str()));
  t.kind = verify::task_kind::check;
  static const std::pair<const char*, verify::check_kind> kinds[] = {
      {"sep", verify::check_kind::sep},     {"width", verify::check_kind::width}, {"enc", verify::check_kind::enc},
      {"notch", verify::check_kind::notch}, {"ovlp", verify::check_kind::ovlp},   {"area", verify::check_kind::area}};
  for (const auto& [name, kind] : kinds)
    if (word == name) t.check = kind;
}

ilValue rule_drc(ilValue args) {
  if (!inside_block("drc()")) return ilNil;
  // A drc called as a statement of its own ends it; one nested in another
  // rule function's arguments makes a layer of its findings instead.
  const bool top = verify::vcCallDepth == 0;
  if (args == ilNil) {
    vcMessageKey("vcRequireInputs", "drc()");
    if (top) verify::vcEndStatement("drc()");
    return ilNil;
  }
  enter_call();
  verify::task t;
  t.statement = verify::vcStatementCounter;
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
  const double scale = current.host ? current.host->scale() : 1;
  drc_check_function(relation, scale, r, word);
  drc_modifiers mods;
  for (; rest != ilNil; rest = ilCdr(rest)) read_drc_modifier(ilCar(rest), word, scale, t, mods);
  t.limit = r;
  if (word != "area") derive_drc_distances(t, scale);
  if (t.second.empty()) {
    if (t.marks == verify::marker_shape::figb) vcMessageKey("vcIllegalSingleModifier", "figb");
    if (t.marks == verify::marker_shape::edgeb) vcMessageKey("vcIllegalSingleModifier", "edgeb");
    if (t.has_length_b) vcMessageKey("vcIllegalSingleModifier", "lengthb");
  }
  if (t.trap_edge && !drc_marks_edges(t)) vcMessageKey("vcTrapEdgeMode");
  const bool fig_of_first = t.marks == verify::marker_shape::fig || t.marks == verify::marker_shape::figa;
  const bool fig_of_second = t.marks == verify::marker_shape::fig || t.marks == verify::marker_shape::figb;
  const auto& layers = current.program->layers;
  if (fig_of_first && !t.first.empty() && layers[size_t(t.first[0])].edge_file) vcMessageKey("vcDrcFigOfEdgeFirst");
  if (fig_of_second && !t.second.empty() && layers[size_t(t.second[0])].edge_file)
    vcMessageKey("vcDrcFigOfEdgeSecond");
  if (t.pair_net != verify::pair_nets::any) {
    for (const std::vector<int>* list : {&t.first, &t.second})
      for (int l : *list)
        if (!layers[size_t(l)].connected) vcMessageKey("vcMustBeConnected", layers[size_t(l)].name.c_str());
    if (t.second.empty() && word != "sep") vcMessageKey("vcDrcNetModifierSingle");
  }
  if (word == "area" && (t.marks != verify::marker_shape::strip || t.parallel || t.not_parallel || t.with_perp ||
                         t.only_perp || t.opposite))
    vcMessageKey("vcAreaOnlyRaw");
  if (t.raw) {
    bool derived = false;
    for (const std::vector<int>* list : {&t.first, &t.second})
      for (int l : *list) derived = derived || !layers[size_t(l)].technology;
    if (derived) vcMessageKey("vcRawDerived");
  }
  if (word == "enc" || word == "ovlp") {
    if (t.second.empty()) vcMessageKey("vcTwoLayersForEnc");
    else if (t.first == t.second) vcMessageKey("vcSameLayerEnc");
  }
  if ((word == "sep" || word == "notch") && t.first == t.second) t.second.clear();
  set_check_kind(t, word);
  const std::string call = call_text("drc", args);
  t.text = task_text(call);
  if (t.label.empty()) t.label = call;
  if (!top) {
    t.output = new_derived_layer("drc()");
    current.program->layers[size_t(t.output)].edge_file = drc_marks_edges(t);
    leave_call();
  } else {
    verify::vcEndStatement(call.c_str());
  }
  current.program->tasks.push_back(t);
  return make_layer_object(top ? kErrorLayer : t.output);
}

// A calculation written in the rules, compiled to postfix nodes: a list of
// one element is that element; (op a b) and (op a) take a binary or unary
// operator after their operands; a longer list under a binary operator
// folds from the left; layers, numbers and the measured items the caller
// allows are its operands.  `kind` is the caller's task kind: 18 for a
// fringe (items l and s), 69 for a resistance (a and p), 54 for a
// multi-level parasitic (s).
int calc_operator(ilValue head) {
  if (!ilIsSymbol(head)) return 0;
  for (int code = 175; code <= 199; ++code)
    if (!std::strcmp(ilGetPName(head), verify::vcCalcOperatorName(code))) return code;
  return 0;
}

bool calc_layer(ilValue value, std::vector<verify::calc_node>& out) {
  if (ilUserObjectId(value) != layer_type || value == ilNil || layer_index(value) == kErrorLayer ||
      size_t(layer_index(value)) >= current.program->layers.size())
    return false;
  out.push_back({verify::calc_kind::layer, 0, layer_index(value), 0});
  return true;
}

void vcCalcParse(ilValue form, const char* context, int kind, std::vector<verify::calc_node>& out);

void calc_item(ilValue item, const char* context, int kind, std::vector<verify::calc_node>& out) {
  if (ilIsListWord(item) && item != ilNil) return vcCalcParse(item, context, kind, out);
  if (ilIsNumber(item)) {
    out.push_back({verify::calc_kind::constant, 0, -1, ilGetNumber(item)});
    return;
  }
  if (!ilIsSymbol(item) || item == ilNil) {
    vcMessageKey("vcCalcUnknownItem", ilPrintToString(item).c_str(), context);
    return;
  }
  const std::string name = ilGetPName(item);
  if (kind == 18 && (name == "l" || name == "s")) {
    out.push_back({verify::calc_kind::fringe_item, name == "l" ? 172 : 173, -1, 0});
    return;
  }
  if (kind == 69 && (name == "a" || name == "p")) {
    out.push_back({verify::calc_kind::resistance_item, name == "a" ? 206 : 207, -1, 0});
    return;
  }
  if (kind == 54 && name == "s") {
    out.push_back({verify::calc_kind::level_item, 174, -1, 0});
    return;
  }
  ilValue value = ilNil;
  if (ilErrSet([&] { return ilEval(item); }, false, &value)) value = ilCar(value);
  else value = ilNil;
  if (calc_layer(value, out)) return;
  if (ilIsNumber(value)) {
    out.push_back({verify::calc_kind::constant, 0, -1, ilGetNumber(value)});
    return;
  }
  vcMessageKey("vcCalcUnknownItem", name.c_str(), context);
}

void vcCalcParse(ilValue form, const char* context, int kind, std::vector<verify::calc_node>& out) {
  if (!ilIsListWord(form) || form == ilNil) return calc_item(form, context, kind, out);
  const long count = ilLength(form);
  if (count == 1) return calc_item(ilCar(form), context, kind, out);
  ilValue head = ilCar(form);
  if (ilIsSymbol(head) && !std::strncmp(ilGetPName(head), "tcGet", 5)) {
    ilValue value = ilNil;
    if (ilErrSet([&] { return ilEval(form); }, false, &value)) value = ilCar(value);
    else value = ilNil;
    if (value != ilNil) return calc_item(value, context, kind, out);
    vcMessageKey("vcCalcUnknownOperator", ilPrintToString(head).c_str(), context);
    return;
  }
  const int code = calc_operator(head);
  const bool binary = code && verify::vcCalcBinary(code);
  if (count == 3 || count == 2) {
    for (ilValue rest = ilCdr(form); rest != ilNil; rest = ilCdr(rest)) calc_item(ilCar(rest), context, kind, out);
    if (!code || binary != (count == 3)) {
      vcMessageKey("vcCalcUnknownOperator", ilPrintToString(head).c_str(), context);
      return;
    }
    out.push_back({verify::calc_kind::op, code, -1, 0});
    return;
  }
  if (binary) {
    ilValue rest = ilCdr(form);
    calc_item(ilCar(rest), context, kind, out);
    for (rest = ilCdr(rest); rest != ilNil; rest = ilCdr(rest)) {
      calc_item(ilCar(rest), context, kind, out);
      out.push_back({verify::calc_kind::op, code, -1, 0});
    }
    return;
  }
  // A nested measure or calculation gives the layer of its values.
  if (ilIsSymbol(head) && (!std::strncmp(ilGetPName(head), "measureP", 8) || !std::strncmp(ilGetPName(head), "calculateP", 10))) {
    ilValue value = ilNil;
    if (ilErrSet([&] { return ilEval(form); }, false, &value)) value = ilCar(value);
    else value = ilNil;
    if (!calc_layer(value, out)) vcMessageKey("vcCalcUnknownItem", ilPrintToString(form).c_str(), context);
    return;
  }
  vcMessageKey("vcCalcIllegalItem", ilPrintToString(form).c_str(), context);
}

// The layer a measured layer's values were measured on: that of the
// measurement that made it, followed back through the calculations; none
// when no task made it.
int measured_source(int layer_index, size_t* measurement = nullptr) {
  const std::vector<verify::task>& tasks = current.program->tasks;
  for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
    if (it->output != layer_index) continue;
    if (it->kind == verify::task_kind::fringe || it->kind == verify::task_kind::measurement) {
      if (measurement) *measurement = size_t(tasks.rend() - it) - 1;
      return it->first.empty() ? -1 : it->first[0];
    }
    if (it->kind != verify::task_kind::calculation || it->first.empty()) return -1;
    layer_index = it->first[0];
  }
  return -1;
}

// calculateParameter(expr [limit]) and calculateParasitic(expr [limit]):
// new values computed from the values of measured layers, device
// parameters for the first, values between nets or of figures for the
// second; statements of the verification rules.
ilValue calculate_rule(ilValue args, const char* fn, bool parameter) {
  if (!inside_verification_rules(fn, "\"drcExtractRules\"") || !has_inputs(args, fn)) return ilNil;
  enter_call();
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::calculation;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(parameter ? "calculateParameter" : "calculateParasitic", args));
  vcCalcParse(ilCar(args), fn, 55, t.calculation);
  if (ilCdr(args) != ilNil) t.has_limit = parse_range(ilCar(ilCdr(args)), t.limit, t.count_word);
  int taken = 0;
  for (const verify::calc_node& n : t.calculation) {
    if (n.kind != verify::calc_kind::layer) continue;
    if (++taken > 100) {
      if (taken == 101) vcMessageKey("vcCalcTooMany", "100");
      continue;
    }
    t.first.push_back(n.layer);
  }
  int status = parameter ? 9 : 0, source = -2;
  std::vector<int> checked;
  for (int l : t.first) {
    if (std::find(checked.begin(), checked.end(), l) != checked.end()) continue;
    checked.push_back(l);
    const char* name = p.layers[size_t(l)].name.c_str();
    const int has = p.layers[size_t(l)].status;
    if (parameter) {
      if (has >= 10 && has <= 13) vcMessageKey("vcCalcLayerUse", name, "only device type can be used in calculateParameter");
      else if (has != 9) vcMessageKey("vcCalcLayerUse", name, "it must be created by measure or calculate command");
      else if (source == -2) source = measured_source(l);
      else if (measured_source(l) != source)
        vcMessageKey("vcCalcLayerUse", name,
                     "calculateParameter does not support calculation of devices measured from different device "
                     "recognition layers");
      continue;
    }
    if (has == 9) {
      vcMessageKey("vcCalcLayerUse", name, "device type layer should not be used in calculateParasitic");
    } else if (has < 10 || has > 13) {
      vcMessageKey("vcCalcLayerUse", name, "it must be created by measure or calculate command");
    } else if (status == 0) {
      status = has, source = measured_source(l);
    } else if (has != status && (has == 13 || status == 13)) {
      vcMessageKey("vcCalcLayerUse", name, "figure type layer should not be mixed with other types");
    } else if (status == 13 && measured_source(l) != source) {
      vcMessageKey("vcCalcLayerUse", name,
                   "calculateParasitic does not support calculation of parasitic figures measured from different layers");
    }
  }
  if (!parameter && status == 0) {
    vcMessageKey("vcCalcNeedsMeasured");
    status = 3;
  }
  ilValue result = add_rule_task(t, fn, false);
  p.layers[size_t(p.tasks.back().output)].status = status;
  return result;
}
ilValue rule_calculate_parameter(ilValue args) { return calculate_rule(args, "calculateParameter()", true); }
ilValue rule_calculate_parasitic(ilValue args) { return calculate_rule(args, "calculateParasitic()", false); }

// How a measurement over the nets opens its call: a statement of the
// verification rules after their connectivity, with inputs, one call
// deeper; else said once.
bool open_net_measurement(ilValue args, const char* fn) {
  if (!inside_verification_rules(fn, "'drcExtractRules'")) return false;
  if (!current.program->has_connectivity) {
    emit_message("vcBeforeCommand", fn, "geomConnect");
    return false;
  }
  if (!has_inputs(args, fn)) return false;
  enter_call();
  return true;
}

// measureFringe(layer1 [layer2] calculate(expr) [grounded] [printls name]
// [ML symbol] [ignore/keep] relation modifier ...): the fringe between the
// nets of connected layers, a spacing, enclosure or overlap measured and
// its value calculated; a statement of the verification rules after their
// connectivity.
ilValue rule_measure_fringe(ilValue args) {
  const char* fn = "measureFringe()";
  if (!open_net_measurement(args, fn)) return ilNil;
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::fringe;
  t.from = verify::check_statement::measure_fringe;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("measureFringe", args);
  if (verify::vcCallDepth == 1) t.text = task_text(call);
  layer_argument(ilCar(args), fn, t.first);
  ilValue rest = ilCdr(args);
  ilValue second = ilCar(rest);
  if (ilIsSymbol(second) && second != ilNil) {
    layer_argument(second, fn, t.second);
    rest = ilCdr(rest);
  } else if (!ilIsListWord(second) || second == ilNil) {
    vcMessageKey("vcExpectLayer2OrCalculate", fn, ilPrintToString(second).c_str());
    rest = ilCdr(rest);
  }
  // calculate(expr), passed over when it is a list that reads as the
  // start of something else.
  ilValue calc = ilCar(rest);
  if (ilIsListWord(calc) && ilLength(calc) == 2 && symbol_named(ilCar(calc), "calculate")) {
    vcCalcParse(ilCar(ilCdr(calc)), fn, 18, t.calculation);
    rest = ilCdr(rest);
  } else if (ilIsListWord(calc) && (is_relation(calc) || (ilLength(calc) == 2 && symbol_named(ilCar(calc), "parallel")))) {
    vcMessageKey("vcExpectCalculate", fn);
  } else if (ilIsListWord(calc) && ilLength(calc) == 2 && ilIsSymbol(ilCar(calc))) {
    vcMessageKey("vcExpectCalculateHead", fn, ilGetPName(ilCar(calc)));
    rest = ilCdr(rest);
  } else if (ilIsListWord(calc) && ilLength(calc) == 2) {
    vcMessageKey("vcExpectCalculateHead", fn, ilPrintToString(calc).c_str());
    rest = ilCdr(rest);
  } else {
    vcMessageKey("vcExpectCalculateHead", fn, ilPrintToString(calc).c_str());
  }
  const double scale = current.host ? current.host->scale() : 1;
  std::string word;
  bool have_relation = false;
  drc_modifiers mods;
  for (; rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (have_relation) {
      read_drc_modifier(form, word, scale, t, mods);
      continue;
    }
    if (ilIsSymbol(form) && form != ilNil) {
      const std::string option = ilGetPName(form);
      if (option == "grounded") {
        t.grounded = true;
      } else if (option == "printls") {
        ilValue name = ilCdr(rest) != ilNil ? ilCar(ilCdr(rest)) : ilNil;
        if (ilIsString(name)) t.print_file = ilGetString(name), rest = ilCdr(rest);
        else vcMessageKey("vcExpectPrintlsName", fn);
      } else if (option == "ML") {
        ilValue name = ilCdr(rest) != ilNil ? ilCar(ilCdr(rest)) : ilNil;
        if (ilIsSymbol(name) && name != ilNil) {
          rest = ilCdr(rest);
          t.fringe_layer = new_derived_layer(fn);
          p.layers[size_t(t.fringe_layer)].name = ilGetPName(name);
          p.layers[size_t(t.fringe_layer)].generated = false;
          p.layers[size_t(t.fringe_layer)].status = 8;
          ilSetValue(name, make_layer_object(t.fringe_layer));
          if (current.assigned) current.assigned->push_back(name);
        } else {
          vcMessageKey("vcFringeKeyword", fn);
        }
      } else {
        vcMessageKey("vcFringeKeyword", fn);
      }
      continue;
    }
    if (ilIsListWord(form) && is_relation(form)) {
      verify::range r;
      std::string keyword;
      if (!parse_range(form, r, keyword)) continue;
      if (keyword == "keep" || keyword == "ignore") {
        t.count_word = keyword, t.count = r;
        continue;
      }
      if (keyword == "sep" || keyword == "enc" || keyword == "ovlp") {
        drc_check_function(form, scale, t.limit, word);
        have_relation = true;
        continue;
      }
    }
    vcMessageKey("vcFringeSyntax");
  }
  if (have_relation) derive_drc_distances(t, scale);
  if (!word.empty() && word != "sep" && word != "enc" && word != "ovlp") vcMessageKey("vcFringeFunction", word.c_str());
  if (word == "sep" && t.first == t.second) t.second.clear();
  if (t.marks != verify::marker_shape::strip) vcMessageKey("vcFringeModifier", shape_word(t.marks));
  if (t.pair_net == verify::pair_nets::same) vcMessageKey("vcFringeModifier", "sameNet");
  for (const std::vector<int>* list : {&t.first, &t.second})
    for (int l : *list)
      if (!p.layers[size_t(l)].connected) vcMessageKey("vcMustBeConnected", p.layers[size_t(l)].name.c_str());
  set_check_kind(t, word);
  t.kind = verify::task_kind::fringe;
  t.label = call;
  ilValue result = add_rule_task(t, fn, false);
  p.layers[size_t(p.tasks.back().output)].status = 11;
  return result;
}

// multiLevelParasitic(layers(l1 l2 ...) cap(...) ... [relation]
// [grounded]): a capacitance model over up to 16 layers of the verification
// rules, after their connectivity.  A cap is cap(layer1 layer2 [area [len1
// [len2 [len3]]]] option ...), each coefficient a number or nil, its
// options shield(layer coefficient) and fringe(layer mlLayer vertical(expr)
// [lateral(expr)]).
constexpr size_t kMostLevelLayers = 16;

ilValue rule_multi_level_parasitic(ilValue args) {
  const char* fn = "multiLevelParasitic()";
  if (!open_net_measurement(args, fn)) return ilNil;
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::multi_level;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("multiLevelParasitic", args));
  auto said = [](ilValue form) { return ilPrintToString(form); };
  auto say = [&](int level, const std::string& text) { verify::vcMessage(level, text.c_str()); };
  ilValue head = ilCar(args);
  if (!ilIsListWord(head) || head == ilNil || !symbol_named(ilCar(head), "layers")) {
    say(3, "Unknown input '" + said(head) + "' found in " + fn + "; expects 'layers( layer1 layer2 ... )'");
    return ilNil;
  }
  if (ilCdr(head) == ilNil) vcMessageKey("vcRequireInputLayer", fn);
  for (ilValue rest = ilCdr(head); rest != ilNil; rest = ilCdr(rest)) layer_argument(ilCar(rest), fn, t.first);
  const std::string too_many = std::string("Too many layers specified in ") + fn + " command. Maximum is " +
                               std::to_string(kMostLevelLayers);
  if (t.first.size() > kMostLevelLayers) say(3, too_many);
  // A layer's place in the layer list, -1 when it is not there.
  auto place_of = [&](ilValue form, std::vector<int>& layer) {
    layer.clear();
    if (!layer_argument(form, fn, layer) || layer.empty()) return -1;
    const auto at = std::find(t.first.begin(), t.first.end(), layer[0]);
    return at == t.first.end() ? -1 : int(at - t.first.begin());
  };
  int next_ml = int(t.first.size());
  auto read_fringe = [&](ilValue form, verify::level_cap& cap) {
    verify::level_fringe f;
    ilValue rest = ilCdr(form);
    std::vector<int> layer;
    f.layer = place_of(ilCar(rest), layer);
    if (f.layer < 0) say(3, "Illegal layer '" + said(ilCar(rest)) + "' found in fringe argument in " + fn);
    else if (f.layer != cap.layer1 && f.layer != cap.layer2)
      say(3, "Fringe layer '" + p.layers[size_t(layer[0])].name + "' must be previously defined in this cap()");
    rest = ilCdr(rest);
    std::vector<int> ml;
    if (layer_argument(ilCar(rest), fn, ml) && !ml.empty()) {
      f.ml_layer = ml[0];
      if (p.layers[size_t(f.ml_layer)].status != 8)
        say(3, "Fringe layer '" + p.layers[size_t(f.ml_layer)].name +
                   "' in cap() must be generated from ML option of measureFringe command");
      for (const verify::level_fringe& before : cap.fringes)
        if (before.ml_layer == f.ml_layer) f.ml_index = before.ml_index;
      if (f.ml_index < 0) f.ml_index = next_ml++;
    }
    rest = ilCdr(rest);
    if (!ilIsListWord(ilCar(rest)) || ilCar(rest) == ilNil) say(3, std::string("Fringe option in ") + fn + "missing calculate statement");
    for (int taken = 0; taken < 2 && ilIsListWord(ilCar(rest)) && ilCar(rest) != ilNil; ++taken, rest = ilCdr(rest)) {
      ilValue calc = ilCar(rest);
      if (symbol_named(ilCar(calc), "vertical")) vcCalcParse(ilCdr(calc), fn, 54, f.vertical);
      else if (symbol_named(ilCar(calc), "lateral")) vcCalcParse(ilCdr(calc), fn, 54, f.lateral);
      else say(3, "Unknown symbol '" + said(ilCar(calc)) + "' found in " + fn);
    }
    cap.fringes.push_back(std::move(f));
  };
  auto read_cap = [&](ilValue form) {
    if (ilLength(form) < 4) {
      say(3, "Illegal cap list '" + said(form) + "' found in " + fn + "; not enough arguments");
      return;
    }
    verify::level_cap cap;
    ilValue rest = ilCdr(form);
    for (int* end : {&cap.layer1, &cap.layer2}) {
      std::vector<int> layer;
      *end = place_of(ilCar(rest), layer);
      if (!layer.empty()) {
        const verify::program_layer& l = p.layers[size_t(layer[0])];
        if (*end < 0) say(3, "Layer '" + l.name + "' not defined in 'layers()'");
        else if (!l.connected && l.status != 7) say(3, "Layer '" + l.name + "' must be connected for the use in cap()");
      }
      rest = ilCdr(rest);
    }
    static const char* const which[] = {" or 'nil' for the area coefficient", " or 'nil' for the first length coefficient",
                                        " or 'nil' for the second length coefficient",
                                        " or 'nil' for the third length coefficient"};
    double* coefficients[] = {&cap.area, &cap.length1, &cap.length2, &cap.length3};
    bool any = false;
    for (int k = 0; k < 4 && rest != ilNil; ++k, rest = ilCdr(rest)) {
      ilValue item = ilCar(rest);
      if (ilIsListWord(item) && item != ilNil &&
          (symbol_named(ilCar(item), "shield") || symbol_named(ilCar(item), "fringe")))
        break;
      if (item == ilNil) continue;
      if (vcGetNumber(item, fn, *coefficients[k], which[k])) {
        any = true;
        if (k == 1) cap.length2 = cap.length1;
      }
    }
    for (; ilIsListWord(ilCar(rest)) && ilCar(rest) != ilNil; rest = ilCdr(rest)) {
      ilValue option = ilCar(rest);
      if (symbol_named(ilCar(option), "shield")) {
        verify::level_shield shield;
        std::vector<int> layer;
        shield.layer = place_of(ilCar(ilCdr(option)), layer);
        if (shield.layer < 0) say(3, "Illegal layer '" + said(ilCar(ilCdr(option))) + "' found in shield argument in " + fn);
        ilValue more = ilCdr(ilCdr(option));
        if (more == ilNil)
          say(3, "Shield option of '" + said(option) + "' in " + fn + " is missing a length coefficient");
        else if (ilCar(more) != ilNil)
          vcGetNumber(ilCar(more), fn, shield.length, " or 'nil' for the shield length coefficient");
        if (more != ilNil && ilCdr(more) != ilNil)
          say(2, "Unknown input '" + said(ilCar(ilCdr(more))) + "' found in " + fn + "; ignored");
        cap.shields.push_back(shield);
      } else if (symbol_named(ilCar(option), "fringe")) {
        read_fringe(option, cap);
      } else {
        say(2, "Unknown symbol '" + said(ilCar(option)) + "' found in " + fn + "; ignored");
      }
    }
    if (!any) say(3, "Illegal cap list '" + said(form) + "' found in " + fn + "; there are no valid area or length coefficients");
    if (rest != ilNil) vcMessageKey("vcExtraInputIgnored", said(form).c_str(), fn);
    t.caps.push_back(std::move(cap));
  };
  bool have_range = false;
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsListWord(form) && form != ilNil && symbol_named(ilCar(form), "cap")) {
      read_cap(form);
    } else if (ilIsListWord(form) && form != ilNil && is_relation(form)) {
      if (have_range) {
        vcMessageKey("vcExtraInputIgnored", said(form).c_str(), fn);
        continue;
      }
      have_range = true;
      verify::range r;
      std::string keyword;
      if (parse_range(form, r, keyword) && (keyword == "ignore" || keyword == "keep")) t.count_word = keyword, t.count = r;
      else vcMessageKey("vcUnknownInputQuoted", said(form).c_str(), fn);
    } else if (symbol_named(form, "grounded")) {
      t.grounded = true;
    } else {
      vcMessageKey("vcUnknownInputQuoted", said(form).c_str(), fn);
    }
  }
  if (t.first.size() <= kMostLevelLayers && size_t(next_ml) > kMostLevelLayers) say(3, too_many);
  ilValue result = add_rule_task(t, fn, false);
  p.layers[size_t(p.tasks.back().output)].status = 11;
  return result;
}

// The relation word of a pair in geomGetEdge and the measurements, or
// null for a form that names none.
const verify::edge_relation* relation_keyword(ilValue word) {
  static const std::pair<const char*, verify::edge_relation> words[] = {
      {"inside", verify::edge_relation::inside},         {"outside", verify::edge_relation::outside},
      {"over", verify::edge_relation::over},             {"not_over", verify::edge_relation::not_over},
      {"butting", verify::edge_relation::butting},       {"coincident", verify::edge_relation::coincident},
      {"enclosing", verify::edge_relation::enclosing}};
  for (const auto& [text, rel] : words)
    if (symbol_named(word, text)) return &rel;
  return nullptr;
}

// Whether a layer's figures are merged: not those a spacing check marks, nor
// those a sizing of each figure on its own makes.  A technology layer counts
// as merged: the run unites its figures when it reads them.
bool merged_layer(int layer) {
  const std::vector<verify::task>& tasks = current.program->tasks;
  for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
    if (it->output != layer) continue;
    return it->kind != verify::task_kind::check && !(it->kind == verify::task_kind::size && it->raw);
  }
  return true;
}

// The main layer and the relation pairs of a measurement's inputs: a layer,
// or a list (layer relation layer relation layer ...).
void measure_inputs(ilValue form, const char* fn, verify::task& t) {
  verify::rule_program& p = *current.program;
  auto refuse_edges = [&](int layer) {
    if (!p.layers[size_t(layer)].edge_file) return false;
    vcMessageKey("vcMeasureEdgeFile", p.layers[size_t(layer)].name.c_str(), fn);
    return true;
  };
  if (ilIsSymbol(form) && form != ilNil) {
    if (layer_argument(form, fn, t.first)) refuse_edges(t.first[0]);
    return;
  }
  if (!ilIsListWord(form) || form == ilNil) {
    vcMessageKey("vcExpectsInputList", fn, ilPrintToString(form).c_str());
    return;
  }
  if (layer_argument(ilCar(form), fn, t.first)) refuse_edges(t.first[0]);
  ilValue rest = ilCdr(form);
  for (long pairs = ilLength(rest) / 2; pairs > 0; --pairs, rest = ilCdr(ilCdr(rest))) {
    const verify::edge_relation* rel = relation_keyword(ilCar(rest));
    if (!rel) {
      vcMessageKey("vcUnknownFunctionKeyword", ilPrintToString(ilCar(rest)).c_str(), fn);
      continue;
    }
    std::vector<int> layers;
    if (!layer_argument(ilCar(ilCdr(rest)), fn, layers) || refuse_edges(layers[0])) continue;
    const int layer = layers[0];
    bool twice = !t.first.empty() && t.first[0] == layer;
    for (const auto& pair : t.measure_pairs) twice = twice || pair.second == layer;
    if (twice) {
      vcMessageKey("vcMeasureLayerTwice", p.layers[size_t(layer)].name.c_str(), fn);
      continue;
    }
    t.measure_pairs.push_back({*rel, layer});
  }
  if (rest != ilNil) vcMessageKey("vcRequireLayerFor", ilPrintToString(ilCar(rest)).c_str(), fn);
}

// What the measurement's application asks of its layers and options; the
// nets' layers are found among the pairs.
void vcMeasureValidate(verify::task& t) {
  const verify::rule_program& p = *current.program;
  if (t.polarized && (t.application < 10 || t.application > 12)) vcMessageKey("vcPolarizedApplication");
  if (t.polarized && t.grounded) vcMessageKey("vcPolarizedGrounded");
  if (t.function == 84 || t.function == 155)
    for (const auto& [rel, layer] : t.measure_pairs)
      if (rel == verify::edge_relation::inside || rel == verify::edge_relation::outside ||
          rel == verify::edge_relation::butting || rel == verify::edge_relation::coincident) {
        std::string word = verify::edge_relation_word(rel);
        word.pop_back();
        vcMessageKey("vcMeasureRelation", word.c_str());
      }
  if (t.function == 171 &&
      (t.measure_pairs.size() != 1 || t.measure_pairs[0].first != verify::edge_relation::enclosing))
    vcMessageKey("vcFigCountOperators");
  if (t.first.empty()) return;
  const verify::program_layer& main = p.layers[size_t(t.first[0])];
  if (t.application == 9 && main.status != 6) vcMessageKey("vcDeviceLayerRequired", main.name.c_str());
  if (t.application < 10 || t.application > 12) return;
  if (!main.connected) vcMessageKey("vcMustBeConnected", main.name.c_str());
  // The second and third nets: the pairs whose layer touches the main
  // figure, in order.
  int* nodes[] = {&t.node2, &t.node3};
  size_t wanted = t.application == 12 ? 2 : t.application == 11 ? 1 : 0, found = 0;
  for (size_t i = 0; i < t.measure_pairs.size() && found < wanted; ++i) {
    const auto& [rel, layer] = t.measure_pairs[i];
    if (rel == verify::edge_relation::not_over || rel == verify::edge_relation::outside) continue;
    *nodes[found++] = int(i);
    if (!p.layers[size_t(layer)].connected) vcMessageKey("vcMustBeConnected", p.layers[size_t(layer)].name.c_str());
  }
}

// measureParameter(function inputs [range] [multiplier]) and
// measureParasitic(function inputs [range] [multiplier] [application]
// [polarized] [grounded]): a quantity of the main layer's figures, device
// parameters or parasitics between nets, which an extraction measures.
// Statements of the verification rules.
ilValue measure_rule(ilValue args, const char* fn, bool parameter) {
  if (!inside_verification_rules(fn, "'drcExtractRules'") || !has_inputs(args, fn)) return ilNil;
  enter_call();
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::measurement;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(parameter ? "measureParameter" : "measureParasitic", args));
  ilValue word = ilCar(args);
  if (!ilIsSymbol(word) || word == ilNil) {
    vcMessageKey("vcIllegalMeasureOperator", ilPrintToString(word).c_str(), fn);
  } else if (!(t.function = verify::vcMeasureFunctionCode(ilGetPName(word)))) {
    vcMessageKey("vcUnknownMeasureOperator", ilGetPName(word), fn);
    // No layer comes back for an assignment to end the statement.
    end_statement(parameter ? "measureParameter" : "measureParasitic", args);
    return ilNil;
  }
  measure_inputs(ilCar(ilCdr(args)), fn, t);
  if (t.function == 89 && t.measure_pairs.empty()) vcMessageKey("vcLengthNeedsPair", fn);
  bool has_multiplier = false;
  auto repeated = [&](const char* what, ilValue form) {
    vcMessageKey("vcMeasureGiven", what, fn, ilPrintToString(form).c_str());
  };
  auto take_application = [&](int application, ilValue form) {
    if (t.application) return repeated("Application keyword", form);
    if (application == 13 && !t.first.empty() && !merged_layer(t.first[0])) vcMessageKey("vcFigureNeedsMerged", fn);
    t.application = application;
  };
  static const std::pair<const char*, int> applications[] = {
      {"one_net", 10}, {"two_net", 11}, {"three_net", 12}, {"figure", 13}};
  auto application_of = [&](ilValue v) {
    for (const auto& [name, code] : applications)
      if (symbol_named(v, name)) return code;
    return 0;
  };
  for (ilValue rest = ilCdr(ilCdr(args)); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsListWord(form) && is_relation(form)) {
      if (t.has_limit) {
        repeated("Limit", form);
        continue;
      }
      t.has_limit = parse_range(form, t.limit, t.count_word);
      continue;
    }
    if (!parameter && (symbol_named(form, "polarized") || symbol_named(form, "grounded"))) {
      (symbol_named(form, "polarized") ? t.polarized : t.grounded) = true;
      continue;
    }
    if (!parameter && application_of(form)) {
      take_application(application_of(form), form);
      continue;
    }
    ilValue value = ilNil;
    if (evaluated(form, value) && ilIsNumber(value)) {
      if (has_multiplier) repeated("Multiplier coefficient", form);
      else t.multiplier = ilGetNumber(value), has_multiplier = true;
    } else if (!parameter && ilIsSymbol(value) && value != ilNil &&
               (symbol_named(value, "polarized") || symbol_named(value, "grounded"))) {
      (symbol_named(value, "polarized") ? t.polarized : t.grounded) = true;
    } else if (!parameter && ilIsSymbol(value) && value != ilNil && value != ilSymT()) {
      if (t.application) repeated("Application keyword", form);
      else if (!application_of(value)) vcMessageKey("vcUnknownApplication", ilGetPName(value), fn);
      else take_application(application_of(value), form);
    } else {
      vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    }
  }
  if (parameter) {
    t.application = 9;
  } else if (t.function == 171 && t.application != 13) {
    vcMessageKey(t.application ? "vcFigureReplaced" : "vcFigureAssumed", fn);
    t.application = 13;
  } else if (!t.application) {
    vcMessageKey("vcApplicationMissing", fn);
  }
  if (t.application) vcMeasureValidate(t);
  ilValue result = add_rule_task(t, fn, false);
  p.layers[size_t(p.tasks.back().output)].status = t.application;
  return result;
}
ilValue rule_measure_parameter(ilValue args) { return measure_rule(args, "measureParameter()", true); }
ilValue rule_measure_parasitic(ilValue args) { return measure_rule(args, "measureParasitic()", false); }

// A statement without inputs says so and echoes its number and call.
bool missing_inputs(ilValue args, const char* fn, const char* name) {
  if (args != ilNil) return false;
  vcMessageKey("vcRequireInput", fn);
  kwPrint("%6d. %s()\n", verify::vcStatementCounter, name);
  return true;
}

// measureResistance(layer t_model f_rcoeff [f_bendFactor] t_rprop option
// ...): the resistance of a layer's figures between their terminals, which
// the optimiser finds from the connectivity and the devices; a statement
// of the verification rules before their connectivity.  Options: cap(t_cprop
// calculation), save(layer [fracture]), distribute(n), contact(layer area
// length) and a relation with ignore or keep.
ilValue rule_measure_resistance(ilValue args) {
  const char* fn = "measureResistance()";
  if (!inside_verification_rules(fn, "'drcExtractRules'")) return ilNil;
  verify::rule_program& p = *current.program;
  if (missing_inputs(args, fn, "measureResistance")) return ilNil;
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::resistance;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("measureResistance", args);
  t.text = task_text(call);
  verify::resistance_model& r = t.resistance;
  const std::string command = std::string(fn) + " command";
  ilValue rest = args;
  layer_argument(ilCar(rest), fn, t.first);
  rest = ilCdr(rest);
  ilValue value = ilNil;
  evaluated(ilCar(rest), value);
  if (ilIsString(value)) r.model = ilGetString(value);
  else vcMessageKey("vcRequiresString", fn, " for model name");
  rest = ilCdr(rest);
  vcGetNumber(ilCar(rest), fn, r.coefficient, " for resistance coefficient");
  rest = ilCdr(rest);
  evaluated(ilCar(rest), value);
  if (ilIsNumber(value)) {
    r.bend = (1 - ilGetNumber(value)) * 0.5;
    rest = ilCdr(rest);
    evaluated(ilCar(rest), value);
  }
  if (ilIsString(value)) r.rprop = ilGetString(value);
  else vcMessageKey("vcExpectingRprop", fn, ilPrintToString(ilCar(rest)).c_str());
  bool has_save = false;
  for (rest = ilCdr(rest); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (!ilIsListWord(form) || form == ilNil) {
      vcMessageKey("vcUnknownOptionQuoted", ilPrintToString(form).c_str(), command.c_str());
      continue;
    }
    ilValue head = ilCar(form);
    if (is_relation(form)) {
      if (t.has_limit) {
        vcMessageKey("vcExtraOption", ilPrintToString(form).c_str(), command.c_str());
        continue;
      }
      std::string word;
      if (!parse_range(form, t.limit, word)) continue;
      if (word != "ignore" && word != "keep") {
        vcMessageKey("vcUnknownOption", ilPrintToString(form).c_str(), command.c_str());
        continue;
      }
      if (word == "ignore" && t.limit.has_lower && t.limit.has_upper) vcMessageKey("vcIgnoreRange", command.c_str());
      t.count_word = word;
      t.has_limit = true;
    } else if (symbol_named(head, "cap")) {
      if (r.has_cap) {
        vcMessageKey("vcExtraOption", ilPrintToString(form).c_str(), command.c_str());
        continue;
      }
      r.has_cap = true;
      evaluated(ilCar(ilCdr(form)), value);
      if (ilIsString(value)) r.cprop = ilGetString(value);
      else vcMessageKey("vcRequiresString", fn, " for cap property name");
      vcCalcParse(ilCar(ilCdr(ilCdr(form))), fn, 69, t.calculation);
    } else if (symbol_named(head, "save")) {
      if (has_save) {
        vcMessageKey("vcExtraOption", ilPrintToString(form).c_str(), command.c_str());
        continue;
      }
      has_save = true;
      std::vector<int> saved;
      if (layer_argument(ilCar(ilCdr(form)), fn, saved) && !saved.empty()) {
        if (p.layers[size_t(saved[0])].technology) r.save_layer = saved[0];
        else vcMessageKey("vcSaveNeedsGraphics", p.layers[size_t(saved[0])].name.c_str());
      }
      for (ilValue more = ilCdr(ilCdr(form)); more != ilNil; more = ilCdr(more)) {
        ilValue word = ilCar(more);
        if (symbol_named(word, "fracture")) r.fracture = true;
        else if (ilIsSymbol(word) && word != ilNil) vcMessageKey("vcSaveUnknownKeyword", ilGetPName(word));
        else vcMessageKey("vcUnknownInputQuoted", ilPrintToString(word).c_str(), "the save option");
      }
    } else if (symbol_named(head, "distribute")) {
      ilValue count = ilNil;
      evaluated(ilCar(ilCdr(form)), count);
      if (count == ilNil || !ilIsNumber(count)) {
        vcMessageKey("vcDistributeInteger");
        if (count == ilNil) r.distribute = 12;
      } else if (ilIsFixnum(count)) {
        r.distribute = int(ilGetInt(count));
      }
      if (r.distribute < 2) vcMessageKey("vcDistributeInvalid", ilPrintToString(form).c_str(), fn);
    } else if (symbol_named(head, "contact")) {
      verify::resistance_contact contact;
      std::vector<int> layer;
      if (layer_argument(ilCar(ilCdr(form)), fn, layer) && !layer.empty()) contact.layer = layer[0];
      vcGetNumber(ilCar(ilCdr(ilCdr(form))), fn, contact.area, " for contact area coefficient");
      vcGetNumber(ilCar(ilCdr(ilCdr(ilCdr(form)))), fn, contact.length, " for contact length coefficient");
      r.contacts.push_back(contact);
    } else {
      vcMessageKey("vcUnknownOption", ilPrintToString(form).c_str(), command.c_str());
    }
  }
  if (p.has_connectivity) vcMessageKey("vcResistanceBeforeConnect");
  r.new_layer = new_derived_layer(fn);
  p.layers[size_t(r.new_layer)].generated = false;
  p.tasks.push_back(t);
  verify::vcEndStatement(call.c_str());
  return make_layer_object(kErrorLayer);
}

// geomAnd, geomAndNot, geomOr, geomXor: two layers (geomOr: one or more).
ilValue combine_rule(ilValue args, const char* fn, verify::combine_op op) {
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::combine;
  t.statement = verify::vcStatementCounter;
  t.op = op;
  const std::string name(fn, std::strlen(fn) - 2);
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name.c_str(), args));
  const long count = ilLength(args);
  ilValue rest = args;
  if (op == verify::combine_op::or_) {
    // A union of any number of layers: each merges with the others.
    for (; rest != ilNil; rest = ilCdr(rest)) layer_argument(ilCar(rest), fn, t.first);
    // The union of a union just made and a layer the rules have (not an
    // operator's output) is one union of them all: geomOr(geomOr(a b) c).
    verify::rule_program& p = *current.program;
    if (count == 2 && t.first.size() == 2 && p.tasks.size() > 0) {
      const verify::task& last = p.tasks.back();
      const int inner = t.first[0], other = t.first[1];
      if (p.layers[size_t(inner)].generated && !p.layers[size_t(other)].generated &&
          last.kind == verify::task_kind::combine && last.op == verify::combine_op::or_ && last.output == inner) {
        std::vector<int> all = last.first;
        all.insert(all.end(), last.second.begin(), last.second.end());
        all.push_back(other);
        p.tasks.pop_back();
        t.first = std::move(all);
      }
    }
  } else if (count == 1 && op != verify::combine_op::and_not) {
    // One layer only: nothing to combine it with.
    layer_argument(ilCar(rest), fn, t.second);
    rest = ilNil;
  } else {
    layer_argument(ilCar(rest), fn, t.first);
    rest = ilCdr(rest);
    if (rest != ilNil) {
      layer_argument(ilCar(rest), fn, t.second);
      rest = ilCdr(rest);
    } else {
      vcMessageKey("vcRequireInput", fn);
    }
  }
  if (rest != ilNil) {
    vcMessageKey("vcUnexpectedInput", ilPrintToString(rest).c_str(), fn);
  }
  t.output = new_derived_layer(fn);
  // An intersection or difference is part of its first layer, and on its
  // nets when that layer has them; a union or exclusive or is not.
  if ((op == verify::combine_op::and_ || op == verify::combine_op::and_not) && !t.first.empty())
    current.program->layers[size_t(t.output)].connected = current.program->layers[size_t(t.first[0])].connected;
  current.program->tasks.push_back(t);
  leave_call();
  return make_layer_object(t.output);
}
ilValue rule_and(ilValue args) { return combine_rule(args, "geomAnd()", verify::combine_op::and_); }
ilValue rule_and_not(ilValue args) { return combine_rule(args, "geomAndNot()", verify::combine_op::and_not); }
ilValue rule_or(ilValue args) { return combine_rule(args, "geomOr()", verify::combine_op::or_); }
ilValue rule_xor(ilValue args) { return combine_rule(args, "geomXor()", verify::combine_op::xor_); }

// geomNot, geomHoles, geomNoHoles, geomGetHoled, geomGetRectangle,
// geomGetPolygon: one layer; the figures chosen keep their layer's nets, the
// complement, the holes and the filled figures are new shapes and have none.
ilValue shape_rule(ilValue args, const char* fn, verify::task_kind kind, verify::shape_op op) {
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = kind;
  t.statement = verify::vcStatementCounter;
  t.shape = op;
  const std::string name(fn, std::strlen(fn) - 2);
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name.c_str(), args));
  layer_argument(ilCar(args), fn, t.first);
  if (ilCdr(args) != ilNil) vcMessageKey("vcUnexpectedInput", ilPrintToString(ilCdr(args)).c_str(), fn);
  t.output = new_derived_layer(fn);
  const bool selection = kind == verify::task_kind::shape && (op == verify::shape_op::holed || op == verify::shape_op::rectangles ||
                         op == verify::shape_op::polygons);
  if (selection && !t.first.empty())
    current.program->layers[size_t(t.output)].connected = current.program->layers[size_t(t.first[0])].connected;
  current.program->tasks.push_back(t);
  leave_call();
  return make_layer_object(t.output);
}
ilValue rule_not(ilValue args) {
  return shape_rule(args, "geomNot()", verify::task_kind::complement, verify::shape_op::holes);
}
ilValue rule_holes(ilValue args) { return shape_rule(args, "geomHoles()", verify::task_kind::shape, verify::shape_op::holes); }
ilValue rule_no_holes(ilValue args) { return shape_rule(args, "geomNoHoles()", verify::task_kind::shape, verify::shape_op::no_holes); }
ilValue rule_get_holed(ilValue args) { return shape_rule(args, "geomGetHoled()", verify::task_kind::shape, verify::shape_op::holed); }
ilValue rule_get_rectangle(ilValue args) { return shape_rule(args, "geomGetRectangle()", verify::task_kind::shape, verify::shape_op::rectangles); }
ilValue rule_get_polygon(ilValue args) { return shape_rule(args, "geomGetPolygon()", verify::task_kind::shape, verify::shape_op::polygons); }

// The edge operators make an edge layer of the edges they choose, or with
// fig a layer of the figures that hold them; either keeps the first
// layer's nets.  Whole figures cannot be asked of an edge layer.
void refuse_fig_of_edges(const verify::task& t) {
  if (!t.fig || t.first.empty()) return;
  const verify::program_layer& l = current.program->layers[size_t(t.first[0])];
  if (l.edge_file) vcMessageKey("vcEdgeFileFig", l.name.c_str());
}
ilValue add_edge_task(verify::task& t, const char* fn) {
  ilValue made = add_rule_task(t, fn, true);
  current.program->layers[size_t(t.output)].edge_file = !t.fig;
  return made;
}
verify::task edge_task(ilValue args, const char* fn, verify::edge_measure measure) {
  verify::task t;
  t.kind = verify::task_kind::edges;
  t.statement = verify::vcStatementCounter;
  t.measure = measure;
  const std::string name(fn, std::strlen(fn) - 2);
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name.c_str(), args));
  layer_argument(ilCar(args), fn, t.first);
  return t;
}

// geomGetNon45(layer [fig]), geomGetNon90(layer [fig]): the edges at no
// multiple of 45 (90) degrees.
ilValue off_angle_rule(ilValue args, const char* fn, verify::edge_measure measure) {
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t = edge_task(args, fn, measure);
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (!ilIsSymbol(form)) vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    else if (symbol_named(form, "fig")) t.fig = true;
    else vcMessageKey("vcIllegalKeyword", ilGetPName(form), fn);
  }
  refuse_fig_of_edges(t);
  return add_edge_task(t, fn);
}
ilValue rule_get_non45(ilValue args) { return off_angle_rule(args, "geomGetNon45()", verify::edge_measure::non45); }
ilValue rule_get_non90(ilValue args) { return off_angle_rule(args, "geomGetNon90()", verify::edge_measure::non90); }

// The limit of an edge operator, its keyword and bounds as written.
std::string edge_limit(ilValue args, verify::range& limit) {
  std::string word;
  ilValue form = ilCdr(args) == ilNil ? ilNil : ilCar(ilCdr(args));
  if (!parse_range(form, limit, word)) word.clear();
  return word;
}

// geomGetLength(layer limit [contiguous] [fig]): the edges whose length
// lies in the limit; contiguous measures edges joined end to end together.
ilValue rule_get_length(ilValue args) {
  const char* fn = "geomGetLength()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t = edge_task(args, fn, verify::edge_measure::length);
  if (edge_limit(args, t.limit) != "length") {
    ilValue form = ilCdr(args) == ilNil ? ilNil : ilCar(ilCdr(args));
    vcMessageKey("vcIllegalKeyword", ilPrintToString(form).c_str(), fn);
  } else {
    const double scale = current.host ? current.host->scale() : 1;
    t.limit.lower *= scale, t.limit.upper *= scale;
  }
  for (ilValue rest = ilCdr(args) == ilNil ? ilNil : ilCdr(ilCdr(args)); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (!ilIsSymbol(form)) vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    else if (symbol_named(form, "contiguous")) t.contiguous = true;
    else if (symbol_named(form, "fig")) t.fig = true;
    else vcMessageKey("vcIllegalKeyword", ilGetPName(form), fn);
  }
  refuse_fig_of_edges(t);
  return add_edge_task(t, fn);
}

// geomGetAngledEdge(layer limit [fig] [mode1 .. mode4]): the edges whose
// angle lies in the limit (degrees), measured as the mode says.
ilValue rule_get_angled_edge(ilValue args) {
  const char* fn = "geomGetAngledEdge()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t = edge_task(args, fn, verify::edge_measure::angle);
  const std::string word = edge_limit(args, t.limit);
  if (word != "angle") vcMessageKey("vcKeywordNotLegalIn", word.empty() ? "???" : word.c_str(), "geomGetAngledEdge");
  t.mode = 1;
  for (ilValue rest = ilCdr(args) == ilNil ? ilNil : ilCdr(ilCdr(args)); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (!ilIsSymbol(form)) {
      vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
      continue;
    }
    const char* name = ilGetPName(form);
    if (!std::strcmp(name, "fig")) t.fig = true;
    else if (!std::strncmp(name, "mode", 4) && name[4] >= '1' && name[4] <= '4' && !name[5]) t.mode = name[4] - '0';
    else vcMessageKey("vcIllegalKeyword", name, fn);
  }
  if (word == "angle") {
    // Modes 2 and 3 measure signed angles, 1 and 4 folded ones.
    const double least = t.mode == 2 || t.mode == 3 ? -90 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%f", least);
    auto outside = [&](double v) { return v < least || v > 90; };
    if (t.limit.has_lower && outside(t.limit.lower)) vcMessageKey("vcIllegalModeRange", "lower", fn, text);
    if (t.limit.has_upper && outside(t.limit.upper)) vcMessageKey("vcIllegalModeRange", "upper", fn, text);
  }
  refuse_fig_of_edges(t);
  return add_edge_task(t, fn);
}

// geomGetAdjacentEdge(layer1 layer2): the edges of the first layer that
// meet an edge of the second at an end.
ilValue rule_get_adjacent_edge(ilValue args) {
  const char* fn = "geomGetAdjacentEdge()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t = edge_task(args, fn, verify::edge_measure::adjacent);
  if (ilCdr(args) == ilNil) vcMessageKey("vcRequireInput", fn);
  else layer_argument(ilCar(ilCdr(args)), fn, t.second);
  if (ilCdr(args) != ilNil && ilCdr(ilCdr(args)) != ilNil)
    vcMessageKey("vcUnexpectedInput", ilPrintToString(ilCdr(ilCdr(args))).c_str(), fn);
  return add_edge_task(t, fn);
}

// geomGetEdge(layer [relation layer] ...): the stretches of the layer's
// edges that lie as every relation says against its layer (inside,
// outside, over, not_over, butting, coincident, enclosing).  A statement
// of the verification rules only.
ilValue rule_get_edge(ilValue args) {
  const char* fn = "geomGetEdge()";
  if (!inside_verification_rules(fn, "'drcExtractRules'")) return ilNil;
  enter_call();
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    return ilNil;
  }
  verify::task t = edge_task(args, fn, verify::edge_measure::related);
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(ilCdr(rest))) {
    ilValue word = ilCar(rest);
    if (ilCdr(rest) == ilNil) {
      vcMessageKey("vcRequireLayerFor", ilPrintToString(word).c_str(), fn);
      break;
    }
    const verify::edge_relation* found = relation_keyword(word);
    if (!found) {
      vcMessageKey("vcUnknownFunctionKeyword", ilPrintToString(word).c_str(), fn);
      continue;
    }
    std::vector<int> layers;
    if (layer_argument(ilCar(ilCdr(rest)), fn, layers)) t.edge_rules.push_back({*found, layers});
  }
  return add_edge_task(t, fn);
}

// The texts of a rule's forms: each evaluated, and at least one; reading
// stops at the first form that gives no text.  How many were read.
size_t text_list(ilValue forms, const char* fn, std::vector<std::string>& out) {
  if (forms == ilNil) vcMessageKey("vcRequireTextString", fn);
  size_t read = 0;
  for (ilValue rest = forms; rest != ilNil; rest = ilCdr(rest)) {
    ilValue value = ilNil;
    evaluated(ilCar(rest), value);
    if (!ilIsString(value)) {
      vcMessageKey("vcExpectingTextString", fn, ilPrintToString(ilCar(rest)).c_str());
      break;
    }
    out.push_back(ilGetString(value));
    ++read;
  }
  return read;
}

// geomGetNet(layer name ...): the figures of a connected layer on the nets
// of those names; the names are evaluated, and must give texts.
ilValue rule_get_net(ilValue args) {
  const char* fn = "geomGetNet()";
  if (!current.in_block || !current.program) {
    emit_message("vcOutsideBlock", fn, "\"drcExtractRules\" or \"abgenRules\"");
    return ilNil;
  }
  enter_call();
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    return ilNil;
  }
  verify::task t;
  t.kind = verify::task_kind::net_select;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomGetNet", args));
  layer_argument(ilCar(args), fn, t.first);
  verify::rule_program& p = *current.program;
  for (int l : t.first)
    if (!p.layers[size_t(l)].connected) vcMessageKey("vcMustBeConnected", p.layers[size_t(l)].name.c_str());
  text_list(ilCdr(args), fn, t.net_names);
  return add_rule_task(t, fn, true);
}

// A purpose named in the rules, checked against the technology's.
bool purpose_argument(ilValue form, const char* fn) {
  if (!ilIsString(form)) {
    vcMessageKey("vcPurposeRequired", fn);
    return false;
  }
  const std::vector<std::string> known = current.host ? current.host->purposes() : std::vector<std::string>{};
  if (std::find(known.begin(), known.end(), ilGetString(form)) != known.end()) return true;
  vcMessageKey("vcUnknownPurpose", ilGetString(form), fn);
  return false;
}

// geomGetTexted, geomGetUnTexted(layer text-layer text ...): the figures of
// the layer that carry one of the texts on the text layer, or none of
// them; they keep the layer's nets.
ilValue text_select_rule(ilValue args, const char* fn, bool texted) {
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::text_select;
  t.statement = verify::vcStatementCounter;
  t.texted = texted;
  const std::string name(fn, std::strlen(fn) - 2);
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name.c_str(), args));
  layer_argument(ilCar(args), fn, t.first);
  ilValue rest = ilCdr(args);
  if (rest == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else {
    layer_argument(ilCar(rest), fn, t.second);
    rest = ilCdr(rest);
  }
  text_list(rest, fn, t.texts);
  return add_rule_task(t, fn, true);
}
ilValue rule_get_texted(ilValue args) { return text_select_rule(args, "geomGetTexted()", true); }
ilValue rule_get_untexted(ilValue args) { return text_select_rule(args, "geomGetUnTexted()", false); }

// The opening that geomGetPurpose and geomGetMacro share: the task of
// technology layers and purposes (a list names a purpose by each element,
// any other form one purpose; each is evaluated).  The forms after the
// purposes.
ilValue purpose_selection(ilValue args, const char* fn, verify::task& t) {
  t.kind = verify::task_kind::purpose_select;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(std::string(fn, std::strlen(fn) - 2).c_str(), args));
  layer_argument(ilCar(args), fn, t.first);
  const verify::rule_program& p = *current.program;
  for (int l : t.first)
    if (!p.layers[size_t(l)].technology) {
      const std::string which = "; layer " + p.layers[size_t(l)].name + " is not";
      verify::vcMessage(3, fn, " requires graphics database layer", which.c_str());
    }
  ilValue rest = ilCdr(args);
  auto take_purpose = [&](ilValue form) {
    ilValue value = ilNil;
    evaluated(form, value);
    if (purpose_argument(value, fn)) t.purposes.push_back(ilGetString(value));
  };
  if (rest == ilNil || ilCar(rest) == ilNil) {
    vcMessageKey("vcPurposeRequired", fn);
  } else if (ilIsListWord(ilCar(rest))) {
    for (ilValue each = ilCar(rest); each != ilNil; each = ilCdr(each)) take_purpose(ilCar(each));
  } else {
    take_purpose(ilCar(rest));
  }
  return rest == ilNil ? ilNil : ilCdr(rest);
}

// geomGetPurpose(layer purpose|(purpose ...) [top bottom]): the figures of
// technology layers drawn on the purposes, from the top hierarchy level to
// the bottom one; they are new shapes, on no nets.
ilValue rule_get_purpose(ilValue args) {
  const char* fn = "geomGetPurpose()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  ilValue levels = purpose_selection(args, fn, t);
  if (levels != ilNil) {
    // A level is a 16-bit number.
    auto level = [](ilValue v) { return ilIsFixnum(v) && std::fabs(ilGetNumber(v)) <= 32767; };
    const bool two = ilCdr(levels) != ilNil && ilCdr(ilCdr(levels)) == ilNil;
    if (two && level(ilCar(levels)) && level(ilCar(ilCdr(levels)))) {
      t.top_level = int(ilGetNumber(ilCar(levels)));
      t.bottom_level = int(ilGetNumber(ilCar(ilCdr(levels))));
      t.levels_given = true;
      if (t.bottom_level < t.top_level) verify::vcMessage(3, "Hierarchy levels are reversed in ", fn);
    } else {
      verify::vcMessage(3, "Illegal levels found in ", fn);
    }
  }
  return add_rule_task(t, fn, false);
}

// geomGetMacro(layer purpose|(purpose ...) [pinsOnly]): the figures of
// technology layers drawn on the purposes inside the macro cells of the
// hierarchy, of their pins only with pinsOnly; new shapes, on no nets.
ilValue rule_get_macro(ilValue args) {
  const char* fn = "geomGetMacro()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.macro = true;
  ilValue rest = purpose_selection(args, fn, t);
  if (rest != ilNil && ilCdr(rest) != ilNil) {
    verify::vcMessage(3, "Too many args for ", fn);
  } else if (rest != ilNil) {
    ilValue word = ilCar(rest);
    if (!ilIsSymbol(word) || word == ilNil) verify::vcMessage(3, "Symbol expected for arg 3 in ", fn);
    else if (!symbol_named(word, "pinsOnly")) verify::vcMessage(3, "Unrecognized keyword for arg 3 in ", fn);
    else t.pins_only = true;
  }
  return add_rule_task(t, fn, false);
}

// geomGetByLayer(layer|(layer purpose) byLayer [grow]): the figures of a
// technology layer (drawn on the purpose given) that share area with the
// second layer's figures grown by the amount; a statement of the
// verification rules.
// geomErase(layer [purpose]): the shapes of a technology layer on the
// purpose (the drawn one when none is given) taken out of the view the run
// writes; a statement of either rule block.
ilValue rule_erase(ilValue args) {
  const char* fn = "geomErase()";
  if (!current.in_block || !current.program) {
    emit_message("vcOutsideBlock", fn, "\"drcExtractRules\" or \"abgenRules\"");
    return ilNil;
  }
  if (missing_inputs(args, fn, "geomErase")) return ilNil;
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::erase;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("geomErase", args);
  t.text = task_text(call);
  const verify::rule_program& p = *current.program;
  if (layer_argument(ilCar(args), fn, t.first))
    for (int l : t.first)
      if (!p.layers[size_t(l)].technology) {
        const std::string which = "; (" + p.layers[size_t(l)].name + ") is not";
        verify::vcMessage(3, fn, " requires graphics database layer", which.c_str());
      }
  if (ilCdr(args) != ilNil) {
    ilValue value = ilNil;
    evaluated(ilCar(ilCdr(args)), value);
    if (purpose_argument(value, fn)) t.purposes.push_back(ilGetString(value));
  }
  current.program->tasks.push_back(t);
  verify::vcEndStatement(call.c_str());
  return ilSymT();
}

int32_t internal_amount(double amount);

ilValue rule_get_by_layer(ilValue args) {
  const char* fn = "geomGetByLayer()";
  if (!inside_verification_rules(fn, "'drcExtractRules'") || !open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::by_layer;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomGetByLayer", args));
  const verify::rule_program& p = *current.program;
  ilValue first = ilCar(args);
  if (ilIsListWord(first) && ilLength(first) == 2 && ilIsString(ilCar(first))) {
    ilValue value = ilNil;
    evaluated(ilCar(ilCdr(first)), value);
    if (purpose_argument(value, fn)) t.purposes.push_back(ilGetString(value));
    first = ilCar(first);
  }
  if (layer_argument(first, fn, t.first))
    for (int l : t.first)
      if (!p.layers[size_t(l)].technology)
        verify::vcMessage(3, "Illegal input layer; '", p.layers[size_t(l)].name.c_str(),
                          "' is not a graphics database layer");
  ilValue rest = ilCdr(args);
  if (rest == ilNil) vcMessageKey("vcRequireInput", fn);
  else if (layer_argument(ilCar(rest), fn, t.second))
    for (int l : t.second)
      if (p.layers[size_t(l)].edge_file)
        verify::vcMessage(3, "Illegal input layer; '", p.layers[size_t(l)].name.c_str(), "' is an edge layer");
  if (rest != ilNil && ilCdr(rest) != ilNil) {
    double amount = 0;
    if (vcGetNumber(ilCar(ilCdr(rest)), fn, amount, nullptr)) {
      if (amount < 0) verify::vcMessage(3, "The grow option must be a positive number");
      else t.amount = internal_amount(amount);
    }
  }
  return add_rule_task(t, fn, false);
}

// geomGetVertex(layer keep|ignore range): the figures whose count of
// vertices lies in the range (keep) or outside it (ignore); they keep their
// layer's nets.
ilValue rule_get_vertex(ilValue args) {
  const char* fn = "geomGetVertex()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::vertex_count;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomGetVertex", args));
  layer_argument(ilCar(args), fn, t.first);
  std::string word;
  verify::range limit;
  ilValue limit_form = ilCdr(args) == ilNil ? ilNil : ilCar(ilCdr(args));
  if (!ilIsListWord(limit_form) || !parse_range(limit_form, limit, word)) word.clear();
  if (word != "keep" && word != "ignore") {
    vcMessageKey("vcLimitKeepOrIgnore", "this geomGetVertex()");
  } else {
    const double count = limit.has_lower ? limit.lower : limit.upper;
    if (count != std::floor(count)) vcMessageKey("vcCountNotWhole", fn);
    t.has_limit = true, t.keep = word == "keep", t.limit = limit;
  }
  if (ilCdr(args) != ilNil && ilCdr(ilCdr(args)) != ilNil)
    vcMessageKey("vcUnexpectedInput", ilPrintToString(ilCdr(ilCdr(args))).c_str(), fn);
  return add_rule_task(t, fn, true);
}

// The relation operators: the first layer's figures chosen by how they lie
// against the second's.  geomInside reads one option (sameNet, diffNet or
// exclusive), geomOutside and geomAvoiding only exclusive; the other nine
// read any number of options, a count limit among them.
enum class relation_options { inside, exclusive_only, any };

void read_relation_options(ilValue forms, const char* fn, relation_options kind, verify::relation_rule& r) {
  if (forms == ilNil) return;
  if (kind == relation_options::inside) {
    ilValue form = ilCar(forms);
    if (!ilIsSymbol(form)) vcMessageKey("vcUnknownInputIn", ilPrintToString(form).c_str(), fn);
    else if (symbol_named(form, "sameNet")) r.nets = verify::net_condition::same_net;
    else if (symbol_named(form, "diffNet")) r.nets = verify::net_condition::diff_net;
    else if (symbol_named(form, "exclusive")) r.exclusive = true;
    else vcMessageKey("vcUnknownSymbol", ilGetPName(form));
    return;
  }
  if (kind == relation_options::exclusive_only) {
    ilValue form = ilCar(forms);
    if (!ilIsSymbol(form)) vcMessageKey("vcUnexpectedInput", ilPrintToString(forms).c_str(), fn);
    else if (symbol_named(form, "exclusive")) r.exclusive = true;
    else vcMessageKey("vcUnknownSymbol", ilGetPName(form));
    return;
  }
  for (; forms != ilNil; forms = ilCdr(forms)) {
    ilValue form = ilCar(forms);
    if (ilIsSymbol(form)) {
      const bool same = symbol_named(form, "sameNet");
      if (same || symbol_named(form, "diffNet")) {
        if (r.nets == verify::net_condition::none)
          r.nets = same ? verify::net_condition::same_net : verify::net_condition::diff_net;
        else vcMessageKey("vcConnectionGiven", fn, same ? "sameNet" : "diffNet");
      } else if (symbol_named(form, "exclusive")) {
        r.exclusive = true;
      } else {
        vcMessageKey("vcUnknownSymbol", ilGetPName(form));
      }
    } else if (ilIsListWord(form)) {
      std::string word;
      verify::range limit;
      if (!parse_range(form, limit, word)) word.clear();
      if (word != "keep" && word != "ignore") {
        vcMessageKey("vcLimitKeepOrIgnore", fn);
        continue;
      }
      const double count = limit.has_lower ? limit.lower : limit.upper;
      if (count != std::floor(count)) vcMessageKey("vcCountNotWhole", fn);
      r.has_limit = true, r.keep = word == "keep", r.limit = limit;
    } else {
      vcMessageKey("vcUnknownOption", ilPrintToString(form).c_str(), fn);
    }
  }
}

ilValue relation_rule_call(ilValue args, const char* fn, verify::relation rel, relation_options kind) {
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::relation;
  t.statement = verify::vcStatementCounter;
  t.relate.rel = rel;
  const std::string name(fn, std::strlen(fn) - 2);
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name.c_str(), args));
  layer_argument(ilCar(args), fn, t.first);
  if (ilCdr(args) != ilNil) layer_argument(ilCar(ilCdr(args)), fn, t.second);
  else vcMessageKey("vcRequireInput", fn);
  read_relation_options(ilCdr(ilCdr(args)), fn, kind, t.relate);
  verify::rule_program& p = *current.program;
  // geomInside matches nets where the layers have them; the others ask
  // for connected layers before they take a connection option.
  if (t.relate.nets != verify::net_condition::none && kind == relation_options::any)
    for (const std::vector<int>* inputs : {&t.first, &t.second})
      for (int l : *inputs)
        if (!p.layers[size_t(l)].connected) vcMessageKey("vcMustBeConnected", p.layers[size_t(l)].name.c_str());
  return add_rule_task(t, fn, true);
}
#define KV_RELATION_RULE(fn_name, text, rel, kind) \
  ilValue fn_name(ilValue args) { return relation_rule_call(args, text, verify::relation::rel, relation_options::kind); }
KV_RELATION_RULE(rule_inside, "geomInside()", inside, inside)
KV_RELATION_RULE(rule_outside, "geomOutside()", outside, exclusive_only)
KV_RELATION_RULE(rule_avoiding, "geomAvoiding()", avoiding, exclusive_only)
KV_RELATION_RULE(rule_straddle, "geomStraddle()", straddle, any)
KV_RELATION_RULE(rule_enclose, "geomEnclose()", enclose, any)
KV_RELATION_RULE(rule_butting, "geomButting()", butting, any)
KV_RELATION_RULE(rule_coincident, "geomCoincident()", coincident, any)
KV_RELATION_RULE(rule_overlap, "geomOverlap()", overlap, any)
KV_RELATION_RULE(rule_butt_or_coin, "geomButtOrCoin()", butt_or_coin, any)
KV_RELATION_RULE(rule_butt_or_over, "geomButtOrOver()", butt_or_over, any)
KV_RELATION_RULE(rule_butt_only, "geomButtOnly()", butt_only, any)
KV_RELATION_RULE(rule_coin_only, "geomCoinOnly()", coin_only, any)
#undef KV_RELATION_RULE

// geomCat(layer ...): a group of the layers, connected when every one is;
// no task of its own.
ilValue rule_cat(ilValue args) {
  const char* fn = "geomCat()";
  if (!open_rule_call(args, fn)) return ilNil;
  std::vector<int> members;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest))
    if (!layer_argument(ilCar(rest), fn, members)) return ilNil;
  verify::rule_program& p = *current.program;
  const int group = new_derived_layer(fn);
  bool connected = true;
  for (int m : members) connected = connected && p.layers[size_t(m)].connected;
  p.layers[size_t(group)].connected = connected;
  p.layers[size_t(group)].members = std::move(members);
  leave_call();
  return make_layer_object(group);
}

// geomEmpty(): a layer without figures.
ilValue rule_empty(ilValue args) {
  const char* fn = "geomEmpty()";
  // It takes no argument at all, as the interpreter's argument count
  // check would say of an evaluating built-in.
  if (args != ilNil) {
    const std::string text = "too many arguments (0 expected, " + std::to_string(ilLength(args)) + " given)";
    ilErrorWithValue("geomEmpty", text.c_str(), args);
  }
  if (!inside_block(fn)) return ilNil;
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::empty;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = "geomEmpty()";
  return add_rule_task(t, fn, false);
}

// geomSize(layer amount): grows, or shrinks when the amount is negative.
ilValue rule_size(ilValue args) {
  const char* fn = "geomSize()";
  if (!inside_block(fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::size;
  t.statement = verify::vcStatementCounter;
  enter_call();
  if (args == ilNil || ilCdr(args) == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    return ilNil;
  }
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomSize", args));
  layer_argument(ilCar(args), fn, t.first);
  double amount = 0;
  if (!vcGetNumber(ilCar(ilCdr(args)), fn, amount, nullptr)) {
    leave_call();
    return ilNil;
  }
  double scale = current.host ? current.host->scale() : 1;
  if (amount == 0) vcMessageKey("vcSizeOfZero", fn);
  else t.amount = int32_t(std::lround(amount * scale));
  // "edges" sizes each boundary edge on its own.  "raw" sizes each figure
  // as drawn on its own: shrunk, figures that abut or overlap come apart.
  for (ilValue rest = ilCdr(ilCdr(args)); rest != ilNil; rest = ilCdr(rest)) {
    ilValue word = ilCar(rest);
    if (symbol_named(word, "edges")) t.edges = true;
    else if (symbol_named(word, "raw")) t.raw = true;
    else vcMessageKey("vcIllegalKeyword", ilPrintToString(word).c_str(), fn);
  }
  return add_rule_task(t, fn, false);
}

// The amount of a sizing rule in internal units.
int32_t internal_amount(double amount) {
  const double scale = current.host ? current.host->scale() : 1;
  return int32_t(std::lround(amount * scale));
}

// geomStretch(layer amount): each figure lengthened at its two ends, or
// shortened when the amount is negative; 0 leaves the layer.
ilValue rule_stretch(ilValue args) {
  const char* fn = "geomStretch()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::stretch;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomStretch", args));
  layer_argument(ilCar(args), fn, t.first);
  double amount = 0;
  if (ilCdr(args) == ilNil) vcMessageKey("vcRequireInput", fn);
  else if (vcGetNumber(ilCar(ilCdr(args)), fn, amount, nullptr)) t.amount = internal_amount(amount);
  if (ilCdr(args) != ilNil && ilCdr(ilCdr(args)) != ilNil)
    vcMessageKey("vcUnexpectedInput", ilPrintToString(ilCdr(ilCdr(args))).c_str(), fn);
  return add_rule_task(t, fn, false);
}

// geomSizeInTub(layer tub amount [sides]): the layer grown by a pen of so
// many sides (8 unless given), but only within the tub.
ilValue rule_size_in_tub(ilValue args) {
  const char* fn = "geomSizeInTub()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::tub;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("geomSizeInTub", args));
  layer_argument(ilCar(args), fn, t.first);
  ilValue rest = ilCdr(args);
  if (rest != ilNil) layer_argument(ilCar(rest), fn, t.second), rest = ilCdr(rest);
  for (const std::vector<int>* inputs : {&t.first, &t.second})
    for (int l : *inputs)
      if (current.program->layers[size_t(l)].edge_file)
        vcMessageKey("vcNotPolygonLayer", current.program->layers[size_t(l)].name.c_str(), fn);
  double amount = 0;
  if (rest == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else {
    if (vcGetNumber(ilCar(rest), fn, amount, " for the amount to grow")) {
      if (amount == 0) vcMessageKey("vcSizeOfZero", fn);
      else t.amount = internal_amount(amount);
    }
    rest = ilCdr(rest);
  }
  if (rest != ilNil) {
    ilValue sides = ilNil;
    const bool read = ilErrSet([&] { return ilEval(ilCar(rest)); }, false, &sides);
    if (!read || !ilIsFixnum(ilCar(sides))) {
      vcMessageKey("vcUnknownInputQuoted", ilPrintToString(rest).c_str(), fn);
    } else {
      t.sides = int(ilGetInt(ilCar(sides)));
      if (t.sides < 4) vcMessageKey("vcIllegalSides", std::to_string(t.sides).c_str());
    }
    if (ilCdr(rest) != ilNil) vcMessageKey("vcExtraInputIgnored", ilPrintToString(ilCdr(rest)).c_str(), fn);
  }
  return add_rule_task(t, fn, false);
}

// geomBkgnd([halo] [size]): the cell's box grown by the size, or with the
// halo only the band of that width round it; without arguments a halo of 2.
ilValue rule_bkgnd(ilValue args) {
  const char* fn = "geomBkgnd()";
  if (!inside_block(fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::background;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 0) t.text = args == ilNil ? "geomBkgnd()" : task_text(call_text("geomBkgnd", args));
  double amount = args == ilNil ? 2 : 0;
  t.halo = args == ilNil;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (symbol_named(form, "halo")) {
      t.halo = true;
    } else if (ilIsSymbol(form)) {
      vcMessageKey("vcIllegalKeyword", ilPrintToString(form).c_str(), fn);
    } else {
      double v = 0;
      if (!vcGetNumber(form, fn, v, nullptr)) vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
      else if (v < 0) vcMessageKey("vcNegativeSize", fn);
      else amount = v;
    }
  }
  t.amount = internal_amount(amount);
  t.output = new_derived_layer(fn);
  current.program->tasks.push_back(t);
  return make_layer_object(t.output);
}

// geomStamp(layer connectLayer [error]): the layer's figures on the nets of
// the connected layer's figures they overlap; with error, a marker on each
// figure that overlaps figures of two nets.
ilValue rule_stamp(ilValue args) {
  const char* fn = "geomStamp()";
  if (!open_rule_call(args, fn)) return ilNil;
  verify::task t;
  t.kind = verify::task_kind::stamp;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("geomStamp", args);
  if (verify::vcCallDepth == 1) t.text = task_text(call);
  t.label = call;
  layer_argument(ilCar(args), fn, t.first);
  verify::rule_program& p = *current.program;
  for (int l : t.first)
    if (p.layers[size_t(l)].edge_file) vcMessageKey("vcEdgeLayerInput", fn, p.layers[size_t(l)].name.c_str());
  bool connected = false;
  if (ilCdr(args) == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else if (layer_argument(ilCar(ilCdr(args)), fn, t.second)) {
    connected = true;
    for (int l : t.second) {
      if (!p.layers[size_t(l)].connected) {
        vcMessageKey("vcNotConnected", p.layers[size_t(l)].name.c_str());
        connected = false;
      }
      if (p.layers[size_t(l)].edge_file) vcMessageKey("vcEdgeLayerConnect", fn, p.layers[size_t(l)].name.c_str());
    }
  }
  ilValue rest = ilCdr(args) == ilNil ? ilNil : ilCdr(ilCdr(args));
  if (rest != ilNil) {
    if (symbol_named(ilCar(rest), "error")) t.mark = true;
    else vcMessageKey("vcUnknownInputIgnored", ilPrintToString(rest).c_str(), fn);
  }
  t.output = new_derived_layer(fn);
  p.layers[size_t(t.output)].connected = connected;
  p.tasks.push_back(t);
  leave_call();
  return make_layer_object(t.output);
}

// offGrid(layer grid [raw] [size] [label]): a marker, a square of the size
// (one user unit unless given), on every vertex of the layer off the grid;
// raw takes the vertices of the figures as drawn.  A statement of its own.
ilValue rule_off_grid(ilValue args) {
  const char* fn = "offGrid()";
  if (!current.in_block || !current.program) {
    emit_message("vcOutsideBlock", fn, "\"drcExtractRules\" or \"abgenRules\"");
    return ilNil;
  }
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    verify::vcEndStatement("offGrid()");
    return ilNil;
  }
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::off_grid;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("offGrid", args);
  if (verify::vcCallDepth == 1) t.text = task_text(call);
  layer_argument(ilCar(args), fn, t.first);
  double grid = 0, size = 1.0;
  if (ilCdr(args) == ilNil) vcMessageKey("vcRequiresNumber", fn, "");
  else if (!vcGetNumber(ilCar(ilCdr(args)), fn, grid, nullptr)) grid = 0;
  bool labelled = false;
  for (ilValue rest = ilCdr(args) == ilNil ? ilNil : ilCdr(ilCdr(args)); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (symbol_named(form, "raw")) {
      t.raw = true;
    } else if (ilIsSymbol(form)) {
      vcMessageKey("vcUnknownInputFound", ilGetPName(form), fn);
    } else if (ilIsNumber(form)) {
      size = ilGetNumber(form);
    } else if (ilIsString(form)) {
      t.label = ilGetString(form);
      labelled = true;
    } else {
      vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    }
  }
  // Halves away from zero, as the engine rounds every amount.
  t.amount = internal_amount(grid);
  t.marker_size = internal_amount(size);
  if (!labelled) t.label = call;
  t.user_label = labelled;
  current.program->tasks.push_back(t);
  leave_call();
  end_statement("offGrid", args);
  return ilSymT();
}

// saveDerived(layer [label] [format] [view] [(layer "purpose")]): the
// layer written out; without an output pair to the error layer, so that
// each of its figures (or edges) becomes a marker of the cell.  A
// statement of its own.
ilValue rule_save_derived(ilValue args) {
  const char* fn = "saveDerived()";
  if (!inside_block(fn)) return ilNil;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    verify::vcEndStatement("saveDerived()");
    return ilNil;
  }
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::save;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("saveDerived", args);
  t.text = task_text(call);
  verify::rule_program& p = *current.program;
  ilValue input = ilCar(args);
  if (ilIsListWord(input) && ilIsString(ilCar(input))) {
    // A layer of the technology with a purpose.
    if (layer_argument(ilCar(input), fn, t.first) && ilCdr(input) != ilNil) purpose_argument(ilCar(ilCdr(input)), fn);
  } else {
    layer_argument(input, fn, t.first);
  }
  bool format_given = false, pair_given = false, labelled = false;
  auto take_label = [&](const char* text) {
    if (labelled) vcMessageKey("vcLabelGivenIn", fn);
    else t.label = text, labelled = true;
  };
  static const std::pair<const char*, verify::save_format> formats[] = {{"figures", verify::save_format::figures},
                                                                        {"edges", verify::save_format::edges},
                                                                        {"all_edges", verify::save_format::all_edges},
                                                                        {"tile", verify::save_format::tile}};
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsSymbol(form)) {
      const char* name = ilGetPName(form);
      const bool view = !std::strcmp(name, "lay_view") || !std::strcmp(name, "ext_view") ||
                        !std::strcmp(name, "cell_view") || !std::strcmp(name, "abs_view");
      if (view) {
        if (!t.representation.empty()) vcMessageKey("vcOptionGiven", "Output rep", fn, name);
        else if (std::strcmp(name, "lay_view")) t.representation = name;
        continue;
      }
      const verify::save_format* format = nullptr;
      for (const auto& [word, f] : formats)
        if (!std::strcmp(name, word)) format = &f;
      if (format) {
        if (format_given) {
          vcMessageKey("vcOptionGiven", "Save format", fn, name);
          continue;
        }
        format_given = true;
        t.format = *format;
        if (*format == verify::save_format::tile)
          for (int l : t.first)
            if (p.layers[size_t(l)].edge_file) vcMessageKey("vcIllegalTile", p.layers[size_t(l)].name.c_str());
        continue;
      }
    }
    if (ilIsListWord(form)) {
      if (pair_given) {
        vcMessageKey("vcPairGiven", fn);
        continue;
      }
      pair_given = true;
      ilValue name = ilCar(form);
      if (!ilIsString(name) || !current.host || !current.host->has_layer(ilGetString(name)))
        vcMessageKey("vcNotRawGraphicsLayer", ilIsString(name) ? ilGetString(name) : ilPrintToString(name).c_str());
      else t.output_layer = ilGetString(name);
      if (ilCdr(form) == ilNil) vcMessageKey("vcPurposeRequired", fn);
      else if (purpose_argument(ilCar(ilCdr(form)), fn)) t.output_purpose = ilGetString(ilCar(ilCdr(form)));
      continue;
    }
    if (ilIsString(form)) {
      take_label(ilGetString(form));
      continue;
    }
    ilValue value = ilNil;
    if (ilErrSet([&] { return ilEval(form); }, true, &value)) value = ilCar(value);
    else value = ilNil, verify::vcHighestSeverity = 3;
    if (ilIsString(value)) {
      take_label(ilGetString(value));
    } else if (ilUserObjectId(value) == layer_type && value != ilNil) {
      const int i = layer_index(value);
      const bool known = i != kErrorLayer && size_t(i) < p.layers.size() && !p.layers[size_t(i)].name.empty();
      vcMessageKey("vcIllegalInputIn", known ? p.layers[size_t(i)].name.c_str() : "UNKNOWN_LAYER???", fn);
    } else {
      vcMessageKey("vcUnknownInputQuoted", ilPrintToString(form).c_str(), fn);
    }
  }
  if (!labelled) t.label = call;
  t.user_label = labelled;
  if (!t.first.empty()) p.tasks.push_back(t);
  leave_call();
  end_statement("saveDerived", args);
  return ilSymT();
}

bool inside_abstract_rules(const char* fn, const char* block_word = "'abgenRules'") {
  if (current.in_block && current.abstract && current.program) return true;
  emit_message("vcOutsideBlock", fn, block_word);
  return false;
}

// buildRoute(graphicsLayer connectLayer): the route layer of the abstract
// rules, the graphics layer's figures on the nets of the connected layer's
// figures they overlap.
ilValue rule_build_route(ilValue args) {
  const char* fn = "buildRoute()";
  if (!inside_abstract_rules(fn)) return ilNil;
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::stamp;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("buildRoute", args);
  if (verify::vcCallDepth == 1) t.text = task_text(call);
  t.label = call;
  verify::rule_program& p = *current.program;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else if (layer_argument(ilCar(args), fn, t.first)) {
    for (int l : t.first)
      if (!p.layers[size_t(l)].technology) vcMessageKey("vcNotGraphicsLayer", p.layers[size_t(l)].name.c_str());
  }
  bool connected = false;
  if (args != ilNil && ilCdr(args) == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else if (args != ilNil && layer_argument(ilCar(ilCdr(args)), fn, t.second)) {
    connected = true;
    for (int l : t.second)
      if (!p.layers[size_t(l)].connected) {
        vcMessageKey("vcNotConnected", p.layers[size_t(l)].name.c_str());
        connected = false;
      }
  }
  if (args != ilNil && ilCdr(args) != ilNil && ilCdr(ilCdr(args)) != ilNil)
    vcMessageKey("vcUnknownInputIgnored", ilPrintToString(ilCdr(ilCdr(args))).c_str(), fn);
  t.output = new_derived_layer(fn);
  p.layers[size_t(t.output)].connected = connected;
  p.layers[size_t(t.output)].route = true;
  p.tasks.push_back(t);
  leave_call();
  return make_layer_object(t.output);
}

// The single layer a testRoute takes first (a route layer) or second (a
// wire layer), connected.
bool route_input(ilValue form, const char* fn, bool route, std::vector<int>& out) {
  if (!layer_argument(form, fn, out)) return false;
  const auto& layers = current.program->layers;
  if (out.size() != 1) {
    vcMessageKey(route ? "vcSingleRouteLayer" : "vcSingleWireLayer", fn);
    return true;
  }
  const verify::program_layer& l = layers[size_t(out[0])];
  if (route && !l.route) vcMessageKey("vcNotRouteLayer", l.name.c_str());
  if (!l.connected) vcMessageKey("vcNotConnected", l.name.c_str());
  return true;
}

// A statement of its own that echoes its usage when it is refused: its
// call text, and the usage printed after the echo.
struct usage_statement {
  usage_statement(const char* word, const char* usage_line, ilValue arguments)
      : word(word), usage(usage_line), args(arguments) {}
  // Opens the statement; false (the statement ended) when it has no inputs.
  bool begin(const char* fn) {
    ++verify::vcCallDepth;
    call = args == ilNil ? std::string(word) + "()" : call_text(word, args);
    if (args != ilNil) return true;
    vcMessageKey("vcRequireInputs", fn);
    end();
    return false;
  }
  // Whether a diagnostic was printed for the statement.
  bool refused() const { return verify::vcCallDepth == -1; }
  void end() const {
    const bool echoed = refused();
    verify::vcEndStatement(call.c_str());
    if (echoed) kwPrint("%s", usage);
  }
  const char* word;
  const char* usage;
  ilValue args;
  std::string call;
};

// The frame the two route checks share beside it: the net modifiers'
// layers tested for connectivity, and the task kept.
struct route_statement : usage_statement {
  route_statement(const char* word, const char* usage_line, verify::check_statement from, ilValue arguments)
      : usage_statement(word, usage_line, arguments) {
    t.from = from;
  }
  bool begin(const char* fn) {
    t.statement = verify::vcStatementCounter;
    return usage_statement::begin(fn);
  }
  ilValue finish(const std::string& kind) {
    const auto& layers = current.program->layers;
    if (t.pair_net != verify::pair_nets::any)
      for (const std::vector<int>* list : {&t.first, &t.second})
        for (int l : *list)
          if (!layers[size_t(l)].connected) vcMessageKey("vcMustBeConnected", layers[size_t(l)].name.c_str());
    set_check_kind(t, kind);
    t.text = task_text(call);
    if (t.label.empty()) t.label = call;
    end();
    current.program->tasks.push_back(t);
    return ilSymT();
  }
  verify::task t;
};

// testRouteOverlap(L_route L_layer [sameNet/diffNet] [t_label]): a marker
// where the route layer's figures share area with the layer's, on the nets
// asked for.  A statement of its own.
ilValue rule_test_route_overlap(ilValue args) {
  const char* fn = "testRouteOverlap()";
  route_statement st("testRouteOverlap", "usage:  testRouteOverlap(L_route L_layer [sameNet/diffNet] [t_label]) => t/nil\n",
                     verify::check_statement::test_route_overlap, args);
  if (!inside_abstract_rules(fn)) return ilNil;
  if (!st.begin(fn)) return ilNil;
  verify::task& t = st.t;
  route_input(ilCar(args), fn, true, t.first);
  ilValue rest = ilCdr(args);
  if (rest == ilNil) vcMessageKey("vcRequireInput", fn);
  else route_input(ilCar(rest), fn, false, t.second), rest = ilCdr(rest);
  const double scale = current.host ? current.host->scale() : 1;
  drc_modifiers mods;
  for (; rest != ilNil; rest = ilCdr(rest)) read_drc_modifier(ilCar(rest), "ovlp", scale, t, mods, fn);
  if (t.trap_edge && !drc_marks_edges(t)) vcMessageKey("vcTrapEdgeMode");
  if (t.raw) vcMessageKey("vcRawDerivedRoute");
  return st.finish("ovlp");
}

// testRoute(L_route [L_layer] <drc options>): a check of the route layer,
// alone or against the wire layer, with the relation and modifiers of drc;
// its findings mark the cell.  A statement of its own.
ilValue rule_test_route(ilValue args) {
  const char* fn = "testRoute()";
  route_statement st("testRoute", "usage:  testRoute(L_route [L_layer] <drc options>) => t/nil\n",
                     verify::check_statement::test_route, args);
  if (!inside_abstract_rules(fn)) return ilNil;
  if (!st.begin(fn)) return ilNil;
  verify::task& t = st.t;
  route_input(ilCar(args), fn, true, t.first);
  ilValue rest = ilCdr(args);
  ilValue relation = ilCar(rest);
  bool modifiers = true;
  if (!is_relation(relation)) {
    // What is neither a relation nor a layer is read as the relation, and
    // nothing after it.
    if (route_input(relation, fn, false, t.second)) rest = ilCdr(rest), relation = ilCar(rest);
    else modifiers = false;
  }
  rest = ilCdr(rest);
  std::string word;
  verify::range r;
  const double scale = current.host ? current.host->scale() : 1;
  drc_check_function(relation, scale, r, word);
  drc_modifiers mods;
  for (; modifiers && rest != ilNil; rest = ilCdr(rest)) read_drc_modifier(ilCar(rest), word, scale, t, mods, fn);
  t.limit = r;
  derive_drc_distances(t, scale);
  if (t.trap_edge && !drc_marks_edges(t)) vcMessageKey("vcTrapEdgeMode");
  const auto& layers = current.program->layers;
  if (t.raw) {
    bool derived = false;
    for (const std::vector<int>* list : {&t.first, &t.second})
      for (int l : *list) derived = derived || !layers[size_t(l)].technology;
    if (derived) vcMessageKey("vcRawDerivedRoute");
  }
  return st.finish(word);
}

// The statements of the abstract rules whose argument lists become a
// property of the cell: weakConnect((layer resistance) ...) and
// viaGen((cutLayer masterName) ...).  Each pair names a layer as drawn;
// the second item of a pair is a number (weakConnect) or a string (viaGen).
struct cell_property_statement {
  const char* word;       // the function's and the property's name
  const char* fn;         // its name in diagnostics
  const char* usage;
  const char* pair_need;  // what each argument must be
  const char* value_need;
  bool value_is_number;
  bool stop_at_bad_pair;  // weakConnect reads no further after a bad pair
};

// Whether a pair's first item names a layer of the cell as drawn: a
// variable holding a layer of the rules is none.
bool drawn_layer_item(ilValue item) {
  if (ilIsSymbol(item)) {
    ilValue v = ilGetValue(item);
    if (ilUserObjectId(v) == layer_type && v != ilNil) return false;
    return current.host && current.host->has_layer(ilGetPName(item));
  }
  return ilIsString(item) && current.host && current.host->has_layer(ilGetString(item));
}

// What the statement gives back: nil, t, or t with the property refused by
// the cell, which the caller raises as an error once nothing of the
// statement is left to unwind.
enum class property_outcome { nil, done, refused };

property_outcome cell_property_statement_of(ilValue args, const cell_property_statement& what) {
  if (!inside_abstract_rules(what.fn, "\"abgenRules\"")) return property_outcome::nil;
  usage_statement st(what.word, what.usage, args);
  if (!st.begin(what.fn)) return property_outcome::nil;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest)) {
    ilValue pair = ilCar(rest);
    if (!ilIsListWord(pair) || ilLength(pair) != 2) {
      vcMessageKey("vcUnknownInputRequire", ilPrintToString(pair).c_str(), what.pair_need, what.fn);
      if (what.stop_at_bad_pair) break;
      continue;
    }
    ilValue layer = ilCar(pair), value = ilCar(ilCdr(pair));
    if (!drawn_layer_item(layer)) vcMessageKey("vcLayerNotRawIn", ilPrintToString(layer).c_str(), what.fn);
    if (what.value_is_number ? !ilIsNumber(value) : !ilIsString(value))
      vcMessageKey("vcUnknownInputRequire", ilPrintToString(value).c_str(), what.value_need, what.fn);
  }
  if (!current.host || !current.host->has_cell()) vcMessageKey("vcPropertyNotSaved", what.word);
  if (st.refused()) {
    st.end();
    return property_outcome::done;
  }
  verify::task t;
  t.kind = verify::task_kind::note;
  t.statement = verify::vcStatementCounter;
  t.text = task_text(st.call);
  t.label = st.call;
  current.program->tasks.push_back(t);
  st.end();
  return current.host->set_cell_property(what.word, ilPrintToString(args)) ? property_outcome::done
                                                                            : property_outcome::refused;
}

ilValue cell_property_rule(ilValue args, const cell_property_statement& what) {
  const property_outcome outcome = cell_property_statement_of(args, what);
  if (outcome == property_outcome::refused) ilError(what.word, "Could not create property.");
  return outcome == property_outcome::done ? ilSymT() : ilNil;
}

ilValue rule_weak_connect(ilValue args) {
  static const cell_property_statement what{
      "weakConnect", "weakConnect()", "usage:  weakConnect( (t_layer1 f_resistance) ... ) => t/nil\n",
      "layer resistance pair list", "resistance value", true, true};
  return cell_property_rule(args, what);
}

ilValue rule_via_gen(ilValue args) {
  static const cell_property_statement what{
      "viaGen", "viaGen()", "usage:  viaGen( (t_cutLayer t_masterName) ... ) => t/nil\n",
      "cutLayer masterName per list", "the via master name", false, false};
  return cell_property_rule(args, what);
}

// obsResize(layer size) and obsSpace(layer1 layer2 separation): the
// blockages of the abstract, the layer grown by the size, or grown by the
// separation into the space near the second layer.
ilValue obstruction_rule(ilValue args, bool spacing) {
  const char* fn = spacing ? "obsSpace()" : "obsResize()";
  const char* word = spacing ? "obsSpace" : "obsResize";
  if (!inside_abstract_rules(fn, "\"abgenRules\"")) return ilNil;
  enter_call();
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::obstruction;
  t.spacing = spacing;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = call_text(word, args);
  ilValue rest = args;
  layer_argument(ilCar(rest), fn, t.first);
  rest = ilCdr(rest);
  if (spacing && rest != ilNil) {
    layer_argument(ilCar(rest), fn, t.second);
    rest = ilCdr(rest);
    // One layer never feeds both inputs: the second takes a copy of it,
    // made just before.
    for (int& l : t.second) {
      if (std::find(t.first.begin(), t.first.end(), l) == t.first.end()) continue;
      verify::task copy;
      copy.kind = verify::task_kind::combine;
      copy.op = verify::combine_op::or_;
      copy.statement = t.statement;
      copy.first = {l};
      copy.output = new_derived_layer(fn);
      p.tasks.push_back(copy);
      l = copy.output;
    }
  }
  for (const std::vector<int>* list : {&t.first, &t.second})
    for (int l : *list)
      if (p.layers[size_t(l)].edge_file) vcMessageKey("vcConnectEdgeFile", p.layers[size_t(l)].name.c_str());
  double amount = 0;
  if (rest == ilNil) {
    vcMessageKey("vcRequireInput", fn);
  } else if (vcGetNumber(ilCar(rest), fn, amount, nullptr)) {
    if (amount > 0) t.amount = internal_amount(amount);
    else vcMessageKey("vcIllegalObstruction", spacing ? "separation" : "size", fn, spacing ? "separation" : "size");
  }
  return add_rule_task(t, fn, false);
}

ilValue rule_obs_resize(ilValue args) { return obstruction_rule(args, false); }
ilValue rule_obs_space(ilValue args) { return obstruction_rule(args, true); }

bool head_is(ilValue form, const char* name) {
  return ilIsListWord(form) && ilIsSymbol(ilCar(form)) && !std::strcmp(ilGetPName(ilCar(form)), name);
}

// geomConnect([displayShorts] via(cut layer ...) direct(layer ...)
// label(text layer ...) sequence(layer ...) ...): the connectivity of
// derived layers, once per program.
ilValue rule_connect(ilValue args) {
  const char* fn = "geomConnect()";
  if (!inside_block(fn)) return ilNil;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    end_statement("geomConnect", args);
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  if (p.has_connectivity) {
    vcMessageKey("vcConnectTwice");
    end_statement("geomConnect", args);
    return ilNil;
  }
  p.has_connectivity = true;
  auto derived = [&](int index) {
    const verify::program_layer& l = p.layers[size_t(index)];
    if (l.technology) vcMessageKey("vcNotDerived", l.name.c_str());
    else if (l.edge_file) vcMessageKey("vcConnectEdgeFile", l.name.c_str());
    else if (l.status == 7) vcMessageKey("vcConnectResistance", l.name.c_str());
  };
  ilValue rest = args;
  if (ilIsSymbol(ilCar(rest)) && ilCar(rest) != ilNil) {
    if (symbol_named(ilCar(rest), "displayShorts")) p.display_shorts = true;
    else vcMessageKey("vcConnectKeyword", ilGetPName(ilCar(rest)));
    rest = ilCdr(rest);
  }
  bool any = false;
  for (; rest != ilNil; rest = ilCdr(rest)) {
    ilValue st = ilCar(rest);
    const bool via = head_is(st, "via"), direct = head_is(st, "direct"), label = head_is(st, "label");
    if (head_is(st, "sequence")) {
      for (ilValue l = ilCdr(st); l != ilNil; l = ilCdr(l))
        if (layer_argument(ilCar(l), fn, p.sequence) && p.layers[size_t(p.sequence.back())].technology)
          vcMessageKey("vcNotDerived", p.layers[size_t(p.sequence.back())].name.c_str());
      vcMessageKey("vcSequenceUnsupported");
      continue;
    }
    if (!via && !direct && !label) {
      vcMessageKey("vcConnectUnknownInput", ilPrintToString(st).c_str());
      continue;
    }
    verify::via_statement v;
    ilValue layers = ilCdr(st);
    if (via || label) {
      std::vector<int> first;
      if (layers != ilNil && layer_argument(ilCar(layers), fn, first)) {
        v.cut = first[0];
        if (via) {
          derived(v.cut);
          p.layers[size_t(v.cut)].connected = true;
        } else if (!p.layers[size_t(v.cut)].technology) {
          vcMessageKey("vcNotGraphicsDbLayer", p.layers[size_t(v.cut)].name.c_str());
        }
      }
      layers = layers == ilNil ? ilNil : ilCdr(layers);
    }
    for (; layers != ilNil; layers = ilCdr(layers))
      if (layer_argument(ilCar(layers), fn, v.layers)) derived(v.layers.back());
    if (v.layers.empty()) vcMessageKey("vcRequireInputLayer", fn);
    any = true;
    // Layers joined without a cut stay unconnected: only via statements
    // build nets here.
    if (!direct)
      for (int l : v.layers) p.layers[size_t(l)].connected = true;
    if (label) {
      p.labels.push_back(v);
      continue;
    }
    p.connections.push_back(v);
    if (via && v.cut >= 0) p.vias.push_back(v);
  }
  if (!any) vcMessageKey("vcConnectNeedsStatement");
  // The statement keeps its place among the tasks for their listing.
  verify::task t;
  t.kind = verify::task_kind::connectivity;
  t.statement = verify::vcStatementCounter;
  t.text = task_text(call_text("geomConnect", args));
  p.tasks.push_back(t);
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
    vcMessageKey("vcAntennaUnknownInput", ilPrintToString(first).c_str());
    return;
  }
  for (; forms != ilNil; forms = ilCdr(forms)) layer_argument(ilCar(forms), "drcAntenna()", out);
  if (out.empty()) vcMessageKey("vcRequireInputLayer", "drcAntenna()");
  for (int l : out)
    if (!current.program->layers[size_t(l)].connected)
      vcMessageKey("vcMustBeConnected", current.program->layers[size_t(l)].name.c_str());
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
  if (!current.in_block || current.abstract || !current.program) {
    emit_message("vcOutsideBlock", fn, "'drcExtractRules'");
    return ilNil;
  }
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    end_statement("drcAntenna", args);
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::antenna;
  t.statement = verify::vcStatementCounter;
  if (layer_argument(ilCar(args), fn, t.first) && !p.layers[size_t(t.first[0])].connected)
    vcMessageKey("vcNotConnectedLayer", p.layers[size_t(t.first[0])].name.c_str());
  std::vector<int> antennas;
  std::map<int, double> factors;
  std::string message;
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsSymbol(form)) {
      ilValue v = ilNil;
      if (!ilErrSet([&] { return ilEval(form); }, true, &v)) {
        vcMessageKey("vcAntennaUnknownInput", ilPrintToString(form).c_str());
        continue;
      }
      form = ilCar(v);
    }
    if (ilIsString(form)) {
      if (message.empty()) message = ilGetString(form);
      else vcMessageKey("vcMessageExists", ilGetString(form));
    } else if (ilIsListWord(form) && is_limit_form(form)) {
      std::string word;
      if (parse_range(form, t.limit, word)) t.has_limit = true, t.keep = word == "keep";
      else vcMessageKey("vcRangeKeyword");
    } else if (head_is(form, "gate")) {
      antenna_layers(ilCdr(form), t.gate_mode, t.second);
    } else if (head_is(form, "antenna")) {
      antenna_layers(ilCdr(form), t.antenna_mode, antennas);
    } else if (head_is(form, "factor")) {
      for (ilValue f = ilCdr(form); f != ilNil; f = ilCdr(ilCdr(f))) {
        std::vector<int> l;
        if (!layer_argument(ilCar(f), fn, l)) continue;
        if (ilCdr(f) == ilNil) {
          vcMessageKey("vcFactorMissing", ilPrintToString(f).c_str());
          break;
        }
        double value = 0;
        if (!vcGetNumber(ilCar(ilCdr(f)), "drcAntenna()", value, " for factor arguments")) continue;
        factors[l[0]] = value;
      }
    } else if (ilIsListWord(form) && ilIsSymbol(ilCar(form))) {
      vcMessageKey("vcAntennaKeyword", ilGetPName(ilCar(form)));
    } else {
      vcMessageKey("vcAntennaUnknownInput", ilPrintToString(form).c_str());
    }
  }
  if (t.second.empty()) vcMessageKey("vcMissingGates");
  if (antennas.empty()) vcMessageKey("vcMissingAntennas");
  for (int a : antennas) t.antennas.push_back({a, factors.count(a) ? factors[a] : 1.0});
  const std::string call = call_text("drcAntenna", args);
  t.text = task_text(call);
  t.user_label = !message.empty();
  t.label = message.empty() ? call : message;
  end_statement("drcAntenna", args);
  p.tasks.push_back(t);
  return make_layer_object(kErrorLayer);
}

// ---- extractDevice, extractMOS: the devices an extraction recognises --------

// One layer of a device statement: a group stands for several and names no
// single layer of the device.
bool device_layer(ilValue form, const char* fn, int& out) {
  std::vector<int> layers;
  if (!layer_argument(form, fn, layers)) return false;
  if (layers.size() != 1) {
    vcMessageKey("vcIllegalInputLayer", ilPrintToString(form).c_str(), fn);
    return false;
  }
  out = layers[0];
  return true;
}

// A terminal layer joins the device's layers; its figures' nets are the
// device's terminals, so the connectivity must have made it connected.
bool terminal_layer(ilValue form, const char* fn, int& out) {
  if (!device_layer(form, fn, out)) return false;
  const verify::program_layer& l = current.program->layers[size_t(out)];
  if (!l.connected) vcMessageKey("vcMustBeConnected", l.name.c_str());
  return true;
}

// How a device statement opens: its task with the recognition layer first
// (a layer of status 6 from now on) and a model of its own; false when it
// is refused before that.
bool open_device(ilValue args, const char* fn, const char* name, verify::device_class kind, verify::task& t) {
  if (!inside_verification_rules(fn, "'drcExtractRules'")) return false;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    verify::vcEchoStatement(fn);
    verify::vcCallDepth = 0;
    return false;
  }
  enter_call();
  t.kind = verify::task_kind::device;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name, args));
  t.device = kind;
  t.models.emplace_back();
  // The terminal layers follow in first, an unresolved recognition layer
  // (-1) keeping its place; the rules then have an error and cannot run.
  int recognition = -1;
  if (device_layer(ilCar(args), fn, recognition)) current.program->layers[size_t(recognition)].status = 6;
  t.first.push_back(recognition);
  return true;
}

// Ends a statement of one task (a device statement, an extraction save):
// its task joins the program, and the statement is echoed when it said
// something.
ilValue close_statement_task(verify::task& t, const char* name, ilValue args) {
  current.program->tasks.push_back(std::move(t));
  end_statement(name, args);
  return ilSymT();
}

// extractDevice(recognition (layer "name" ...) ... ["model"] [nil]
// [physical]): a device whose terminals lie on the terminal layers, named
// as listed; a terminal layer listed twice gathers the names of both.
ilValue rule_extract_device(ilValue args) {
  const char* fn = "extractDevice()";
  verify::task t;
  if (!open_device(args, fn, "extractDevice", verify::device_class::general, t)) return ilNil;
  verify::device_model& model = t.models.front();
  bool named = false;
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (form == ilNil) {
      model.no_model = true;
    } else if (ilIsListWord(form)) {
      int layer = -1;
      if (!terminal_layer(ilCar(form), fn, layer)) continue;
      std::vector<std::string> names;
      t.terminal_names += int(text_list(ilCdr(form), fn, names));
      const auto at = std::find(t.first.begin() + 1, t.first.end(), layer);
      if (at != t.first.end()) {
        std::vector<std::string>& entry = model.terminals[size_t(at - t.first.begin() - 1)];
        entry.insert(entry.end(), names.begin(), names.end());
        continue;
      }
      t.first.push_back(layer);
      model.terminals.push_back(std::move(names));
    } else if (ilIsString(form)) {
      model.name = ilGetString(form), named = true;
    } else if (symbol_named(form, "physical")) {
      model.physical = true;
    } else if (ilIsSymbol(form)) {
      vcMessageKey("vcUnknownOptionFound", ilPrintToString(form).c_str(), fn);
    } else {
      vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    }
  }
  if (model.terminals.size() > 15) vcMessageKey("vcTooManyTerminalLayers", "15", fn);
  if (!named && !model.no_model) {
    // The recognition layer's own name, as written: a layer named by a
    // string has none, which stops the rules as an error of their own.
    model.name = ilGetPName(ilCar(args));
    vcMessageKey("vcModelFromRecognition", model.name.c_str());
  }
  return close_statement_task(t, "extractDevice", args);
}

// The terminals of a MOS transistor, layer by layer: the gate (one name,
// "G" when none is given), the source and drain (two, "S" and "D") and an
// optional bulk (one, "B").
void vcMosTerminals(verify::device_model& model) {
  static const struct {
    size_t names;
    std::vector<std::string> defaults;
    const char* refusal;
  } terminals[] = {{1, {"G"}, "vcOneGateTerminal"}, {2, {"S", "D"}, "vcTwoSourceDrainTerminals"},
                   {1, {"B"}, "vcOneBulkTerminal"}};
  for (size_t i = 0; i < model.terminals.size() && i < std::size(terminals); ++i) {
    std::vector<std::string>& names = model.terminals[i];
    if (names.empty()) names = terminals[i].defaults;
    else if (names.size() != terminals[i].names) vcMessageKey(terminals[i].refusal);
  }
  if (model.terminals.size() < 2 || model.terminals.size() > 3) vcMessageKey("vcMosLayerCount");
}

// extractMOS(recognition gate sourceDrain [bulk] ["model" ["l" ["w"]]]
// [number [number]]): a MOS transistor; each terminal layer is a layer or
// a list (layer "name" ...).
ilValue rule_extract_mos(ilValue args) {
  const char* fn = "extractMOS()";
  verify::task t;
  if (!open_device(args, fn, "extractMOS", verify::device_class::mos, t)) return ilNil;
  verify::device_model& model = t.models.front();
  int strings = 0;
  for (ilValue rest = ilCdr(args); rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (form != ilNil && (ilIsListWord(form) || ilIsSymbol(form))) {
      const bool listed = ilIsListWord(form);
      int layer = -1;
      if (!terminal_layer(listed ? ilCar(form) : form, fn, layer)) continue;
      std::vector<std::string> names;
      if (listed && ilCdr(form) != ilNil) t.terminal_names += int(text_list(ilCdr(form), fn, names));
      else ++t.terminal_names;
      t.first.push_back(layer);
      model.terminals.push_back(std::move(names));
    } else if (ilIsString(form)) {
      std::string* const fields[] = {&model.name, &model.length_property, &model.width_property};
      if (strings < 3) *fields[strings++] = ilGetString(form);
      else vcMessageKey("vcExtraInputFound", ilGetString(form), fn);
    } else if (ilIsNumber(form)) {
      const double value = ilGetNumber(form);
      if (model.first_number == 0) {
        model.first_number = value;
      } else if (model.second_number == 0) {
        model.second_number = value;
      } else {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        vcMessageKey("vcExtraNumberFound", text, fn);
      }
    } else {
      vcMessageKey("vcUnknownInputFound", ilPrintToString(form).c_str(), fn);
    }
  }
  vcMosTerminals(model);
  if (model.length_property.empty()) model.length_property = "l";
  if (model.width_property.empty()) model.width_property = "w";
  if (model.first_number == 0) model.first_number = 1.0;
  if (model.name.empty()) vcMessageKey("vcMosModelRequired", fn);
  return close_statement_task(t, "extractMOS", args);
}

// ---- checkLayer, checkAllLayers: the technology's spacing properties --------

// The value of a property, on a thousandth when it is a floating-point
// one; none when the technology has none or it cannot be a check, which is
// said (without failing the rules) with the check it skips.
std::optional<double> spacing_property(const std::optional<verify::technology_value>& v, const char* fn,
                                       const char* property, const std::string& layers, bool pair) {
  if (!v) return {};
  double value = v->value;
  bool ok = true;
  if (v->type == 3) {
    const double thousandths = std::floor(std::fabs(value) * 1000 + 0.5);
    value = std::copysign(thousandths, value) * 0.001;
  } else if (v->type != 2) {
    kwWarn("Invalid spacing type \"%s\"\n", v->type_name.c_str());
    ok = false;
  }
  if (ok && !(value > 0)) {
    kwWarn("Invalid spacing value %g\n", value);
    ok = false;
  }
  if (ok) return value;
  kwWarn("%s %s rule with %s %s will be skipped.\n", fn, property, pair ? "layers" : "layer", layers.c_str());
  return {};
}

// One check the technology asks for, as if its drc statement had been
// written: an exclusive upper bound of the value.
void add_technology_check(int first, int second, verify::check_kind kind, const char* word, double value) {
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::check;
  t.statement = verify::vcStatementCounter;
  t.check = kind;
  t.keyword = char(verify::vcSpacingKeywordCode(word));
  t.first = {first};
  if (second >= 0) t.second = {second};
  const double scale = current.host ? current.host->scale() : 1;
  t.limit.has_upper = true, t.limit.upper_inclusive = false, t.limit.upper = snapped(value * scale);
  char text[600];
  if (second >= 0)
    std::snprintf(text, sizeof text, "drc(\"%s\" \"%s\" %s < %g)", p.layers[size_t(first)].name.c_str(),
                  p.layers[size_t(second)].name.c_str(), word, value);
  else
    std::snprintf(text, sizeof text, "drc(\"%s\" %s < %g)", p.layers[size_t(first)].name.c_str(), word, value);
  t.text = task_text(text);
  t.label = text;
  p.tasks.push_back(t);
}

// The checks of one layer (b < 0) or of an ordered pair; how many were made.
int technology_checks(int a, int b, const char* fn) {
  const verify::rule_program& p = *current.program;
  const std::string& an = p.layers[size_t(a)].name;
  int made = 0;
  auto one = [&](const char* property, verify::check_kind kind, const char* word) {
    if (std::optional<double> v = spacing_property(current.host->layer_property(an, property), fn, property, an, false))
      add_technology_check(a, -1, kind, word, *v), ++made;
  };
  auto pair = [&](int x, int y, const char* property, verify::check_kind kind, const char* word) {
    const std::string &xn = p.layers[size_t(x)].name, &yn = p.layers[size_t(y)].name;
    if (std::optional<double> v =
            spacing_property(current.host->pair_property(xn, yn, property), fn, property, xn + " and " + yn, true))
      add_technology_check(x, y, kind, word, *v), ++made;
  };
  if (!current.host) return 0;
  if (b < 0) {
    one("minSpacing", verify::check_kind::sep, "sep");
    one("minWidth", verify::check_kind::width, "width");
    one("minNotch", verify::check_kind::notch, "notch");
  } else {
    pair(a, b, "minSpacing", verify::check_kind::sep, "sep");
    pair(a, b, "minOverlap", verify::check_kind::ovlp, "ovlp");
    pair(a, b, "minEnclosure", verify::check_kind::enc, "enc");
    pair(b, a, "minEnclosure", verify::check_kind::enc, "enc");
  }
  return made;
}

// Ends a statement that printed a diagnostic with the function's usage
// (only when it failed, for a statement that says when).
void end_with_usage(const std::string& call, const char* usage, bool failed = true) {
  const bool said = verify::vcCallDepth == -1;
  verify::vcEndStatement(call.c_str());
  if (said && failed) kwPrint("%s", usage);
}

bool technology_layer_form(ilValue form, const char* fn, std::vector<int>& out) {
  std::vector<int> found;
  if (!layer_argument(form, fn, found)) return false;
  for (int l : found)
    if (!current.program->layers[size_t(l)].technology) {
      vcMessageKey("vcNotRawGraphics", ilPrintToString(form).c_str(), fn);
      return false;
    }
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

// checkLayer(layer [layer2]): the checks that the technology's spacing
// properties of the layer, or of the pair, ask for.
ilValue rule_check_layer(ilValue args) {
  const char* fn = "checkLayer()";
  static const char* const usage = "usage:  checkLayer(t_layer1 [t_layer2]) => t/nil\n";
  if (!inside_block(fn)) return ilNil;
  const std::string call = call_text("checkLayer", args);
  if (args == ilNil) {
    vcMessageKey("vcRequireInputs", fn);
    end_with_usage("checkLayer()", usage);
    return ilNil;
  }
  std::vector<int> first;
  if (!layer_argument(ilCar(args), fn, first)) {
    verify::vcEndStatement(call.c_str());
    return ilNil;
  }
  enter_call();
  std::vector<int> second;
  bool ok = true;
  if (ilCdr(args) != ilNil) {
    if (ilCdr(ilCdr(args)) != ilNil) vcMessageKey("vcExtraInput", ilPrintToString(ilCdr(ilCdr(args))).c_str());
    ok = technology_layer_form(ilCar(ilCdr(args)), fn, second);
  }
  if (!current.program->layers[size_t(first[0])].technology) {
    vcMessageKey("vcNotRawGraphics", ilPrintToString(ilCar(args)).c_str(), fn);
    ok = false;
  }
  if (!ok) {
    end_with_usage(call, usage);
    return ilNil;
  }
  if (technology_checks(first[0], second.empty() ? -1 : second[0], fn) == 0) {
    vcMessageKey("vcNoLayerProperty", fn);
    verify::vcEndStatement(call.c_str());
    return ilNil;
  }
  end_with_usage(call, usage);
  return ilSymT();
}

// checkAllLayers([layer ...]): the checks of every technology layer but
// those named, alone and in pairs.
ilValue rule_check_all_layers(ilValue args) {
  const char* fn = "checkAllLayers()";
  static const char* const usage = "usage:  checkAllLayers([t_except_layer]...) => t/nil\n";
  if (!current.in_block || !current.program) {
    emit_message("vcOutsideBlock", fn, "\"drcExtractRules\" or \"abgenRules\"");
    return ilNil;
  }
  enter_call();
  std::vector<int> left_out;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest)) technology_layer_form(ilCar(rest), fn, left_out);
  std::vector<int> layers;
  if (current.host)
    for (const std::string& name : current.host->technology_layers()) {
      if (layers.size() == 256) break;
      const int index = current.program->layer_named(name, true);
      if (std::find(left_out.begin(), left_out.end(), index) == left_out.end()) layers.push_back(index);
    }
  for (size_t i = layers.size(); i-- > 0;) technology_checks(layers[i], -1, fn);
  for (size_t i = layers.size(); i-- > 1;)
    for (size_t j = i; j-- > 0;) technology_checks(layers[i], layers[j], fn);
  end_with_usage(call_text("checkAllLayers", args), usage);
  return ilSymT();
}

// ---- checkPoint ---------------------------------------------------------------

// checkPoint(directory): names the directory of a checkpoint of the run,
// or the environment variable that holds it; the directory is made when
// missing and must be one the run can write.
ilValue rule_check_point(ilValue args) {
  const char* fn = "checkPoint()";
  static const char* const usage = "usage:  checkPoint(t_directory) => t/nil\n";
  if (!inside_block(fn)) return ilNil;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    verify::vcEchoStatement("checkPoint()");
    kwPrint("%s", usage);
    verify::vcCallDepth = 0;
    return ilNil;
  }
  enter_call();
  verify::task t;
  t.kind = verify::task_kind::checkpoint;
  t.statement = verify::vcStatementCounter;
  const std::string call = call_text("checkPoint", args);
  t.text = task_text(call);
  ilValue value = ilNil;
  if (ilErrSet([&] { return ilEval(ilCar(args)); }, true, &value)) value = ilCar(value);
  else value = ilNil, verify::vcHighestSeverity = 3;
  if (!ilIsString(value)) {
    vcMessageKey("vcRequiresString", fn, " for driectory name");
  } else {
    const char* from_environment = std::getenv(ilGetString(value));
    t.label = from_environment ? from_environment : ilGetString(value);
    struct stat st {};
    if (stat(t.label.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) vcMessageKey("vcNotADirectory", t.label.c_str());
      else if (access(t.label.c_str(), W_OK) != 0) vcMessageKey("vcNotWritable", t.label.c_str());
    } else if (mkdir(t.label.c_str(), 0777) != 0) {
      vcMessageKey("vcCannotMakeDirectory", t.label.c_str());
    }
  }
  current.program->tasks.push_back(t);
  end_with_usage(call, usage);
  return ilSymT();
}

// ---- feIf: conditional rule sections ------------------------------------

// A condition compiles into nodes in postfix order: empty(layers) 142,
// switch(name) 143, and 147, or 148, not 149; 0 stands for an item in
// error, which gives no value.
struct condition_node {
  int kind = 0;
  std::vector<int> layers;
  std::string name;
};


void compile_condition(ilValue item, std::vector<condition_node>& out) {
  if (ilIsListWord(item) && ilCdr(item) == ilNil) item = ilCar(item);
  const bool list = ilIsListWord(item);
  const ilValue op = list ? ilCar(item) : item;
  const long count = list ? ilLength(item) : 1;
  auto extra = [&](const char* what) {
    vcMessageKey("vcRedundantInput", what, ilPrintToString(ilCdr(ilCdr(item))).c_str());
  };
  if (list && symbol_named(op, "switch")) {
    condition_node n;
    ilValue operand = ilCar(ilCdr(item));
    if (count < 2 || operand == ilNil) {
      out.push_back(n);
      vcMessageKey("vcSwitchNameRequired");
      return;
    }
    n.kind = 143;
    ilValue value = operand;
    if (ilIsSymbol(operand)) value = ilGetValue(operand) == ilSymUnbound() ? ilNil : ilGetValue(operand);
    if (ilIsString(value)) n.name = ilGetString(value);
    else vcMessageKey("vcSwitchNotString", ilPrintToString(operand).c_str());
    out.push_back(n);
    if (count > 2) extra("switch()");
    return;
  }
  if (list && symbol_named(op, "empty") && count >= 2) {
    condition_node n;
    n.kind = 142;
    ilValue operand = ilCar(ilCdr(item));
    if (layer_argument(operand, "feIf() statement", n.layers)) {
      verify::rule_program& p = *current.program;
      const verify::program_layer& l = p.layers[size_t(n.layers[0])];
      if (l.technology && current.host) {
        bool known = false;
        for (const auto& e : p.empty_layers) known = known || e.first == l.name;
        if (!known) p.empty_layers.push_back({l.name, current.host->layer_figures(l.name).empty()});
      }
    }
    out.push_back(n);
    if (count > 2) extra("empty()");
    return;
  }
  const bool and_or = list && (symbol_named(op, "and") || symbol_named(op, "or"));
  if (and_or && count >= 3) {
    const int kind = symbol_named(op, "and") ? 147 : 148;
    ilValue rest = ilCdr(item);
    compile_condition(ilCar(rest), out);
    for (rest = ilCdr(rest); rest != ilNil; rest = ilCdr(rest)) {
      compile_condition(ilCar(rest), out);
      out.push_back({kind, {}, {}});
    }
    return;
  }
  if (list && symbol_named(op, "null") && count == 2) {
    compile_condition(ilCar(ilCdr(item)), out);
    out.push_back({149, {}, {}});
    return;
  }
  out.push_back({});
  if (list && (count == 2 || count == 3)) {
    vcMessageKey("vcUnknownCondition", ilPrintToString(op).c_str());
  } else {
    vcMessageKey("vcIllegalCondition", ilPrintToString(item).c_str());
  }
}

bool evaluate_condition(const std::vector<condition_node>& nodes) {
  constexpr size_t kStack = 50;
  std::vector<int> stack;
  auto push = [&](int v) {
    if (stack.size() == kStack) kwWarn("vcEvalCond - No more room on stack to push() new value.\n");
    else stack.push_back(v);
  };
  auto pop = [&] {
    if (stack.empty()) {
      kwWarn("vcEvalCond - Tried to pop() with nothing on stack.\n");
      return 0;
    }
    const int v = stack.back();
    stack.pop_back();
    return v;
  };
  const verify::rule_program& p = *current.program;
  for (const condition_node& n : nodes) {
    switch (n.kind) {
      case 142: {
        if (n.layers.empty()) break;
        const verify::program_layer& l = p.layers[size_t(n.layers[0])];
        if (l.technology) {
          for (const auto& e : p.empty_layers)
            if (e.first == l.name) push(e.second);
        } else {
          push(verify::vcSwitchIsSet(("empty(" + l.name + ")").c_str()));
        }
        break;
      }
      case 143: push(verify::vcSwitchIsSet(n.name.c_str())); break;
      case 147: { const int b = pop(), a = pop(); push(a && b); break; }
      case 148: { const int b = pop(), a = pop(); push(a || b); break; }
      case 149: push(!pop()); break;
      default: break;
    }
  }
  return pop() != 0;
}

// One statement of the branch that holds.
void run_branch_statement(ilValue form) {
  if (verify::vcCallDepth > 0) verify::vcCallDepth = 0;
  ++verify::vcStatementCounter;
  ilValue value = ilNil;
  if (ilErrSet([&] { return ilEval(form); }, false, &value)) return;
  vcMessageKey("vcErrorEvaluating");
  std::string text = ilPrintToString(form);
  if (text.size() > 127) text.resize(127);
  verify::vcEchoStatement(text.c_str());
}

ilValue rule_if(ilValue args) {
  if (!inside_block("feIf()")) return ilNil;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", "feIf()");
    verify::vcEchoStatement("feIf()");
    return ilNil;
  }
  if (verify::vcCallDepth >= 0) ++verify::vcCallDepth;
  std::vector<condition_node> nodes;
  compile_condition(ilCar(args), nodes);
  const bool holds = evaluate_condition(nodes);
  auto echo = [&] { verify::vcEchoStatement(("feIf( " + ilPrintToString(ilCar(args))).c_str()); };
  if (verify::vcCallDepth == -1) {
    echo();
    verify::vcCallDepth = 0;
  }
  auto finish = [] {
    ++verify::vcStatementCounter;
    verify::vcCallDepth = 0;
    return ilNil;
  };
  ilValue rest = ilCdr(args);
  if (symbol_named(ilCar(rest), "then")) {
    rest = ilCdr(rest);
    if (rest == ilNil) {
      vcMessageKey("vcEmptyIf");
      return finish();
    }
  } else {
    const long forms = ilLength(rest);
    if (forms == 0) {
      vcMessageKey("vcEmptyIf");
      echo();
      return finish();
    }
    if (forms <= 2) {
      if (holds) run_branch_statement(ilCar(rest));
      else if (forms == 2) run_branch_statement(ilCar(ilCdr(rest)));
      return finish();
    }
    vcMessageKey("vcMissingThen");
    echo();
    verify::vcCallDepth = 0;
  }
  // The forms of the branch not taken still count as statements.
  bool after_else = false;
  for (; rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (!after_else && symbol_named(form, "else")) {
      after_else = true;
      if (holds) {
        verify::vcStatementCounter += 1 + int(ilLength(ilCdr(rest)));
        break;
      }
      ++verify::vcStatementCounter;
      continue;
    }
    if (holds != after_else) run_branch_statement(form);
    else ++verify::vcStatementCounter;
  }
  return finish();
}

// ---- feCallProc ------------------------------------------------------------

// The procedures of compiled rules, kept from the collector for as long as
// the program lives (the compiled rules can be reused by later runs).
std::deque<ilValue> called_procedures;

bool callable(ilValue v) {
  if (ilIsFunction(v)) return true;
  return ilIsSymbol(v) && v != ilNil && il::symbol_cell(v)->function != ilNil && il::symbol_cell(v)->function;
}

// feCallProc(procedure): the run calls the procedure, without arguments,
// where the task stands among the others.
ilValue rule_call(ilValue args) {
  if (const long given = ilLength(args); given != 1) {
    const std::string text = std::string(given > 1 ? "too many" : "too few") + " arguments (1 expected, " +
                             std::to_string(given) + " given)";
    ilErrorWithValue("feCallProc", text.c_str(), args);
  }
  if (!inside_block("feCallProc()")) return ilNil;
  ilValue value = ilNil;
  const bool ok = ilErrSet([&] { return ilEval(ilCar(args)); }, true, &value);
  if (ok) value = ilCar(value);
  if (!ok || !callable(value)) {
    vcMessageKey("vcRequireLambda", "feCallProc");
    return ilNil;
  }
  called_procedures.push_back(value);
  ilValue* kept = &called_procedures.back();
  ilAddProtect(kept, "feCallProc", int(called_procedures.size()));
  verify::task t;
  t.kind = verify::task_kind::call;
  t.statement = verify::vcStatementCounter;
  t.text = task_text(call_text("feCallProc", args));
  t.call = [kept] {
    ilValue result = ilNil;
    ilErrSet([&] { return ilFuncall0(*kept); }, true, &result);
  };
  current.program->tasks.push_back(t);
  return ilNil;
}

// saveInterconnect(layer | (layer outputLayer) ...): the interconnect
// layers an extraction keeps, each on a technology layer (by default the
// one of the layer's own name).
// Stand-in until the extraction run writes the interconnect into its view:
// the pairs only give the summary of the connectivity kept.
ilValue rule_save_interconnect(ilValue args) {
  const char* fn = "saveInterconnect()";
  if (!open_rule_call(args, fn)) {
    if (current.in_block && current.program) verify::vcEndStatement("saveInterconnect()");
    return ilNil;
  }
  verify::rule_program& p = *current.program;
  for (ilValue rest = args; rest != ilNil; rest = ilCdr(rest)) {
    ilValue item = ilCar(rest);
    std::vector<int> from, to;
    std::string output_name;
    if (ilIsListWord(item) && ilCdr(item) != ilNil) {
      if (!layer_argument(ilCar(item), fn, from)) continue;
      ilValue out = ilCar(ilCdr(item));
      output_name = ilIsString(out) ? ilGetString(out) : ilPrintToString(out);
      if (!layer_argument(out, fn, to)) continue;
    } else {
      if (!layer_argument(item, fn, from)) continue;
      output_name = ilIsSymbol(item) ? ilGetPName(item) : ilPrintToString(item);
      // No technology layer of that name: the output is a derived layer,
      // which cannot be saved.
      to.push_back(current.host && current.host->has_layer(output_name) ? p.layer_named(output_name, true) : -1);
    }
    if (to.size() != 1 || to[0] < 0 || !p.layers[size_t(to[0])].technology) {
      vcMessageKey("vcInterconnectNeedsGraphics", output_name.c_str());
      continue;
    }
    // The output is known by its place in the technology, as a saved view's
    // readers know it.
    int output = to[0];
    const std::vector<std::string> order = current.host ? current.host->technology_layers() : std::vector<std::string>{};
    const auto at = std::find(order.begin(), order.end(), p.layers[size_t(to[0])].name);
    if (at != order.end()) output = int(at - order.begin());
    for (int layer : from) p.interconnect.push_back({layer, output});
  }
  end_statement("saveInterconnect", args);
  return ilSymT();
}

// ---- saveParasitic, attachParasitic: what an extraction saves of parasitics

// vcGetString: a form evaluated to a text; anything else is said.
bool string_argument(ilValue form, const char* fn, std::string& out, const char* extra = "") {
  ilValue value = ilNil;
  evaluated(form, value);
  if (ilIsString(value)) {
    out = ilGetString(value);
    return true;
  }
  vcMessageKey("vcRequiresString", fn, extra);
  return false;
}

// vcGetStringList: a text, or a list whose elements each evaluate to a
// text; reading stops at the first that does not, which is said.
void string_list(ilValue form, const char* fn, std::vector<std::string>& out) {
  ilValue list = form;
  if (ilIsSymbol(form) && form != ilNil) evaluated(form, list);
  if (ilIsString(list)) {
    out.push_back(ilGetString(list));
    return;
  }
  if (!ilIsList(list)) {
    vcMessageKey("vcExpectingTextString", fn, ilPrintToString(list).c_str());
    return;
  }
  if (list == ilNil) vcMessageKey("vcRequireTextString", fn);
  for (ilValue rest = list; rest != ilNil; rest = ilCdr(rest)) {
    ilValue value = ilNil;
    evaluated(ilCar(rest), value);
    if (!ilIsString(value)) {
      vcMessageKey("vcExpectingTextString", fn, ilPrintToString(value).c_str());
      return;
    }
    out.push_back(ilGetString(value));
  }
}

// How an extraction save opens: a statement of the verification rules
// with inputs, one call deeper, its task of the kind with the call as its
// text; false when it is refused before that.
bool open_extraction_save(ilValue args, const char* fn, const char* name, verify::task_kind kind, verify::task& t) {
  if (!inside_verification_rules(fn, "\"drcExtractRules\"") || missing_inputs(args, fn, name)) return false;
  enter_call();
  t.kind = kind;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text(name, args));
  return true;
}

// saveParasitic(layers t_terminal_1 t_terminal_2 properties t_model_name):
// the values of measured layers between nets saved as parasitic devices of
// the model, each layer's under its property; layers is one layer or a list
// of them, properties a text or a list of texts, one per layer.  A
// statement of the verification rules.
ilValue rule_save_parasitic(ilValue args) {
  const char* fn = "saveParasitic()";
  verify::task t;
  if (!open_extraction_save(args, fn, "saveParasitic", verify::task_kind::parasitic, t)) return ilNil;
  verify::rule_program& p = *current.program;
  ilValue rest = args;
  ilValue layers = ilCar(rest);
  // A list of layers, unless it is the call of a function that makes one.
  if (ilIsList(layers) && !(layers != ilNil && callable(ilCar(layers)))) {
    if (layers == ilNil) vcMessageKey("vcRequireInputLayer", fn);
    for (ilValue l = layers; l != ilNil; l = ilCdr(l)) layer_argument(ilCar(l), fn, t.first);
  } else {
    layer_argument(layers, fn, t.first);
  }
  rest = ilCdr(rest);
  const char* const terminal_keys[] = {"vcRequireTerminal1", "vcRequireTerminal2"};
  for (const char* key : terminal_keys) {
    ilValue value = ilNil;
    if (rest != ilNil) evaluated(ilCar(rest), value);
    if (ilIsString(value)) t.parasitic_terminals.push_back(ilGetString(value));
    else vcMessageKey(key, fn);
    if (rest != ilNil) rest = ilCdr(rest);
  }
  string_list(rest != ilNil ? ilCar(rest) : ilNil, fn, t.property_names);
  if (rest != ilNil) rest = ilCdr(rest);
  ilValue model = ilNil;
  if (rest != ilNil) evaluated(ilCar(rest), model);
  if (ilIsString(model)) t.model_name = ilGetString(model);
  else vcMessageKey("vcRequireModelName", fn);
  if (t.property_names.size() != t.first.size()) vcMessageKey("vcPropertyLayerCount");
  for (int l : t.first) {
    const verify::program_layer& on = p.layers[size_t(l)];
    if (on.status < 10 || on.status > 12) vcMessageKey("vcNetMeasurementRequired", fn, on.name.c_str());
  }
  return close_statement_task(t, "saveParasitic", args);
}

constexpr const char* kAttachUsage =
    "usage:  attachParasitic(L_name l_property L_device [L_attach] ['s_shared]) => t / nil\n";

// Whether a device statement on the recognition layer has a model whose
// terminals on one layer name every terminal given; the models of those
// that do not, each quoted, "or" between them, in missing.
bool device_has_terminals(int recognition, const std::vector<std::string>& names, std::string& missing) {
  for (const verify::task& d : current.program->tasks) {
    if (d.kind != verify::task_kind::device || d.first.empty() || d.first[0] != recognition || d.models.empty() ||
        d.models[0].name.empty())
      continue;
    for (const std::vector<std::string>& entry : d.models[0].terminals)
      if (entry.size() >= names.size() && std::all_of(names.begin(), names.end(), [&](const std::string& n) {
            return std::find(entry.begin(), entry.end(), n) != entry.end();
          }))
        return true;
    missing += (missing.empty() ? "\"" : " or \"") + d.models[0].name + "\"";
  }
  return false;
}

// attachParasitic(L_name l_property ... L_device [L_attach] ['shared]):
// the values of a layer measured or calculated on figures given, as
// properties, to the devices of a device layer, through the attach layer
// when one is given; each property a text, or a list of a property and the
// terminal it belongs to.  A statement of the verification rules.
ilValue rule_attach_parasitic(ilValue args) {
  const char* fn = "attachParasitic()";
  if (!inside_verification_rules(fn, "\"drcExtractRules\"")) return ilNil;
  if (args == ilNil) {
    vcMessageKey("vcRequireInput", fn);
    kwPrint("%6d. attachParasitic()\n%s", verify::vcStatementCounter, kAttachUsage);
    return ilNil;
  }
  enter_call();
  verify::rule_program& p = *current.program;
  verify::task t;
  t.kind = verify::task_kind::attach;
  t.statement = verify::vcStatementCounter;
  if (verify::vcCallDepth == 1) t.text = task_text(call_text("attachParasitic", args));
  bool failed = false;
  auto not_figures = [&](const std::string& name) { vcMessageKey("vcPreviouslyGenerated", name.c_str()); };
  if (layer_argument(ilCar(args), fn, t.first) && p.layers[size_t(t.first[0])].status != 13)
    not_figures(p.layers[size_t(t.first[0])].name);
  // The properties run up to the first argument that is no text: the
  // device layer, whose value is kept when it was evaluated, so that a
  // rule function's call in its place is not made twice.
  ilValue rest = ilCdr(args), ended = ilNil;
  for (; rest != ilNil; rest = ilCdr(rest)) {
    ilValue form = ilCar(rest);
    if (ilIsListWord(form) && form != ilNil && !callable(ilCar(form))) {
      if (ilLength(form) != 2) {
        vcMessageKey("vcPropertySyntax", ilPrintToString(form).c_str(), fn);
        failed = true;
        continue;
      }
      std::string property, terminal;
      if (string_argument(ilCar(form), fn, property)) t.property_names.push_back(property);
      if (string_argument(ilCar(ilCdr(form)), fn, terminal)) t.parasitic_terminals.push_back(terminal);
      continue;
    }
    ilValue value = ilNil;
    if (!ilIsSymbol(form) || form == ilNil) evaluated(form, value), ended = value;
    else if (ilValue v = ilGetValue(form); ilIsString(v)) value = v;
    if (!ilIsString(value)) break;
    ended = ilNil;
    t.property_names.push_back(ilGetString(value));
  }
  if (t.property_names.empty()) {
    vcMessageKey("vcRequiresProperty", fn);
    failed = true;
  } else if (!t.parasitic_terminals.empty() && t.parasitic_terminals.size() != t.property_names.size()) {
    vcMessageKey("vcPropertyForms");
  }
  int device = -1;
  if (rest != ilNil) {
    std::vector<int> found;
    if (ended == ilNil) layer_argument(ilCar(rest), fn, found);
    else if (!take_layer_value(ended, found)) vcMessageKey("vcIllegalInputLayer", ilPrintToString(ilCar(rest)).c_str(), fn);
    if (found.size() == 1) device = found[0];
    rest = ilCdr(rest);
  }
  std::vector<int> attach;
  const long left = ilLength(rest);
  for (long i = 0; i < left && i < 2; ++i, rest = ilCdr(rest)) {
    // 'shared as the usage writes it, or the bare word.
    ilValue word = ilCar(rest);
    if (ilIsListWord(word) && word != ilNil && symbol_named(ilCar(word), "quote") && ilCdr(word) != ilNil)
      word = ilCar(ilCdr(word));
    if (symbol_named(word, "shared")) t.shared = true;
    else layer_argument(ilCar(rest), fn, attach);
  }
  if (left > 2) {
    vcMessageKey("vcRedundantAttach", fn, ilPrintToString(rest).c_str());
    failed = true;
  }
  // The device layer the values were measured on.
  int measured = -1;
  if (!t.first.empty()) {
    size_t at = 0;
    measured = measured_source(t.first[0], &at);
    if (measured < 0 || p.tasks[at].kind != verify::task_kind::measurement) {
      measured = -1;
      not_figures(p.layers[size_t(t.first[0])].name);
    }
  }
  if (!t.parasitic_terminals.empty() && device >= 0 && measured >= 0) {
    std::string missing;
    if (!device_has_terminals(device, t.parasitic_terminals, missing)) {
      std::string names;
      for (const std::string& n : t.parasitic_terminals) names += (names.empty() ? "" : "\" or \"") + n;
      vcMessageKey("vcTerminalMismatch", names.c_str(), missing.c_str());
    }
  }
  if (measured >= 0 && measured == device) vcMessageKey("vcAttachToItself");
  if (device >= 0 && std::find(attach.begin(), attach.end(), device) != attach.end()) vcMessageKey("vcAttachIsDevice");
  t.second = {device, measured};
  t.second.insert(t.second.end(), attach.begin(), attach.end());
  p.tasks.push_back(std::move(t));
  end_with_usage(call_text("attachParasitic", args), kAttachUsage, failed);
  return ilSymT();
}

// ---- saveRecognition, saveParameter, saveProperty: devices' saves ---------

// The first input of a save, which must be a layer of the status asked
// for (the key says what it is not); its place, or -1.
int saved_layer(ilValue form, const char* fn, int status, const char* key, verify::task& t) {
  int layer = -1;
  if (device_layer(form, fn, layer)) t.first = {layer};
  if (layer < 0 || current.program->layers[size_t(layer)].status != status) vcMessageKey(key);
  return layer;
}

// saveRecognition(deviceLayer [graphicsLayer]): the regions of a device
// recognition layer saved on a technology layer, by default the one of the
// recognition layer's name.  A statement of the verification rules.
ilValue rule_save_recognition(ilValue args) {
  const char* fn = "saveRecognition()";
  verify::task t;
  if (!open_extraction_save(args, fn, "saveRecognition", verify::task_kind::recognition, t)) return ilNil;
  verify::rule_program& p = *current.program;
  const int device = saved_layer(ilCar(args), fn, 6, "vcRecognitionLayerRequired", t);
  std::string output_name;
  if (ilCdr(args) != ilNil) {
    ilValue out = ilCar(ilCdr(args));
    output_name = ilIsString(out) ? ilGetString(out) : ilPrintToString(out);
    layer_argument(out, fn, t.second);
  } else if (device >= 0) {
    output_name = p.layers[size_t(device)].name;
    if (current.host && current.host->has_layer(output_name)) t.second = {p.layer_named(output_name, true)};
  }
  if (t.second.size() != 1 || !p.layers[size_t(t.second[0])].technology) {
    vcMessageKey("vcRecognitionNeedsGraphics", output_name.c_str());
    t.second.clear();
  }
  return close_statement_task(t, "saveRecognition", args);
}

// saveParameter(measureLayer t_name): the device parameters a measurement
// made saved under the name.  A statement of the verification rules.
ilValue rule_save_parameter(ilValue args) {
  const char* fn = "saveParameter()";
  verify::task t;
  if (!open_extraction_save(args, fn, "saveParameter", verify::task_kind::parameter, t)) return ilNil;
  saved_layer(ilCar(args), fn, 9, "vcDeviceMeasureRequired", t);
  std::string name;
  if (string_argument(ilCdr(args) != ilNil ? ilCar(ilCdr(args)) : ilNil, fn, name)) t.property_names = {name};
  return close_statement_task(t, "saveParameter", args);
}

// saveProperty(layer t_name value): a fixed property of the layer's
// devices, a text, a number or a boolean.  A statement of the verification
// rules.
ilValue rule_save_property(ilValue args) {
  const char* fn = "saveProperty()";
  verify::task t;
  if (!open_extraction_save(args, fn, "saveProperty", verify::task_kind::parameter, t)) return ilNil;
  layer_argument(ilCar(args), fn, t.first);
  ilValue rest = ilCdr(args);
  std::string name;
  if (string_argument(rest != ilNil ? ilCar(rest) : ilNil, fn, name)) t.property_names = {name};
  if (rest != ilNil) rest = ilCdr(rest);
  ilValue form = rest != ilNil ? ilCar(rest) : ilNil, value = ilNil;
  if (!evaluated(form, value)) {
    vcMessageKey("vcErrorEvaluatingArgument", ilPrintToString(form).c_str(), fn);
  } else if (ilIsString(value)) {
    t.value_kind = 208, t.value_text = ilGetString(value);
  } else if (ilIsFloat(value)) {
    t.value_kind = 209, t.value = ilGetNumber(value);
  } else if (ilIsFixnum(value)) {
    t.value_kind = 210, t.value = double(ilGetInt(value));
  } else if (value == ilNil || value == ilSymT()) {
    t.value_kind = 211, t.value = value == ilSymT() ? 1 : 0;
  } else {
    vcMessageKey("vcPropertyValueKind");
  }
  return close_statement_task(t, "saveProperty", args);
}

// A summary text grows to its limit; what no longer fits ends it in dots.
void bounded_append(std::string& text, const std::string& addition, size_t limit) {
  if (text.size() + addition.size() < limit) {
    text += addition;
    return;
  }
  text.resize(std::min(text.size(), limit - 6));
  text += ".....";
}

// After a block: the connectivity as the interconnect saves keep it (each
// statement with the output layers of its saved layers), and the layers it
// joins that are not saved or share an output layer, which a later short
// check of the saved view could not tell apart.
void interconnect_summary(verify::rule_program& p) {
  if (!p.has_connectivity) return;
  if (p.interconnect.empty()) {
    kwPrint("info: If short location check is desired later on, %s\n", "the saveInterconnect\n statement is required.");
    return;
  }
  // The list is read newest first, as each save was put at its head.
  std::vector<verify::interconnect_save> saves(p.interconnect.rbegin(), p.interconnect.rend());
  auto saved = [&](int layer) {
    for (const verify::interconnect_save& s : saves)
      if (s.layer == layer) return s.output;
    return -1;
  };
  std::string description, report;
  std::vector<int> unsaved;
  auto take = [&](int layer, const char* word) {
    const int output = saved(layer);
    if (output < 0) {
      if (std::find(unsaved.begin(), unsaved.end(), layer) == unsaved.end()) unsaved.push_back(layer);
      return;
    }
    std::string token = description.empty() ? "" : " ";
    if (word) token += std::string(word) + " ";
    bounded_append(description, token + std::to_string(output), 1000);
  };
  if (!p.sequence.empty()) {
    bounded_append(description, "sequence", 1000);
    for (int layer : p.sequence)
      if (saved(layer) >= 0) bounded_append(description, " " + std::to_string(saved(layer)), 1000);
  }
  for (const verify::via_statement& c : p.connections) {
    if (c.cut >= 0) take(c.cut, "via");
    else bounded_append(description, description.empty() ? "direct" : " direct", 1000);
    for (int layer : c.layers) take(layer, nullptr);
  }
  // A label's text layer by its place in the technology, as the saves'.
  const std::vector<std::string> order = current.host ? current.host->technology_layers() : std::vector<std::string>{};
  for (const verify::via_statement& c : p.labels) {
    if (c.cut < 0) continue;
    const auto at = std::find(order.begin(), order.end(), p.layers[size_t(c.cut)].name);
    const int number = at != order.end() ? int(at - order.begin()) : c.cut;
    bounded_append(description, " label " + std::to_string(number), 1000);
    for (int layer : c.layers) take(layer, nullptr);
  }
  if (!unsaved.empty()) {
    std::string names;
    for (int layer : unsaved) names += (names.empty() ? "" : ", ") + p.layers[size_t(layer)].name;
    bounded_append(report, "Interconnect layer " + names + " not saved.\n ", 8000);
  }
  for (size_t i = 0; i < saves.size(); ++i) {
    if (saves[i].output < 0) continue;
    std::string merged;
    for (size_t j = i + 1; j < saves.size(); ++j) {
      if (saves[j].output != saves[i].output) continue;
      if (merged.empty()) bounded_append(merged, p.layers[size_t(saves[i].layer)].name, 500);
      bounded_append(merged, ", " + p.layers[size_t(saves[j].layer)].name, 500);
      saves[j].output = -1;
    }
    if (!merged.empty()) bounded_append(report, "Interconnect layers merged on save: " + merged + ".\n ", 8000);
  }
  p.interconnect.clear();
  if (!report.empty()) {
    p.connect_errors = report;
    kwPrint("info: If short location check is desired later on, %s %s\n",
            "check the saveInterconnect\n statement for correctness:\n", report.c_str());
  }
  if (!description.empty()) p.connect_rules = description;
}

ilValue compile_block(ilValue body, bool abstract);

// A rule block evaluated outside a compilation (a rules file loaded by the
// user, or typed at the top level) checks the loaded design at once: its
// markers replace those of the run before.
ilValue run_block_on_design(ilValue body, bool abstract) {
  if (!is_ic_mode()) {
    emit_message("vcNeedsIcDesign");
    return ilNil;
  }
  register_rule_functions();
  verify::design_host host;
  verify::rule_program program;
  current = {};
  current.program = &program;
  current.host = &host;
  const char* file = iliCurrentLoadName();
  current.path = file ? file : "";
  compile_block(body, abstract);
  current = {};
  const int found = verify::run_on_design(program);
  if (found < 0) return ilNil;
  emit_message("vcMarkersOnDesign", std::to_string(found).c_str());
  return ilMakeInt(found);
}

ilValue rule_block(ilValue body) {
  if (!current.program && !current.in_block) return run_block_on_design(body, false);
  return compile_block(body, false);
}

// abgenRules: the rules of a cell's abstract, compiled and run on the cell
// as drcExtractRules are; their checks of route layers mark the cell too.
ilValue rule_abstract_block(ilValue body) {
  if (!current.program && !current.in_block) return run_block_on_design(body, true);
  return compile_block(body, true);
}

// xprog(variables body...): the body runs as a prog whose variables are
// the ones listed, each unbound while it was nil, and all given back
// their values after it; the variables it assigned a layer are made
// unbound first, so that no layer of the block outlives it in a variable.
ilValue rule_xprog(ilValue args) {
  std::vector<ilValue> assigned;
  std::vector<ilValue>* outer = current.assigned;
  current.assigned = &assigned;
  std::vector<std::pair<ilValue, ilValue>> held;
  for (ilValue rest = ilCar(args); ilIsListWord(rest); rest = ilCdr(rest)) {
    ilValue s = ilCar(rest);
    if (!ilIsSymbol(s) || s == ilNil) continue;
    ilValue v = ilGetValue(s);
    if (ilIsCellWord(v) || ilIsListWord(v)) ilProtectValue(v);
    held.push_back({s, v});
    if (v == ilNil) ilSetValue(s, ilSymUnbound());
  }
  ilValue form = ilCons(ilIntern("prog"), ilCons(ilNil, ilCdr(args)));
  ilValue value = ilNil;
  if (ilErrSet([&] { return ilEval(form); }, true, &value)) value = ilCar(value);
  else verify::vcHighestSeverity = 3, value = ilNil;
  for (ilValue s : assigned) ilSetValue(s, ilSymUnbound());
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    ilSetValue(it->first, it->second);
    if (ilIsCellWord(it->second) || ilIsListWord(it->second)) ilUnprotectValue(it->second);
  }
  current.assigned = outer;
  return value;
}

ilValue compile_block(ilValue body, bool abstract) {
  emit_message(abstract ? "vcParsingAbstractRules" : "vcParsingRules", current.path.c_str());
  if (current.in_block) {
    // The outer block fails too: its rules are not whole.
    current.in_block = false;
    verify::vcHighestSeverity = 3;
    emit_message(abstract ? "vcNestedAbstractRules" : "vcNestedRules");
    return ilNil;
  }
  if (!current.program) return ilNil;
  *current.program = {};
  current.program->abstract = abstract;
  verify::vcHighestSeverity = 0;
  verify::vcStatementCounter = 1;
  verify::vcCallDepth = 0;
  current.in_block = true;
  current.abstract = abstract;
  std::vector<ilValue> symbols;
  body_symbols(body, symbols);
  ilValue variables = ilNil;
  for (auto it = symbols.rbegin(); it != symbols.rend(); ++it) variables = ilCons(*it, variables);
  ilValue value = rule_xprog(ilCons(variables, body));
  current.in_block = false;
  current.abstract = false;
  interconnect_summary(*current.program);
  // The halo set-up follows every compilation that may run.
  if (verify::vcOptimize(*current.program) &&
      !verify::hdInitHalo(*current.program,
                          current.host ? current.host->technology_layers() : std::vector<std::string>{}))
    verify::vcHighestSeverity = -1;
  current.program->severity = verify::vcHighestSeverity;
  return current.program->severity > 2 || current.program->severity < 0 ? ilNil : value;
}

}  // namespace

void register_rule_functions() {
  if (!layer_type) {
    ilMethodTable* m = ilMakeMethodTable(0);
    m->slot[IL_M_INIT] = reinterpret_cast<ilMethod>(clear_layer_object);
    m->slot[IL_M_PRINTNAME] = reinterpret_cast<ilMethod>(layer_print_name);
    m->slot[IL_M_EQUAL] = reinterpret_cast<ilMethod>(layer_equal);
    m->slot[IL_M_ASSIGN] = reinterpret_cast<ilMethod>(assign_layer);
    layer_type = ilRegisterType("layer", int(8 + sizeof(int)), m);
  }
  // Each takes its argument forms unevaluated.
  const struct {
    const char* name;
    ilLambdaFn fn;
    int most = ilUnlimited;
  } rows[] = {
      {"drc", rule_drc}, {"measureFringe", rule_measure_fringe},
      {"measureParameter", rule_measure_parameter}, {"measureParasitic", rule_measure_parasitic},
      {"measureResistance", rule_measure_resistance}, {"multiLevelParasitic", rule_multi_level_parasitic},
      {"calculateParameter", rule_calculate_parameter}, {"calculateParasitic", rule_calculate_parasitic},         {"drcAntenna", rule_antenna}, {"drcExtractRules", rule_block},
      {"extractDevice", rule_extract_device}, {"extractMOS", rule_extract_mos},
      {"abgenRules", rule_abstract_block}, {"testRoute", rule_test_route},
      {"testRouteOverlap", rule_test_route_overlap},
      {"weakConnect", rule_weak_connect}, {"viaGen", rule_via_gen},
      {"obsResize", rule_obs_resize}, {"obsSpace", rule_obs_space},
      {"geomAnd", rule_and},     {"geomAndNot", rule_and_not}, {"geomCat", rule_cat},
      {"geomConnect", rule_connect}, {"saveInterconnect", rule_save_interconnect},
      {"saveParasitic", rule_save_parasitic}, {"attachParasitic", rule_attach_parasitic},
      {"saveRecognition", rule_save_recognition}, {"saveParameter", rule_save_parameter},
      {"saveProperty", rule_save_property}, {"geomEmpty", rule_empty, 0},
      {"feCallProc", rule_call, 1},  {"feIf", rule_if},
      {"geomOr", rule_or},       {"geomSize", rule_size},      {"geomXor", rule_xor},
      {"geomStretch", rule_stretch}, {"geomSizeInTub", rule_size_in_tub}, {"geomBkgnd", rule_bkgnd},
      {"geomStamp", rule_stamp},     {"buildRoute", rule_build_route}, {"offGrid", rule_off_grid},
      {"geomGetNon45", rule_get_non45}, {"geomGetNon90", rule_get_non90}, {"geomGetVertex", rule_get_vertex},
      {"geomGetNet", rule_get_net}, {"geomGetTexted", rule_get_texted}, {"geomGetUnTexted", rule_get_untexted},
      {"geomGetPurpose", rule_get_purpose}, {"geomGetMacro", rule_get_macro},
      {"geomGetByLayer", rule_get_by_layer},
      {"geomErase", rule_erase},
      {"geomGetLength", rule_get_length}, {"geomGetAngledEdge", rule_get_angled_edge},
      {"geomGetAdjacentEdge", rule_get_adjacent_edge}, {"geomGetEdge", rule_get_edge},
      {"checkLayer", rule_check_layer}, {"checkAllLayers", rule_check_all_layers},
      {"saveDerived", rule_save_derived}, {"checkPoint", rule_check_point},
      {"geomNot", rule_not},     {"geomHoles", rule_holes}, {"geomNoHoles", rule_no_holes}, {"geomGetHoled", rule_get_holed},
      {"geomGetRectangle", rule_get_rectangle}, {"geomGetPolygon", rule_get_polygon},
      {"geomInside", rule_inside},   {"geomOutside", rule_outside},   {"geomAvoiding", rule_avoiding},
      {"geomStraddle", rule_straddle}, {"geomEnclose", rule_enclose}, {"geomButting", rule_butting},
      {"geomCoincident", rule_coincident}, {"geomOverlap", rule_overlap},
      {"geomButtOrCoin", rule_butt_or_coin}, {"geomButtOrOver", rule_butt_or_over},
      {"geomButtOnly", rule_butt_only}, {"geomCoinOnly", rule_coin_only},
      {"xprog", rule_xprog},
  };
  // A user's definition of a rule function's name gives way to the rule
  // function, which no user can redefine afterwards.
  for (const auto& [name, fn, most] : rows) {
    ilValue symbol = ilIntern(name);
    il::symbol_cell(symbol)->fn_flags &= uint8_t(~ilFnWriteProtected);
    ilValue cell = ilMakeBinary(reinterpret_cast<void*>(fn), IL_NLAMBDA, 0, most, "g");
    ilSetFunCellClass(symbol, cell, IL_NLAMBDA, 0, most);
    il::symbol_cell(symbol)->function = cell;
    iliSetFnWriteProtect(symbol);
  }
}

const verify::rule_program* compile_rules_file(const std::string& path, const verify::rule_host& host) {
  register_rule_functions();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    emit_message("vcStatRulesFailed", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  cache_entry& entry = cache[{path, host.scale()}];
  // The compiled rules stand while the file, the chosen switches and the
  // emptiness of the layers its conditions tested are as they were.
  bool same = entry.program && entry.modified.tv_sec == st.st_mtim.tv_sec &&
              entry.modified.tv_nsec == st.st_mtim.tv_nsec && entry.switches == verify::vcSwitchSignature();
  if (same)
    for (const auto& [name, empty] : entry.program->empty_layers)
      same = same && host.layer_figures(name).empty() == empty;
  if (same) return entry.program.get();
  entry.program = std::make_unique<verify::rule_program>();
  entry.modified = st.st_mtim;
  entry.switches = verify::vcSwitchSignature();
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
  if (!ok || entry.program->severity > 2 || entry.program->severity < 0) {
    emit_message("vcRulesFileErrors", path.c_str());
    cache.erase({path, host.scale()});
    return nullptr;
  }
  return entry.program.get();
}

int rules_file_loads() { return loads; }
void forget_compiled_rules() { cache.clear(); }

}  // namespace verify_rules
