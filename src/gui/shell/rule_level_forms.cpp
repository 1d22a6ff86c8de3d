// The rule level forms: the handlers that choose the active class, net or
// padstack and write its level's fields, named by the level ("class_",
// "net_", "pad_") and the field's key.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "database/design.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "database/layer_pair_clearance.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "gui/shell/setup_form.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/regions.h"
#include "selection/selection.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"
#include "runtime/variables.h"

namespace {

// Forgotten classes and the classes standing for a region's class pairs
// are never shown in the forms.
bool class_visible(const net_class_typ* cls) {
  return cls && !(cls->flags & (class_flag_bits::kForgotten | class_flag_bits::kRegionClass));
}

net_class_typ* first_visible_class() {
  for (int i = 1; i <= class_count(); ++i)
    if (net_class_typ* c = class_by_index(i); class_visible(c) && c->name) return c;
  return nullptr;
}

bool any_class() {
  for (int i = 1; i <= class_count(); ++i)
    if (!(class_by_index(i)->flags & class_flag_bits::kForgotten)) return true;
  return false;
}

// The row of the class in the list "class", which shows the visible ones.
int class_row(const net_class_typ* cls) {
  int row = 0;
  for (int i = 1; i <= class_count(); ++i) {
    const net_class_typ* c = class_by_index(i);
    if (c == cls) return row;
    if (class_visible(c)) ++row;
  }
  return -1;
}

void set_form_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

// The text a variable holds, empty when it has none.
std::string active_text(const char* variable) {
  char* text = gui_get_variable_string(variable, 1);
  std::string value = text ? text : "";
  free_string(text);
  return value;
}

// A level's rule for one layer: the sub-rule its layer rules give the
// layer, none when they give it none.
const rule_typ* rule_for_layer(const rule_typ* rule, const layer_typ* layer) {
  if (!layer) return nullptr;
  for (const layer_rule_cell* c = rule ? rule->layer_rules : nullptr; c; c = c->next)
    if (c->layer == layer->index) return c->rule;
  return nullptr;
}

net_class_typ* class_named_by(const char* variable) {
  char* text = gui_get_variable_string(variable, 1);
  net_class_typ* cls = text ? find_class(text) : nullptr;
  free_string(text);
  return cls && !(cls->flags & class_flag_bits::kForgotten) ? cls : nullptr;
}

// The class named by the next token, or none when it is missing or names
// no class.
net_class_typ* read_class_argument() {
  int code = 0;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return nullptr;
  net_class_typ* cls = find_class(name.c_str());
  return cls && !(cls->flags & class_flag_bits::kForgotten) ? cls : nullptr;
}

net_class_typ* choose_active_class(net_class_typ* cls) {
  if (!cls) cls = class_named_by("active_class");
  if (!cls && !any_class()) {
    emit_message("noClassesDefined");
    set_form_variable("active_class", "");
    return nullptr;
  }
  if (!cls) {
    cls = class_by_index(1);
    if (!class_visible(cls)) {
      set_form_variable("active_class", "");
      return nullptr;
    }
  }
  set_form_variable("active_class", cls->name);
  const int row = class_row(cls);
  int rows = 0;
  for (int i = 1; i <= class_count(); ++i) rows += class_visible(class_by_index(i));
  for (int i = 0; i < rows; ++i) gui_listvar_set_attribute("class", "active", i, i == row);
  if (!class_named_by("secondary_class")) set_form_variable("secondary_class", cls->name);
  return cls;
}

// A field the level sets shows its own value, else the inherited one (the
// blank rule's at the class level, the net's class's at the net level).
int32_t shown_length(const rule_typ* shown, const rule_typ* inherited, int32_t rule_typ::*field) {
  const rule_typ& blank = default_rule();
  if (!shown) return blank.*field;
  if (shown->*field != blank.*field || !inherited) return shown->*field;
  return inherited->*field != blank.*field ? inherited->*field : blank.*field;
}

void write_length(const char* level, const char* key, int32_t length) {
  char text[64];
  set_form_variable((std::string(level) + "_" + key).c_str(), format_length_field(length, text));
}

// The same for the real-valued fields, unset below zero.
double shown_real(const rule_typ* shown, const rule_typ* inherited, double rule_typ::*field) {
  const rule_typ& blank = default_rule();
  if (!shown) return blank.*field;
  if (shown->*field != blank.*field || !inherited) return shown->*field;
  return inherited->*field != blank.*field ? inherited->*field : blank.*field;
}

void write_real(const char* level, const char* key, double value) {
  char text[64];
  if (value < 0) std::snprintf(text, sizeof text, "-1");
  else std::snprintf(text, sizeof text, "%0.4f", value);
  set_form_variable((std::string(level) + "_" + key).c_str(), text);
}

// The levels whose forms show crosstalk and noise tables, with the prefix
// of their tables' names.
struct level_tables {
  const char* level;
  const char* prefix;
};
constexpr level_tables kRuleLevelTables[] = {
    {"class", "class"},          {"class_class", "clscls"}, {"class_class_layer", "clsclslyr"},
    {"class_layer", "classlyr"}, {"fromto", "fromto"},      {"fromto_layer", "fromtolyr"},
    {"group", "group"},          {"group_layer", "grplyr"}, {"grpset", "grpset"},
    {"grpset_layer", "grpsetlyr"}, {"layer", "layer"},      {"net", "net"},
    {"net_layer", "netlyr"},     {"pcb", "pcb"},            {"selected", "selnet"},
};

// The time-length factor is shown per user unit; none shows "0".
void write_factor_section(const char* level, const rule_typ* shown, const rule_typ* inherited) {
  const double factor = shown_real(shown, inherited, &rule_typ::time_length_factor);
  char text[64];
  if (factor > 0) std::snprintf(text, sizeof text, "%0.4f", factor * current_resolution() / electrical_resolution(0));
  else std::snprintf(text, sizeof text, "0");
  set_form_variable((std::string(level) + "_time_length_factor").c_str(), text);
  write_real(level, "restlayer_len_factor", shown_real(shown, inherited, &rule_typ::restricted_layer_length_factor));
}

void write_noise_section(const char* level, const rule_typ* shown, const rule_typ* inherited) {
  write_length(level, "sat_len", shown_length(shown, inherited, &rule_typ::saturation_length));
  write_real(level, "noise_max", shown_real(shown, inherited, &rule_typ::max_noise));
  for (const level_tables& t : kRuleLevelTables) {
    if (std::strcmp(t.level, level) != 0) continue;
    for (const char* kind : {"_parallel_noise_tbl", "_tandem_noise_tbl", "_parallel_xtalk_tbl", "_tandem_xtalk_tbl"})
      gui_update_listvar((std::string(t.prefix) + kind).c_str());
  }
}

}  // namespace

// Stand-in until the clearance, routing-switch, shielding and length
// sections are built: a level writes its wire width, its factors, its noise
// limits and tables, its test points and its switch and sample windows
// only.
void write_rule_sections(const char* level, const rule_typ* shown, const rule_typ* inherited) {
  write_length(level, "wire_width", shown_length(shown, inherited, &rule_typ::width));
  write_factor_section(level, shown, inherited);
  write_noise_section(level, shown, inherited);
  write_testpoint_section(level, shown);
  write_switch_sample(level, shown);
}

namespace {

// The sections a class or net form shows of the level's own rule alone:
// IC ties and strapping, and the width-by-pin tables.
void write_level_rule_extras(const char* level, const rule_typ* rule, const rule_typ* inherited) {
  write_tie_section(level, rule);
  write_strapping_section(level, rule);
  write_layer_width_flag(level, rule, inherited);
}

net_class_typ* write_class_level(net_class_typ* cls) {
  cls = choose_active_class(cls);
  write_rule_sections("class", cls ? cls->rule : nullptr, nullptr);
  write_level_rule_extras("class", cls ? cls->rule : nullptr, nullptr);
  return cls;
}

void write_class_layer_level(const net_class_typ* cls, const layer_typ* layer) {
  if (!cls || !layer) set_form_variable("active_class", "");
  write_rule_sections("class_layer", cls ? rule_for_layer(cls->rule, layer) : nullptr, nullptr);
}

void set_active_class(net_class_typ* cls) {
  if (!class_visible(cls)) cls = first_visible_class();
  set_form_variable("active_class", cls ? cls->name : "");
  for (const char* list : {"non_class_nets", "class_net", "class"}) gui_update_listvar(list);
}

net_typ* net_named_by(const char* variable) {
  char* text = gui_get_variable_string(variable, 1);
  net_typ* net = text ? find_net(text) : nullptr;
  free_string(text);
  return net;
}

// The net of the argument, else the one active_net names, else the first.
net_typ* choose_active_net(net_typ* net) {
  if (!net) net = net_named_by("active_net");
  if (!net) {
    net_iter it;
    net = it.first(false);
  }
  if (!net) {
    set_form_variable("active_net", " ");
    set_form_variable("active_signet", " ");
    emit_message("noNetsDefined");
    return nullptr;
  }
  set_form_variable("active_net", net->name);
  set_form_variable("active_signet", net->name);
  return net;
}

// The class rule as the net level inherits it: the rule of the net's first
// class that has one.
const rule_typ* net_class_rule(const net_typ* net) {
  for (const link_typ* l = net->classes; l; l = l->next)
    if (const auto* cls = static_cast<const net_class_typ*>(l->item); cls && cls->rule) return cls->rule;
  return nullptr;
}

// In IC mode the pad forms list only padstacks that join two layers and
// can be vias: via array templates and those a via of the via list uses.
bool pad_counts(const padstack_typ* pad) {
  if (!is_ic_mode()) return true;
  if (pad->zlo == pad->zhi) return false;
  if (pad->array & 1) return true;
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->p_pads == pad) return true;
  return false;
}

padstack_typ* padstack_named(const char* name) {
  if (!name) return nullptr;
  for (padstack_typ* p = first_padstack(); p; p = p->next)
    if (p->name && std::string(p->name) == name) return p;
  return nullptr;
}

padstack_typ* choose_active_pad(padstack_typ* pad) {
  if (!pad) {
    char* text = gui_get_variable_string("active_pad", 1);
    pad = padstack_named(text);
    free_string(text);
  }
  for (padstack_typ* p = first_padstack(); p && !pad; p = p->next)
    if (pad_counts(p)) pad = p;
  return pad;
}

// The position of the padstack in the list "pad", -1 when it is not shown.
int pad_row(const padstack_typ* pad) {
  int row = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!pad_counts(p)) continue;
    if (p == pad) return row;
    ++row;
  }
  return -1;
}

}  // namespace

// The padstack form: the active padstack's rule level and its via sites.
void setup_pad_rules() {
  int code = 0;
  std::string name;
  padstack_typ* pad =
      read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0 ? padstack_named(name.c_str()) : nullptr;
  pad = choose_active_pad(pad);
  // One padstack is active: the mark leaves the one chosen before.
  const int active_row = pad ? pad_row(pad) : -1;
  int row = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next)
    if (pad_counts(p)) gui_listvar_set_attribute("pad", "active", row, row == active_row), ++row;
  if (pad) {
    set_form_variable("active_pad", pad->name);
  } else {
    set_form_variable("active_pad", "");
  }
  write_rule_sections("pad", pad ? pad->rule : nullptr, nullptr);
  gui_update_listvar("via_site_xy");
  set_form_variable("pad_attach_via_site", pad && !(pad->flags & padstack_flags::kNoAttach) ? "on" : "off");
  set_form_variable("pad_use_via", pad && pad->attach_via ? "on" : "off");
  int via_row = 0;
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list, ++via_row)
    gui_listvar_set_attribute("via", "via_site", via_row, pad && v == pad->attach_via);
  set_form_variable("via_site_chbx", pad && !pad->sites.empty() ? "on" : "off");
}

namespace {

net_typ* read_net_argument() {
  int code = 0;
  std::string name;
  return read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0 ? find_net(name.c_str()) : nullptr;
}

net_typ* setup_net_level(net_typ* net) {
  net = choose_active_net(net);
  if (!net) {
    write_rule_sections("net", nullptr, nullptr);
    write_level_rule_extras("net", nullptr, nullptr);
    return nullptr;
  }
  // A net without its own rule shows what it inherits.
  const rule_typ* own = net->own_rule ? net->own_rule : &default_rule();
  write_rule_sections("net", own, net_class_rule(net));
  write_level_rule_extras("net", own, net_class_rule(net));
  return net;
}

void write_net_layer_level(const net_typ* net, const layer_typ* layer) {
  write_rule_sections("net_layer", net ? rule_for_layer(net->own_rule, layer) : nullptr, nullptr);
}

}  // namespace

// Stand-in until the net's fromtos and pair rule are shown: the net form
// shows the net level alone.
void setup_net_rules() { setup_net_level(read_net_argument()); }

// Stand-in until the pair rule section is built: the selected-net form
// shows the rule sections of the one selected net, not its pair rule.
void write_selected_rules(bool reporting) {
  net_typ* net = count_selected_nets() == 1 ? last_selected_net : nullptr;
  if (net && (net->flags & net_flags::kSelected)) {
    const rule_typ* own = net->own_rule ? net->own_rule : &default_rule();
    write_rule_sections("selected", own, net_class_rule(net));
    // The net forms follow the net they show.
    if (net_named_by("active_net") == net) setup_net_level(net);
    return;
  }
  if (reporting && !any_wire_selected()) emit_message("noNetSelected");
  write_rule_sections("selected", nullptr, &default_rule());
}

void setup_selected_rules() { write_selected_rules(true); }

namespace {

bool signal_layer(const layer_typ* l) { return l && !(l->kind_flags & layer_kind_bits::kPower); }

layer_typ* layer_named_by(const char* variable) {
  char* text = gui_get_variable_string(variable, 1);
  layer_typ* layer = text ? find_design_layer(text) : nullptr;
  free_string(text);
  return layer;
}

// The layer active_layer names, else the first signal layer.
layer_typ* choose_layer_by_guivar() {
  layer_typ* layer = layer_named_by("active_layer");
  for (int z = 1; z <= design_layer_count && !layer; ++z)
    if (signal_layer(layer_record(z))) layer = layer_record(z);
  return layer;
}

// The layer of the argument, else the one active_layer names, else the
// first signal layer; it is marked active in the list "siglayer", and the
// secondary layer is the active one while secondary_layer names none.
layer_typ* choose_active_layer(layer_typ* layer) {
  if (!layer || !layer->name) layer = layer_named_by("active_layer");
  for (int z = 1; z <= design_layer_count && !layer; ++z)
    if (signal_layer(layer_record(z))) layer = layer_record(z);
  if (!layer || !layer->name) {
    emit_message("noLayersDefined");
    set_form_variable("active_layer", " ");
    return nullptr;
  }
  set_form_variable("active_layer", layer->name);
  int row = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (!signal_layer(l)) continue;
    gui_listvar_set_attribute("siglayer", "active", row++, l == layer);
  }
  if (!layer_named_by("secondary_layer")) set_form_variable("secondary_layer", layer->name);
  return layer;
}

// The layer's stack-up: thickness and dielectric constant, "-1" unknown.
void write_layer_structure(const layer_typ* layer) {
  char text[64];
  set_form_variable("layer_thick", format_length_field(layer ? layer->thickness : -1, text));
  const double constant = layer ? layer->dielectric_constant : -1.0;
  if (constant < 0) std::snprintf(text, sizeof text, "-1");
  else std::snprintf(text, sizeof text, "%0.4f", constant);
  set_form_variable("layer_diel_const", text);
}

// The noise weight between the layer and the secondary layer, the weight
// the layer noise rules give that pair.
void write_layer_noise_weight(const layer_typ* layer, const layer_typ* secondary) {
  if (secondary && secondary->name) set_form_variable("secondary_layer", secondary->name);
  // The table holds the stack's own coupling until the rules change it.
  build_layer_coupling_table();
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", layer && secondary ? layer_coupling(layer->index, secondary->index) : 0.0);
  set_form_variable("layer_noise_weight", text);
}

layer_typ* setup_layer_level(layer_typ* layer) {
  layer = choose_active_layer(layer);
  if (layer) write_layer_noise_weight(layer, layer_named_by("secondary_layer"));
  write_rule_sections("layer", layer ? layer->layer_rule : nullptr, nullptr);
  return layer;
}

layer_typ* read_layer_argument() {
  int code = 0;
  std::string name;
  return read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0 ? find_design_layer(name.c_str()) : nullptr;
}

}  // namespace

namespace {

// -- fromtos ---------------------------------------------------------------

constexpr const char* kSoftSuffix = " (type soft)";

// A terminal a fromto may end at: a pin, a via or a virtual pin, or a port.
bool is_fromto_end(const term_typ* t) {
  if (!t) return false;
  const int k = t->node();
  return k == PIN || k == XYZ || k == VIA || k == SMD || (k == METAL && (t->flags2 & term_flags2::kPort));
}

// The text of a fromto end as the forms and their commands name it, empty
// when it has none.
std::string fromto_end_text(const term_typ* t) {
  if (!t || !t->name() || !*t->name()) return "";
  if (const place_typ* c = t->component(); c && c->name() && *c->name())
    return std::string(c->name()) + "-" + t->name();
  if (t->isVirtualMember()) return std::string("(virtual_pin ") + t->name() + ")";
  if (t->node() == METAL && (t->flags2 & term_flags2::kPort)) return std::string("(port ") + t->name() + ")";
  return "";
}

// The label of a fromto: its two ends, and the soft suffix for a soft one;
// empty when either end has no text.
std::string fromto_text(const guide_typ* g, bool soft) {
  if (!g) return "";
  const std::string from = fromto_end_text(g->from), to = fromto_end_text(g->to);
  if (from.empty() || to.empty()) return "";
  return from + " " + to + (soft ? kSoftSuffix : "");
}

bool is_fromto(const guide_typ* g) { return g && (g->flags & guide_flags::kFromTo); }

std::string strip_soft_suffix(const std::string& label) {
  const size_t n = std::strlen(kSoftSuffix);
  if (label.size() > n && label.compare(label.size() - n, n, kSoftSuffix) == 0) return label.substr(0, label.size() - n);
  return label;
}

guide_typ* find_fromto_in_chain(guide_typ* chain, const std::string& label, bool soft) {
  const std::string wanted = soft ? label + kSoftSuffix : label;
  for (guide_typ* g = chain; g; g = g->next)
    if (is_fromto(g) && !fromto_text(g, soft).empty() && fromto_text(g, soft) == wanted) return g;
  return nullptr;
}

void publish_fromto(const std::string& label, bool soft) {
  const std::string shown = strip_soft_suffix(label);
  set_form_variable("active_fromto", shown.empty() ? " " : shown.c_str());
  set_form_variable("isSoftFromto", soft ? "(type soft)" : "");
}

// The net's fromto of that label, its own fromtos before its soft ones.
guide_typ* find_fromto_by_label(net_typ* net, const std::string& label, bool* soft) {
  *soft = false;
  if (!net || label.empty()) return nullptr;
  guide_typ* g = find_fromto_in_chain(net->first_guides, label, false);
  if (!g && (g = find_fromto_in_chain(net->second_guides, label, true))) *soft = true;
  publish_fromto(g ? fromto_text(g, *soft) : "", *soft);
  return g;
}

// Publishes the first label, in natural order, of the chain's fromtos that
// join two fromto ends; true when there is one.
bool set_first_fromto_of_chain(guide_typ* chain, bool soft) {
  std::vector<std::string> labels;
  for (const guide_typ* g = chain; g; g = g->next)
    if (is_fromto(g) && is_fromto_end(g->from) && is_fromto_end(g->to))
      if (std::string label = fromto_text(g, soft); !label.empty()) labels.push_back(label);
  std::sort(labels.begin(), labels.end(),
            [](const std::string& a, const std::string& b) { return compare_natural(a.c_str(), b.c_str(), false) < 0; });
  publish_fromto(labels.empty() ? "" : labels.front(), !labels.empty() && soft);
  return !labels.empty();
}

// The net's default fromto, published: from its own chain, else from its
// soft one.
guide_typ* select_first_fromto(net_typ* net, bool* soft) {
  *soft = false;
  if (set_first_fromto_of_chain(net->first_guides, false))
    return find_fromto_in_chain(net->first_guides, strip_soft_suffix(active_text("active_fromto")), false);
  if (set_first_fromto_of_chain(net->second_guides, true)) {
    *soft = true;
    return find_fromto_in_chain(net->second_guides, active_text("active_fromto"), true);
  }
  return nullptr;
}

// Up to two fromto ends from the command line (a parenthesised end read
// whole), then an optional "(type soft)"; a text read becomes
// active_fromto.
std::string read_fromto_argument() {
  set_form_variable("isSoftFromto", "");
  int code = 0;
  std::string text;
  for (int end = 0; end < 2; ++end) {
    std::string token;
    if (read_token_text(&code, token, TOKEN_STRIP_QUOTES) != 0) break;
    std::string part = token;
    if (token == "(") {
      int depth = 1;
      std::string word;
      while (depth > 0 && read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0) {
        if (word == ")") {
          --depth;
          part += ")";
          continue;
        }
        if (part.back() != '(') part += " ";
        part += word;
        if (word == "(") ++depth;
      }
    }
    text += (text.empty() ? "" : " ") + part;
  }
  std::string token;
  if (read_token_text(&code, token, TOKEN_STRIP_QUOTES) == 0 && token == "(") {
    std::string type, soft, close;
    if (read_token_text(&code, type, TOKEN_STRIP_QUOTES) == 0 && type == "type" &&
        read_token_text(&code, soft, TOKEN_STRIP_QUOTES) == 0 && soft == "soft" &&
        read_token_text(&code, close, TOKEN_STRIP_QUOTES) == 0 && close == ")")
      set_form_variable("isSoftFromto", "(type soft)");
  }
  if (!text.empty()) set_form_variable("active_fromto", text.c_str());
  return text;
}

// The fromto the text names in the net active_fromto_signet names, else
// that net's default fromto; none without such a net.
guide_typ* choose_active_fromto(std::string text, bool* soft) {
  *soft = false;
  if (text.empty()) text = active_text("active_fromto");
  net_typ* active = choose_active_net(nullptr);
  const std::string signet = active_text("active_fromto_signet");
  net_typ* net = signet.empty() ? nullptr : find_net(signet.c_str());
  guide_typ* fromto = nullptr;
  if (signet.empty()) {
    set_form_variable("active_fromto_signet", " ");
    set_form_variable("active_signet", "");
    set_form_variable("active_fromto", " ");
    set_form_variable("isSoftFromto", "");
  } else {
    if (active && !active->isPower()) {
      set_form_variable("active_net", signet.c_str());
      set_form_variable("active_signet", signet.c_str());
    }
    if (text != " " && !text.empty()) fromto = find_fromto_by_label(net, strip_soft_suffix(text), soft);
    if (!fromto && net) fromto = select_first_fromto(net, soft);
  }
  // The fromto's row among the net's fromtos, its own ones first.
  int row = 0, at = 0;
  for (guide_typ* chain : {net ? net->first_guides : nullptr, net ? net->second_guides : nullptr})
    for (const guide_typ* g = chain; g; g = g->next)
      if (is_fromto(g)) {
        if (g == fromto) row = at;
        ++at;
      }
  for (int i = 0; i < at; ++i) gui_listvar_set_attribute("fromto", "active", i, i == row && fromto);
  for (const char* list : {"fromto", "fromto_signet", "selected_fromto_signet", "signet"}) gui_update_listvar(list);
  gui_update_listvar("slt_netpin_tbl");
  return fromto;
}

const rule_typ* fromto_rule_of(const guide_typ* g) { return g ? (g->fromto_rule ? g->fromto_rule : g->own_rule) : nullptr; }

guide_typ* write_fromto_level(guide_typ* fromto, const std::string& text) {
  bool soft = false;
  if (!fromto) fromto = choose_active_fromto(text, &soft);
  for (const char* level : {"fromto", "fromto_signet"}) write_rule_sections(level, fromto_rule_of(fromto), nullptr);
  return fromto;
}

void write_fromto_layer_level(const guide_typ* fromto, const layer_typ* layer) {
  write_rule_sections("fromto_layer", fromto ? rule_for_layer(fromto_rule_of(fromto), layer) : nullptr, nullptr);
}

void setup_fromto_and_layer(guide_typ* fromto, layer_typ* layer, const std::string& text) {
  layer = setup_layer_level(choose_active_layer(layer));
  choose_active_net(nullptr);
  fromto = write_fromto_level(fromto, text);
  write_fromto_layer_level(fromto, layer);
}

void setup_class_and_layer(net_class_typ* cls, layer_typ* layer) {
  layer = setup_layer_level(layer);
  write_class_layer_level(write_class_level(cls), layer);
}

void setup_net_layer(net_typ* net, layer_typ* layer) {
  layer = setup_layer_level(layer);
  write_net_layer_level(setup_net_level(net), layer);
}

// Written by the layer form for every level that has a per-layer rule.
group_typ* setup_group_layer(group_typ* group, layer_typ* layer);
group_set_typ* setup_grpset_layer(group_set_typ* set, layer_typ* layer);
void write_class_class_layer_level(const net_class_typ* cls, const net_class_typ* secondary, const layer_typ* layer);
net_class_typ* class_from_guivar(const char* variable);
void write_class_class_ilayer(const net_class_typ* cls, const net_class_typ* secondary);
void write_layer_pair_ilayer(const char* name, const inter_layer_typ* list);

}  // namespace

// The layer form shows the layer level, its stack-up, the class, fromto,
// group, group set and net levels on the layer, the design's clearances
// between the active layer pair and the class pair level on the layer.
void setup_layer_rules() {
  layer_typ* layer = setup_layer_level(read_layer_argument());
  write_layer_structure(layer);
  if (any_class()) setup_class_and_layer(nullptr, layer);
  setup_fromto_and_layer(nullptr, layer, "");
  if (first_group()) setup_group_layer(nullptr, layer);
  if (first_group_set()) setup_grpset_layer(nullptr, layer);
  setup_net_layer(nullptr, layer);
  write_layer_pair_ilayer("pcb", design_default_rule().inter_layer);
  write_class_class_layer_level(class_from_guivar("active_class"), class_from_guivar("secondary_class"), layer);
}

// Stand-in until the use lists are shown: the fromto form shows the fromto
// and fromto/layer levels of the fromto named, else the active one.
void setup_fromto_rules() {
  const std::string text = read_fromto_argument();
  setup_fromto_and_layer(write_fromto_level(nullptr, text), nullptr, text);
}

// The fromto/layer form: the layer, then the fromto ends.
void setup_fromto_layer_rules() {
  layer_typ* layer = read_layer_argument();
  setup_fromto_and_layer(nullptr, layer, read_fromto_argument());
}

// The class/layer form: the layer named, else the active one, for the
// active class.
void setup_class_layer_rules() { setup_class_and_layer(nullptr, read_layer_argument()); }

// The net/layer form: the layer, then the net, each named or the active one.
void setup_net_layer_rules() {
  layer_typ* layer = read_layer_argument();
  setup_net_layer(read_net_argument(), layer);
}

// The layer the noise weight pairs with the active one: the layer named,
// else the one secondary_layer names, else the first signal layer; the
// active layer is the one active_layer names, else the secondary one.
void setup_secondary_layer() {
  layer_typ* secondary = read_layer_argument();
  if (!secondary) secondary = layer_named_by("secondary_layer");
  for (int z = 1; z <= design_layer_count && !secondary; ++z)
    if (signal_layer(layer_record(z))) secondary = layer_record(z);
  layer_typ* active = layer_named_by("active_layer");
  if (!active) active = secondary;
  if (!secondary || !secondary->name) return;
  set_form_variable("secondary_layer", secondary->name);
  gui_update_listvar("siglayer");
  setup_layer_level(active);
  write_layer_pair_ilayer("pcb", design_default_rule().inter_layer);
}

namespace {

// The groups the list "group" shows: neither deleted nor of a kind left out
// of the group operations.
bool group_listed(const group_typ* g) {
  return g && !(g->flags & (group_flag_bits::kDeleted | group_flag_bits::kKindMask));
}

// The group of the argument, else the one active_group names, else the
// first group when it is listed; it is marked active in the list "group".
group_typ* choose_active_group(group_typ* group) {
  if (!group) {
    char* text = gui_get_variable_string("active_group", 1);
    group = text ? find_group(text) : nullptr;
    free_string(text);
  }
  if (!group && !first_group()) {
    emit_message("noGroupsDefined");
    set_form_variable("active_group", " ");
    return nullptr;
  }
  if (!group && group_listed(first_group())) group = first_group();
  if (!group || !group->name) {
    set_form_variable("active_group", " ");
    group = nullptr;
  } else {
    set_form_variable("active_group", group->name);
  }
  int row = 0;
  for (const group_typ* g = first_group(); g; g = g->next)
    if (group_listed(g)) gui_listvar_set_attribute("group", "active", row++, g == group);
  return group;
}

void set_active_group(const group_typ* group) {
  for (const group_typ* g = first_group(); g && !group; g = g->next)
    if (group_listed(g) && g->name) group = g;
  set_form_variable("active_group", group && group->name ? group->name : " ");
  for (const char* list : {"group_fromto", "group", "non_grpset_groups"}) gui_update_listvar(list);
}

}  // namespace

namespace {

// The group named by the next token, without regard to case.
group_typ* read_group_argument() {
  int code = 0;
  std::string name;
  group_typ* group = nullptr;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0)
    for (group_typ* g = first_group(); g && !group; g = g->next)
      if (g->name && strcasecmp(g->name, name.c_str()) == 0) group = g;
  return group;
}

group_typ* setup_group_layer(group_typ* group, layer_typ* layer) {
  layer = choose_active_layer(layer);
  group = choose_active_group(group);
  write_rule_sections("group_layer", group ? rule_for_layer(group->rule, layer) : nullptr, nullptr);
  return group;
}

}  // namespace

// Stand-in until the group's pair rule and its use lists are shown: the
// group form shows the group level and the group/layer level.
void setup_group_rules() {
  group_typ* group = setup_group_layer(read_group_argument(), nullptr);
  write_rule_sections("group", group ? group->rule : nullptr, nullptr);
  set_active_group(group);
}

// The group/layer form: the layer, then the group, each named or the
// active one.
void setup_group_layer_rules() {
  layer_typ* layer = read_layer_argument();
  setup_group_layer(read_group_argument(), layer);
}

namespace {

bool grpset_visible(const group_set_typ* s) { return s && !(s->flags & group_set_flag_bits::kDeleted); }

// The group set of the argument, else the one active_grpset names, else
// the first one when it is visible; it is marked active in the list
// "grpset".
group_set_typ* choose_active_grpset(group_set_typ* set) {
  if (!set) {
    char* text = gui_get_variable_string("active_grpset", 1);
    set = text ? find_group_set(text) : nullptr;
    free_string(text);
  }
  if (!set && grpset_visible(first_group_set())) set = first_group_set();
  if (!set) {
    emit_message("noGroupSetsDefined");
    set_form_variable("active_grpset", " ");
    return nullptr;
  }
  set_form_variable("active_grpset", set->name ? set->name : " ");
  int row = 0;
  for (const group_set_typ* s = first_group_set(); s; s = s->next)
    if (grpset_visible(s)) gui_listvar_set_attribute("grpset", "active", row++, s == set);
  return set;
}

void set_active_grpset(const group_set_typ* set) {
  if (!grpset_visible(set)) set = nullptr;
  for (const group_set_typ* s = first_group_set(); s && !set; s = s->next)
    if (grpset_visible(s) && s->name) set = s;
  set_form_variable("active_grpset", set && set->name ? set->name : " ");
  for (const char* list : {"non_grpset_groups", "grpset", "grpset_grp"}) gui_update_listvar(list);
}

}  // namespace

namespace {

// The group set named by the next token, without regard to case.
group_set_typ* read_grpset_argument() {
  int code = 0;
  std::string name;
  group_set_typ* set = nullptr;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0)
    for (group_set_typ* s = first_group_set(); s && !set; s = s->next)
      if (s->name && strcasecmp(s->name, name.c_str()) == 0) set = s;
  return set;
}

group_set_typ* setup_grpset_layer(group_set_typ* set, layer_typ* layer) {
  layer = choose_active_layer(layer);
  set = choose_active_grpset(set);
  write_rule_sections("grpset_layer", set ? rule_for_layer(set->rule, layer) : nullptr, nullptr);
  return set;
}

}  // namespace

// Stand-in until the group set's use lists are shown: the group set form
// shows the group set level and the group set/layer level.
void setup_groupset_rules() {
  group_set_typ* set = setup_grpset_layer(read_grpset_argument(), nullptr);
  write_rule_sections("grpset", set ? set->rule : nullptr, nullptr);
  set_active_grpset(set);
}

// The group set/layer form: the layer, then the group set, each named or
// the active one.
void setup_grpset_layer_rules() {
  layer_typ* layer = read_layer_argument();
  setup_grpset_layer(read_grpset_argument(), layer);
}

// The layer set form: the set named (case ignored), else the first
// visible one with a name, becomes active_layerset, and the lists of the
// set's layers and of the others follow it.
void setup_layerset_rules() {
  const auto visible = [](const layer_set_typ* s) { return s && !(s->flags & layer_set_flag_bits::kForgotten); };
  int code = 0;
  std::string name;
  const layer_set_typ* set = nullptr;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0)
    for (const layer_set_typ* s = first_layer_set(); s && !set; s = s->next)
      if (visible(s) && s->name && strcasecmp(s->name, name.c_str()) == 0) set = s;
  for (const layer_set_typ* s = first_layer_set(); s && !set; s = s->next)
    if (visible(s) && s->name) set = s;
  set_form_variable("active_layerset", set ? set->name : "");
  for (const char* list : {"non_layerset_layers", "layerset_layer", "layerset"}) gui_update_listvar(list);
}

namespace {

// The class the variable names, else the first visible class.
net_class_typ* class_from_guivar(const char* variable) {
  net_class_typ* cls = class_named_by(variable);
  return cls ? cls : first_visible_class();
}

// The rule between two classes as the class pair rules give it (the rule
// read for the pair, not a copy); the blank rule fills what it leaves
// unset.
void write_class_class_level(const net_class_typ* cls, const net_class_typ* secondary) {
  const rule_typ* rule = cls && secondary ? read_pair_rule(cls->index, secondary->index) : nullptr;
  write_rule_sections("class_class", rule, &default_rule());
}

void write_class_class_layer_level(const net_class_typ* cls, const net_class_typ* secondary, const layer_typ* layer) {
  const rule_typ* rule = cls && secondary ? read_pair_rule(cls->index, secondary->index) : nullptr;
  write_rule_sections("class_class_layer", rule_for_layer(rule, layer), &default_rule());
}

}  // namespace

// The class form shows the class, class/layer, class pair, the class
// pair's inter-layer and class pair/layer levels.
void setup_class_rules() {
  net_class_typ* cls = read_class_argument();
  setup_class_and_layer(cls, nullptr);
  set_active_class(cls ? cls : class_named_by("active_class"));
  write_class_class_level(class_named_by("active_class"), class_from_guivar("secondary_class"));
  write_class_class_ilayer(class_named_by("active_class"), class_from_guivar("secondary_class"));
  write_class_class_layer_level(class_named_by("active_class"), class_from_guivar("secondary_class"),
                                layer_named_by("active_layer"));
}

// The second class of the class pair forms: the class named, else the one
// secondary_class names, else the first visible class; a hidden class
// shows as none.
// The form shows the class pair, its inter-layer and its class pair/layer
// levels with the class named (no pair without one).
void setup_secondary_class() {
  layer_typ* layer = choose_layer_by_guivar();
  net_class_typ* named = read_class_argument();
  net_class_typ* secondary = named ? named : class_from_guivar("secondary_class");
  if (!secondary && class_count() > 0) secondary = class_by_index(1);
  set_form_variable("secondary_class", class_visible(secondary) ? secondary->name : "");
  gui_update_listvar("class");
  write_class_class_level(class_from_guivar("active_class"), named);
  write_class_class_ilayer(class_from_guivar("active_class"), named);
  write_class_class_layer_level(class_from_guivar("active_class"), named, layer);
}

// The class pair form: the classes active_class and secondary_class name.
void setup_class_class_rules() {
  if (!any_class()) emit_message("noClassesDefined");
  write_class_class_level(class_from_guivar("active_class"), class_from_guivar("secondary_class"));
}

// The class pair/layer form: the same classes on the active layer.
void setup_class_class_layer_rules() {
  layer_typ* layer = choose_layer_by_guivar();
  if (!any_class()) emit_message("noClassesDefined");
  write_class_class_layer_level(class_from_guivar("active_class"), class_from_guivar("secondary_class"), layer);
}

namespace {

// The region named by the next token, without regard to case.
rule_region* read_region_argument() {
  int code = 0;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return nullptr;
  for (rule_region* r = rule_region_list; r; r = r->next)
    if (r->name && strcasecmp(r->name, name.c_str()) == 0) return r;
  return nullptr;
}

// The region of the argument, else the one active_region names, else the
// first; it is marked active in the list "region".
rule_region* choose_active_region(rule_region* region, bool quiet) {
  if (!region) {
    char* text = gui_get_variable_string("active_region", 1);
    region = text ? find_region(text) : nullptr;
    free_string(text);
  }
  if (!region) region = rule_region_list;
  if (!region) {
    if (!quiet) emit_message("noRegionsDefined");
    set_form_variable("active_region", "");
    return nullptr;
  }
  set_form_variable("active_region", region->name ? region->name : "");
  int row = 0;
  for (const rule_region* r = rule_region_list; r; r = r->next) gui_listvar_set_attribute("region", "active", row++, r == region);
  return region;
}

// A region of class pairs shows the rule of each pair of its classes, one
// pair after the other, a pair met in both directions once; any other
// region shows its own rule.
void write_region_level(const rule_region* region) {
  if (!region || !region->class_to_class) {
    set_form_variable("region_is_clscls", "on");
    write_rule_sections("region", region ? region->rule : nullptr, nullptr);
    return;
  }
  set_form_variable("region_is_clscls", "off");
  for (int i = 1; i <= class_count(); ++i) {
    const net_class_typ* cls = class_by_index(i);
    if (!cls || cls->region != region) continue;
    for (int j = 1; j <= class_count(); ++j) {
      const rule_typ* rule = read_pair_rule(i, j);
      if (!rule || (j < i && rule == read_pair_rule(j, i))) continue;
      write_rule_sections("region", rule, &default_rule());
    }
  }
}

}  // namespace

// The region form: the region named, else the active one.
void setup_region_rules() { write_region_level(choose_active_region(read_region_argument(), false)); }

// The component form: the lists of components and of the active
// component's pins follow the design.
void setup_active_comp() {
  for (const char* list : {"comp", "comp_pin"}) gui_update_listvar(list);
}

// The inter-layer clearance forms: clearances by layer depth for the design
// and for the active class pair, and by the pair of active layers.
namespace {

struct ilayer_cell {
  const char* key;
  int a, b;
};
// The forms' field order; pin to SMD is "pin_smd" here, unlike the
// clearance section.
constexpr ilayer_cell kIlayerCells[] = {
    {"area_area", RULE_AREA, RULE_AREA}, {"area_pin", RULE_AREA, RULE_PIN},   {"area_smd", RULE_AREA, RULE_SMD},
    {"area_via", RULE_AREA, RULE_VIA},   {"area_wire", RULE_AREA, RULE_WIRE}, {"area_test", RULE_AREA, RULE_TEST},
    {"pin_pin", RULE_PIN, RULE_PIN},     {"pin_smd", RULE_PIN, RULE_SMD},     {"pin_via", RULE_PIN, RULE_VIA},
    {"pin_wire", RULE_PIN, RULE_WIRE},   {"pin_test", RULE_PIN, RULE_TEST},   {"smd_smd", RULE_SMD, RULE_SMD},
    {"smd_via", RULE_SMD, RULE_VIA},     {"smd_wire", RULE_SMD, RULE_WIRE},   {"smd_test", RULE_SMD, RULE_TEST},
    {"via_via", RULE_VIA, RULE_VIA},     {"via_wire", RULE_VIA, RULE_WIRE},   {"via_test", RULE_VIA, RULE_TEST},
    {"wire_wire", RULE_WIRE, RULE_WIRE}, {"wire_test", RULE_WIRE, RULE_TEST}, {"test_test", RULE_TEST, RULE_TEST},
};

// A zero clearance shows as none: the fields send back only what is set.
void write_ilayer_matrix(const std::string& name, const char* kind, const inter_layer_typ* entry) {
  set_form_variable((name + "_global_ilayerpair").c_str(), "");
  set_form_variable((name + "_ilayerdepth_all").c_str(), "");
  for (const ilayer_cell& c : kIlayerCells) {
    char text[64];
    const int32_t v = entry ? scale_inter_layer_clearance(entry->clearance[c.a][c.b]) : -1;
    format_length_field(v > 0 ? v : -1, text);
    set_form_variable((name + "_" + kind + "_" + c.key).c_str(), text);
  }
}

const inter_layer_typ* depth_entry(const inter_layer_typ* list, int depth) {
  for (const inter_layer_typ* il = list; il; il = il->next)
    if (il->all_layers == depth) return il;
  return nullptr;
}

int variable_integer(const char* name, bool* present) {
  char* text = gui_get_variable_string(name, 1);
  *present = text != nullptr;
  const int value = text ? std::atoi(text) : 0;
  free_string(text);
  return value;
}

// The depth the forms work with: the argument, else inter_layer_depth
// (created as 1); at least 1 and at most the number of layers less one.
int ilayer_depth_value() {
  int code = 0;
  std::string word;
  int depth = 0;
  if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    depth = std::atoi(word.c_str());
  } else {
    bool present = false;
    depth = variable_integer("inter_layer_depth", &present);
    if (!present) {
      set_form_variable("inter_layer_depth", "1");
      depth = 1;
    }
  }
  depth = std::max(depth, 1);
  if (depth > design_layer_count - 1) {
    const std::string most = std::to_string(design_layer_count - 1);
    emit_message("maxLayerDepth", most.c_str());
    depth = design_layer_count - 1;
  }
  return depth;
}

void write_pcb_ilayer_depth(const char* name, int depth) {
  write_ilayer_matrix(name, "ilayerdepth", depth_entry(design_default_rule().inter_layer, depth));
}

void write_class_pair_ilayer(const char* name, int depth, const net_class_typ* cls, const net_class_typ* secondary) {
  if (!name || !*name || depth < 0) return;
  const inter_layer_typ* entry = nullptr;
  if (cls && secondary) {
    const rule_typ* rule = read_pair_rule(cls->index, secondary->index);
    entry = rule ? depth_entry(rule->inter_layer, depth) : nullptr;
  } else {
    emit_message("noClassesDefined");
  }
  write_ilayer_matrix(name, "ilayerdepth", entry);
}

// The class forms show the class pair at the depth the depth forms last
// chose; before any, nothing.
void write_class_class_ilayer(const net_class_typ* cls, const net_class_typ* secondary) {
  char* text = gui_get_variable_string("inter_layer_depth", 1);
  const int depth = text && *text ? std::atoi(text) : -1;
  free_string(text);
  if (depth >= 0) write_class_pair_ilayer("c_c", depth, cls, secondary);
}

// The layer a variable names, else the first layer of the table, whose name
// the variable then takes.
int layer_number_by(const char* variable) {
  if (const layer_typ* layer = layer_named_by(variable)) return layer->index;
  const layer_typ* first = design_layer_count > 0 ? layer_record(1) : nullptr;
  set_form_variable(variable, first && first->name ? first->name : "");
  return 1;
}

void write_layer_pair_ilayer(const char* name, const inter_layer_typ* list) {
  const int active = layer_number_by("active_layer");
  const int secondary = layer_number_by("secondary_layer");
  const inter_layer_typ* entry = nullptr;
  for (const inter_layer_typ* il = list; il && !entry; il = il->next)
    if (il->all_layers == 0 && ((il->first_layer == active && il->last_layer == secondary) ||
                                (il->first_layer == secondary && il->last_layer == active)))
      entry = il;
  write_ilayer_matrix(name, "ilayerpair", entry);
}

}  // namespace

void setup_ilayer_rules() {
  int code = 0;
  std::string word;
  if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return;
  if (word == "set_depth" || word == "all_depth") {
    const int depth = ilayer_depth_value();
    if (word == "set_depth") set_form_variable("inter_layer_depth", depth > 0 ? std::to_string(depth).c_str() : "");
    if (any_class())
      write_class_pair_ilayer("c_c", depth, class_from_guivar("active_class"), class_from_guivar("secondary_class"));
    write_pcb_ilayer_depth("pcb", depth);
  } else if (word == "c_c_depth") {
    const int depth = ilayer_depth_value();
    set_form_variable("cls_cls_ilayer_dep", std::to_string(depth).c_str());
    write_class_pair_ilayer("c_c", depth, class_from_guivar("active_class"), class_from_guivar("secondary_class"));
  } else if (word == "pcb_depth") {
    write_pcb_ilayer_depth("pcb", ilayer_depth_value());
  } else if (word == "pair") {
    write_layer_pair_ilayer("pcb", design_default_rule().inter_layer);
  }
}
