// The tables of the rule forms, filled from the rule of the level their
// name starts with: the layer width tables (whether a level routes by its
// width-by-pin tables, the column titles, one width per signal layer for
// every table of the rule) and the crosstalk and noise tables (one row per
// entry of the rule's parallel or tandem list).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "reader/inter_layer_records.h"
#include "rules/class_pair_rules.h"
#include "runtime/number_texts.h"
#include "runtime/units.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

// The table prefixes of the levels whose forms are filled: each has a
// layer width table and the four crosstalk and noise tables.
const char* const kTablePrefixes[] = {"class", "net", "pcb"};

void set_table_text(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

std::string guivar_text(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  std::string value = text ? text : "";
  free_string(text);
  return value;
}

// The columns are the signal layers as the first form to show a table
// found them; the tables' row commands name the layers by these titles.
// A design read later with other layers sets them anew, or its rows could
// not name their layers.
void set_layer_width_columns() {
  size_t longest = 0;
  std::string titles;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    const char* name = l && l->name ? l->name : "";
    longest = std::max(longest, std::strlen(name));
    titles += name;
    titles += ' ';
  }
  if (guivar_text("layer_width_coltitle_array") == titles) return;
  set_table_text("layer_width_colwidth", std::to_string(longest + 5).c_str());
  set_table_text("layer_width_coltitle_array", titles.c_str());
}

// The rule a table shows, chosen by the part of its name before the first
// "_": the PCB rule, the rule of the class "active_class" names or the own
// rule of the net "active_net" names.  A class or net variable that names
// nothing is reset.
const rule_typ* rule_for_table_prefix(const char* table) {
  const char* end = std::strchr(table, '_');
  const std::string prefix(table, end ? static_cast<size_t>(end - table) : std::strlen(table));
  if (prefix == "pcb") return &design_default_rule();
  if (prefix == "class") {
    const std::string name = guivar_text("active_class");
    const net_class_typ* cls = name.empty() ? nullptr : find_class(name.c_str());
    if (!cls || (cls->flags & class_flag_bits::kForgotten)) {
      set_table_text("active_class", "");
      return nullptr;
    }
    return cls->rule;
  }
  if (prefix == "layer") {
    const std::string name = guivar_text("active_layer");
    const layer_typ* layer = name.empty() ? nullptr : find_design_layer(name.c_str());
    return layer ? layer->layer_rule : nullptr;
  }
  if (prefix == "group") {
    const std::string name = guivar_text("active_group");
    const group_typ* group = name.empty() ? nullptr : find_group(name.c_str());
    return group ? group->rule : nullptr;
  }
  if (prefix == "grpset") {
    const std::string name = guivar_text("active_grpset");
    const group_set_typ* set = name.empty() ? nullptr : find_group_set(name.c_str());
    return set ? set->rule : nullptr;
  }
  if (prefix == "clscls") {
    const net_class_typ* a = find_class(guivar_text("active_class").c_str());
    const net_class_typ* b = find_class(guivar_text("secondary_class").c_str());
    return a && b ? read_pair_rule(a->index, b->index) : nullptr;
  }
  if (prefix == "net") {
    const std::string name = guivar_text("active_net");
    const net_typ* net = name.empty() ? nullptr : find_net(name.c_str());
    if (!net) {
      set_table_text("active_net", " ");
      return nullptr;
    }
    return net->own_rule;
  }
  return nullptr;
}

// A width in user units with up to 12 decimals; a layer the table does
// not fill shows "-1".
std::string width_cell(const layer_width_table& table, int layer) {
  const int32_t width = layer - 1 < table.count ? table.widths[layer - 1] : 0;
  if (width <= 0) return "-1";
  char text[64];
  return format_real_trimmed(width, text, 12);
}

void fill_layer_width_tbl(const char* name) {
  if (!name || !*name) return;
  const rule_typ* rule = rule_for_table_prefix(name);
  std::vector<std::string> cells;
  for (const auto* t = rule ? static_cast<const layer_width_table*>(rule->width_by_pin) : nullptr; t; t = t->next)
    for (int z = 1; z <= design_layer_count; ++z) cells.push_back(width_cell(*t, z));
  // A rule without tables shows one empty row to type into.
  if (cells.empty()) cells.assign(static_cast<size_t>(std::max(design_layer_count, 0)), "");
  gui_list_set_items(name, cells);
}

// A crosstalk table takes the entries without a weight (gap, length limit),
// a noise table those with one (gap, threshold, weight per user unit);
// without any, one empty row.
void fill_segment_table(const char* name, const segment_rule_entry* first, bool noise) {
  std::vector<std::string> cells;
  char text[64];
  for (const segment_rule_entry* e = first; e; e = e->next) {
    if ((e->weight > 0.0) != noise) continue;
    cells.push_back(format_real_trimmed(e->gap, text, 4));
    cells.push_back(format_length_field(e->length, text));
    if (noise) {
      std::snprintf(text, sizeof text, "%0.4f", e->weight * current_resolution());
      cells.push_back(text);
    }
  }
  if (cells.empty()) cells.assign(noise ? 3 : 2, "");
  gui_list_set_items(name, cells);
}

void fill_segments(const char* name, bool tandem, bool noise) {
  if (!name || !*name) return;
  const rule_typ* rule = rule_for_table_prefix(name);
  fill_segment_table(name, rule ? (tandem ? rule->tandem_segments : rule->parallel_segments) : nullptr, noise);
}

void fill_parallel_noise_tbl(const char* name) { fill_segments(name, false, true); }
void fill_tandem_noise_tbl(const char* name) { fill_segments(name, true, true); }
void fill_parallel_xtalk_tbl(const char* name) { fill_segments(name, false, false); }
void fill_tandem_xtalk_tbl(const char* name) { fill_segments(name, true, false); }

}  // namespace

void write_layer_width_flag(const char* level, const rule_typ* rule, const rule_typ* inherited) {
  set_layer_width_columns();
  const auto uses_tables = [](const rule_typ* r) {
    return r && (r->rule_flags & rule_flag_bits::kLayerWidthTables) != 0;
  };
  const std::string name(level);
  set_table_text((name + "_use_layer_width").c_str(), uses_tables(rule) || uses_tables(inherited) ? "on" : "off");
  gui_update_listvar((name + "_layer_width_tbl").c_str());
}

// Stand-in until the class/layer, class pair/layer, group/layer, group
// set/layer, fromto and selected-net levels are shown: only the tables of
// the PCB, layer, group, group set, class, class pair and net levels are
// filled (only the PCB, class and net levels have layer width tables).
void register_rule_tables() {
  struct family {
    const char* kind;
    gui_list_refill_fn fill;
  };
  const family families[] = {
      {"_layer_width_tbl", fill_layer_width_tbl},       {"_parallel_noise_tbl", fill_parallel_noise_tbl},
      {"_tandem_noise_tbl", fill_tandem_noise_tbl},     {"_parallel_xtalk_tbl", fill_parallel_xtalk_tbl},
      {"_tandem_xtalk_tbl", fill_tandem_xtalk_tbl},
  };
  for (const family& f : families) {
    for (const char* prefix : kTablePrefixes) gui_register_list((std::string(prefix) + f.kind).c_str(), f.fill);
    if (f.fill == fill_layer_width_tbl) continue;
    for (const char* prefix : {"clscls", "group", "grpset", "layer"}) gui_register_list((std::string(prefix) + f.kind).c_str(), f.fill);
  }
}
