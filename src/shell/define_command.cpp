#include "shell/define_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/routing/bus_links.h"
#include "database/comp_order.h"
#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/reader_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "gui/shell/listvar.h"
#include "reader/keepouts.h"
#include "database/keywords.h"
#include "reader/net_rule_checks.h"
#include "reader/network_rule_items.h"
#include "reader/network_rules.h"
#include "reader/network_section.h"
#include "reader/padstack_reader.h"
#include "reader/reader_services.h"
#include "reader/region_reader.h"
#include "reader/structure_section.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/refresh.h"
#include "route/global/groute_stages.h"
#include "route/global/layer_directions.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/constraints.h"
#include "rules/noise_tables.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/definitions_snapshot.h"
#include "shell/define_placement.h"
#include "route/compaction/alignment_commands.h"
#include "shell/define_io_ports.h"
#include "shell/define_objects.h"
#include "shell/define_pin_rules.h"
#include "shell/define_pins.h"
#include "selection/ports.h"
#include "selection/selection.h"
#include "shell/design_routines.h"
#include "shell/pin_antenna_command.h"
#include "shell/rule_edit.h"
#include "undo/undo.h"
#include "undo/undo_keepouts.h"

namespace {

int classes_with_members() {
  int n = 0;
  for (net_class_typ* c = first_class(); c; c = c->next)
    if (c->nets) ++n;
  return n;
}

int groups_with_members() {
  int n = 0;
  for (group_typ* g = first_group(); g; g = g->next)
    if (g->members) ++n;
  return n;
}

int group_sets_with_groups() {
  int n = 0;
  for (group_set_typ* s = first_group_set(); s; s = s->next)
    if (s->groups) ++n;
  return n;
}

// The command marks of the rules a definition gave its holder.
void mark_command_rules(const rule_typ* rule, long long kind, long long via_bit, long long layer_bit) {
  if (!rule) return;
  rule_kind_marks.command |= kind;
  if (via_bit && rule->use_via) rule_kind_marks.command |= via_bit;
  if (layer_bit && (rule->use_layer || rule->use_layerset)) rule_kind_marks.command |= layer_bit;
}

// (class name ...): a redefinition that fails gets its old rule back.  The
// class's nets follow its new rules: their order and their length
// constraints; the rules are then checked against each other and the
// members' pins.
int define_class() {
  const int before = classes_with_members();
  rule_typ* backup = clone_rule(nullptr);
  net_class_typ* cls = nullptr;
  const int result = read_class(backup, &cls);
  const int kind = backup->reorder, variant = backup->daisy_type;
  free_scratch_rule(backup);
  if (result != 0) return result;
  grow_pair_rule_table();
  rebuild_class_rules();
  if (cls) {
    if (cls->rule && cls->rule->reorder && (cls->rule->reorder != kind || cls->rule->daisy_type != variant))
      order_rule_changed(cls->working_rule, nullptr, kind, variant);
    build_class_constraints(cls);
    net_rule_holder holder;
    holder.rule = cls->rule;
    for (const link_typ* l = cls->nets; l; l = l->next) {
      auto* net = static_cast<net_typ*>(l->item);
      build_net_constraints(net);
      holder.nets.push_back(net);
    }
    check_net_rules(&holder, nullptr, net_check::kAll);
    mark_command_rules(cls->rule, rule_kind_bits::kClass, rule_kind_bits::kClassVia, rule_kind_bits::kClassLayer);
  }
  if (cls && classes_with_members() > before) gui_set_variable("active_class", cls->name, nullptr, 2);
  return 0;
}

int define_net() {
  link_typ* nets = nullptr;
  const int result = read_net(&nets, false, true);
  const net_typ* last = nullptr;
  for (link_typ* l = nets; l; l = l->next) {
    auto* net = static_cast<net_typ*>(l->item);
    refresh_net_after_change(net);
    check_net_rules(nullptr, net, net_check::kAll);
    mark_command_rules(net->own_rule, rule_kind_bits::kNet, rule_kind_bits::kNetVia, rule_kind_bits::kNetLayer);
    last = net;
  }
  free_links(nets);
  if (result == 0 && last) gui_set_variable("active_net", last->name, nullptr, 2);
  return result;
}

int define_region() {
  set_rule_cache_deferral(true);
  const int result = read_region(1);
  set_rule_cache_deferral(false);
  if (result == 0) {
    const rule_region* last = nullptr;
    for (const rule_region* r = rule_region_list; r; r = r->next) last = r;
    if (last) mark_command_rules(last->rule, rule_kind_bits::kRegion, 0, 0);
    if (last && last->name) gui_set_variable("active_region", last->name, nullptr, 2);
  }
  return result;
}

// The new keepout's net, terminal and shapes are recorded as made; the list
// that names it is recorded after them by the definition's edit, so that
// undo puts the former list back while the net still exists and redo makes
// the net again before the list names it.
int define_keepout(const char* keyword) {
  keepout_read_flags flags;
  flags.own_net = flags.interactive = flags.make_terminal = flags.zone_now = true;
  flags.numbers_name_keepouts = true;
  flags.keep_polygons = true;
  // A new keepout joins the end of the list, which keeps its length when
  // the new one replaces a numbered one.
  const std::vector<design_keepout>& list = design_keepouts();
  const net_typ* last = list.empty() ? nullptr : list.back().net;
  shape_typ* shapes = nullptr;
  const int result = read_keepout(&shapes, nullptr, keyword, flags);
  if (result == 0 && !list.empty() && list.back().net != last) record_keepout_net_created(list.back().net);
  // The global cells' capacities were measured without the new keepout.
  if (result == 0) groute_free_data();
  return result;
}

// The keyword's reader; -2 for a keyword without one.
int define_keyword(const char* k) {
  if (word_is(k, "class")) return define_class();
  if (word_is(k, "layer_set")) return read_layer_set();
  if (word_is(k, "group")) {
    const int before = groups_with_members();
    group_typ* group = nullptr;
    const int result = read_group(1, &group);
    if (result != 0) return result;
    compile_fromto_group_rules();
    if (group) mark_command_rules(group->rule, rule_kind_bits::kGroup, rule_kind_bits::kGroupVia, rule_kind_bits::kGroupLayer);
    if (groups_with_members() > before) {
      const group_typ* last = nullptr;
      for (const group_typ* g = first_group(); g; g = g->next)
        if (g->members) last = g;
      if (last) gui_set_variable("active_group", last->name, nullptr, 2);
    }
    return 0;
  }
  if (word_is(k, "group_set")) {
    const int before = group_sets_with_groups();
    group_set_typ* set = nullptr;
    const int result = read_group_set(&set);
    if (result != 0) return result;
    compile_fromto_group_rules();
    compile_member_rules();
    if (set) mark_command_rules(set->rule, rule_kind_bits::kGroup, rule_kind_bits::kGroupVia, rule_kind_bits::kGroupLayer);
    if (group_sets_with_groups() > before) gui_set_variable("active_grpset", set ? set->name : "", nullptr, 2);
    return 0;
  }
  if (word_is(k, "net")) return define_net();
  if (word_is(k, "padstack")) return read_define_padstack();
  if (word_is(k, "class_pair") || word_is(k, "class_class")) {
    const int result = read_class_pair(nullptr);
    if (result == 0) rule_kind_marks.command |= rule_kind_bits::kClassPair;
    return result;
  }
  if (word_is(k, "bundle")) return read_bundle(1);
  if (word_is(k, "pair")) return read_pair_section(1);
  if (word_prefix(k, "layer_noise_weight", 11)) return read_layer_noise_weights();
  if (word_is(k, "plant_via")) return read_plant_via(true);
  if (word_is(k, "region")) return define_region();
  if (word_is(k, "noise_table")) return read_noise_table();
  if (word_is(k, "default_input_pin_noise_margin")) return read_default_input_pin_noise_margin();
  if (keepout_owner_kind(k) != 0) return define_keepout(k);
  if (is_ic_mode()) {
    if (word_is(k, "identify_port_loc")) {
      int32_t x = 0, y = 0;
      if (read_dimension_or_report(&x, "identify_port_loc") != 0 ||
          read_dimension_or_report(&y, "identify_port_loc") != 0)
        return 1;
      pick_port_locations(x, y);
      return 0;
    }
    // The port makers report what they refuse; their records go into this
    // command.
    // port_net first: "port_" would take it for port_texting.
    if (word_is(k, "port_net") || word_prefix(k, "net_for_port_texting", 8)) return define_net_ports_with_record(2) == 0 ? 0 : 1;
    if (word_is(k, "port") || word_prefix(k, "port_texting", 5)) return define_port_with_record(2) == 0 ? 0 : 1;
    if (word_prefix(k, "pin_antenna", 7)) return define_pin_antenna();
    if (word_prefix(k, "groute_layer_dir", 8)) return groute_layer_dir_command(false);
  }
  // Pin models are defined nowhere else: the definition reads nothing and
  // succeeds, and the list that shows them is refreshed.
  if (word_is(k, "pin_model")) {
    gui_update_listvar("pin_model");
    return 0;
  }
  if (const int result = define_object_keyword(k); result != -2) return result;
  if (const int result = define_ic_keyword(k); result != -2) return result;
  if (const int result = define_pin_rule_keyword(k); result != -2) return result;
  if (const int result = define_io_port_keyword(k); result != -2) return result;
  if (const int result = define_alignment(k); result != -2) return result;
  if (const int result = define_pin_keyword(k); result != -2) return result;
  if (const int result = define_placement_keyword(k); result != -2) return result;
  return -2;
}

// The keyword and the first name of a definition's text "(keyword name
// ...)", for what the command must save before it reads.
struct definition_head {
  std::string keyword, name;
};
definition_head head_of(const char* text) {
  definition_head head;
  const char* p = text;
  auto skip_space = [&p] {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  };
  auto word = [&p](std::string& out) {
    const char quote = *p == '"' || *p == '\'' ? *p : 0;
    if (quote) ++p;
    while (*p && (quote ? *p != quote : std::strchr(" \t\r\n()", *p) == nullptr)) out += *p++;
    if (quote && *p) ++p;
  };
  skip_space();
  if (*p != '(') return head;
  ++p;
  skip_space();
  word(head.keyword);
  skip_space();
  word(head.name);
  return head;
}

// The parts a definition of that keyword changes beyond the holders.
unsigned parts_of(const std::string& keyword, const char* text) {
  namespace d = definition_parts;
  const char* k = keyword.c_str();
  unsigned parts = std::strstr(text, "class_pair") || std::strstr(text, "class_class") ? d::kClassPairs : 0;
  if (word_is(k, "region")) parts |= d::kRegions;
  if (word_is(k, "bundle") || word_is(k, "pair")) parts |= d::kPairs;
  if (word_is(k, "padstack")) parts |= d::kPadstacks;
  if (word_is(k, "plant_via")) parts |= d::kPlantedVias | d::kPadstacks;
  if (word_prefix(k, "layer_noise_weight", 11)) parts |= d::kNoiseWeights;
  if (word_is(k, "noise_table") || word_is(k, "default_input_pin_noise_margin")) parts |= d::kNoiseTables;
  if (keepout_owner_kind(k) != 0) parts |= d::kKeepouts;
  return parts;
}

// The words and parentheses of a definition's text, quotes taken off.
std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  for (const char* p = text; *p;) {
    if (std::strchr(" \t\r\n", *p)) {
      ++p;
    } else if (*p == '(' || *p == ')') {
      words.emplace_back(1, *p++);
    } else {
      std::string w;
      const char quote = *p == '"' ? *p++ : 0;
      while (*p && (quote ? *p != quote : std::strchr(" \t\r\n()", *p) == nullptr)) w += *p++;
      if (quote && *p) ++p;
      words.push_back(w);
    }
  }
  return words;
}

// The property names of the (property (name value) ...) clauses of a net
// definition.
std::vector<std::string> property_names(const char* text) {
  const std::vector<std::string> w = words_of(text);
  std::vector<std::string> names;
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    if (w[i - 1] != "(" || !word_prefix(w[i].c_str(), "property", 6)) continue;
    int depth = 1;
    for (size_t k = i + 1; k < w.size() && depth > 0; ++k) {
      if (w[k] == "(") {
        if (depth == 1 && k + 1 < w.size() && w[k + 1] != "(" && w[k + 1] != ")") names.push_back(w[k + 1]);
        ++depth;
      } else if (w[k] == ")") {
        --depth;
      }
    }
  }
  return names;
}

// A net definition changes the named nets in place: their flags, number
// and properties, their wires' state and their pins' marks and flags are
// recorded first, so that "undo" puts them back.
void record_net_fields(const std::string& pattern, const char* text) {
  if (pattern.empty()) return;
  const std::vector<std::string> properties = property_names(text);
  for (net_typ* net : nets_matching(pattern.c_str())) {
    for (const std::string& name : properties) irtu_SaveUserProperty(net, PROP_NET, name.c_str());
    irtu_SaveNetProtection(net);
    irtu_SaveObjectWord(net, &net->net_number, sizeof net->net_number);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
    for (term_typ* t = net->first_term; t; t = t->pterm) irtu_SaveObjectWord(t, &t->pin_type, sizeof t->pin_type);
  }
}

}  // namespace

int cmd_define() {
  clear_net_marks();
  char* group = read_paren_group(true);
  if (!group) {
    journal_command("error");
    return 1;
  }
  echo_command("define");
  // A definition is one undoable command; one that fails part way leaves
  // nothing of what it read.
  const definition_head head = head_of(group);
  // Nets, groups, classes and pairs of wires may all name from-tos, which
  // make or mark the nets' guides.
  definitions_edit edit("define", parts_of(head.keyword, group) | definition_parts::kFromTos);
  if (word_is(head.keyword.c_str(), "net")) record_net_fields(head.name, group);
  // A definition names its own nets: a from-to of a pair of wires must not
  // be read as one of the net an earlier definition left current.
  set_current_net(nullptr);
  const int opened = run_command_string(group, "# ();");
  free_string(group);
  if (opened != 0) {
    journal_command("error");
    return edit.finish(1);
  }
  set_command_syntax(KEEP_QUOTES, current_quote_char(), '#', "# ();", nullptr);
  char token[kTokenBuffer] = "";
  int code = 0;
  int result;
  if (read_token(&code, token) != 0 || !is_open(token)) {
    result = report_expected_parens(token, "define");
  } else if (read_token(&code, token) != 0) {
    result = report_unexpected_eof("define");
  } else {
    result = define_keyword(token);
    if (result == -2) result = report_unrecognized_token(token, "define");
  }
  if (result == 0) invalidate_rule_cache();
  // A refusal that named its own cause (the context was switched off) stays
  // without context: the command loop must not show it as a syntax error.
  else if (!show_token_error_context(true)) token_error_context_off();
  pop_work_file();
  journal_command(result == 0 ? "define" : "error");
  return edit.finish(result);
}

// The class, group and pair readers refresh the nets whose from-tos a
// definition made or marked; the refresh of their routing data stands above
// them.  A class's reader leaves the net's wiring in the being-replaced
// state, as a net definition does, so the refresh is a net definition's:
// the copper joins its terminals again before the connections are made
// around the new from-tos, else the breakup would join pins the copper
// already joins.
void install_define_refresh_hook() { net_define_refresh_hook = refresh_net_after_change; }
