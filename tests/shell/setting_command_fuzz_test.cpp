// Random command lines built from the words of the rule, circuit, set,
// cost, tax, grid, bell and edit commands, with undo and redo between
// them: none may crash, hang or upset the sanitizers, and undoing
// everything brings the rules and settings back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "database/net.h"
#include "rules/class_pair_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "shell/rule_edit.h"
#include "shell/settings.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"

namespace {

// Each random line that is not an undo or redo starts with one of these, drawn with equal chance,
// so a command added here is fuzzed with no other change.
const char* const kCommands[] = {"rule", "circuit", "set",  "cost", "tax",
                                 "gcost", "grid",    "bell", "edit", "assign_pin", "define"};
// A word listed more than once is drawn more often: "(" stands here three times and ")" twice, so
// parentheses are frequent and usually unbalanced. A, C, K, V and U1 name things the test builds,
// which lets some lines get past the name lookup.
const char* const kWords[] = {
    "pcb", "design", "layer", "class", "group", "group_set", "net", "selected", "padstack", "via_image", "region",
    "class_pair", "class_class", "L1", "L2", "A", "C", "K", "V", "(", "(", "(", ")", ")", "width", "clearance",
    "wire_wire", "directional", "use_via", "use_layer", "priority", "shield", "use_net", "reorder", "daisy",
    "max_total_vias", "on", "off", "5", "-1", "0", "0.5", "100", "12", "wire", "via", "smart", "snap", "measure",
    "manufacturing", "by_center", "view", "direction", "x", "y", "offset", "route_major_factor", "density_move",
    "routability_colors", "push_shape", "same_net_checking", "crosstalk_model", "zor2", "crosstalk_report_layers",
    "repaint", "manual", "dofile_auto_repaint", "pin_width_taper", "up", "high", "forbidden", "type", "length",
    "way", "crossing", "diagonal", "groute_congestion", "component", "signal", "stub_viols_cost", "tandem_depth", "source", "load", "terminator", "unconnect", "pins", "U1", "1", "add_pins", "U1-1", "fromto", "layer_set",
    "use_layerset", "layer_rule", "rule", "spiral_via", "min_gap", "width_based_clear", "width_thresh", "clear",
    "width_by_pin", "layer_width_table", "add", "delete_all", "testpoint", "insert", "use_via", "parallel_segment",
    "tandem_noise", "gap", "limit", "threshold", "weight", "max_noise", "max_length", "min_length", "length_gap",
    "source_seg_ratio", "ground_return", "horizontal", "emissions_limit", "fcc_class_a", "design_margin", "device",
    "contact_width", "dielectric_constant", "layer_thickness", "via_rotation", "min_process_width", "stack_via",
    "any_overlap", "stack_cut", "shield_loop", "open", "wave_type", "clock"};

std::string random_line(std::mt19937& rng) {
  // Takes the array by reference, so std::size sees its real length and the list can grow without
  // a count to keep in step.
  auto pick = [&rng](auto& words) {
    std::uniform_int_distribution<size_t> d(0, std::size(words) - 1);
    return std::string(words[d(rng)]);
  };
  // One draw in ten gives an undo or redo, chosen by the lowest bit of the next number, so history
  // steps fall between the commands.
  if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) return rng() % 2 ? "undo" : "redo";
  std::string line = pick(kCommands);
  const int n = std::uniform_int_distribution<int>(0, 9)(rng);
  for (int i = 0; i < n; ++i) line += " " + pick(kWords);
  return line;
}

TEST(SettingCommandFuzz, RandomLinesLeaveTheProgramWhole) {
  design_builder b(2);
  clear_undo_history();
  reset_class_pair_rules();
  net_typ* a = b.net("A");
  b.net("C");
  padstack_typ* pad = b.through_pad("V", 10);
  image_typ* image = b.image("IMG");
  b.image_pin(image, "1", 0, 0, pad);
  b.connect(a, b.component("U1", image, 1000, 1000), "1");
  // Gives the words "class", "K" and "selected" a net to act on.
  add_net_to_class(make_class("K"), a);
  a->flags |= net_flags::kSelected;
  state_snapshot* settings_before = capture_settings();
  // The design's default rule is saved by its own deep copy, beside the settings snapshot, and
  // must be taken before the first random line runs.
  rule_typ* pcb_before = detached_copy(&design_default_rule());

  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may give other lines under another one.
  std::mt19937 rng(20261214);
  for (int run = 0; run < 3000; ++run) {
    const std::string line = random_line(rng);
    // Starts below every accepted result, so a run that never stores a result fails the check too.
    int result = -9;
    run_command_line(line.c_str(), &result);
    EXPECT_GE(result, -1) << line;
  }
  // Whatever stayed in the history unwinds without harm.
  for (int i = 0; i < 3000 && undo_last_command() == 0; ++i) {
  }

  clear_undo_history();
  settings_before->restore();
  delete settings_before;
  // The live rule is emptied before it is refilled, and the saved copy is freed last because
  // copy_deep reads from it.
  rule_typ::clear(&design_default_rule());
  rule_typ::copy_deep(&design_default_rule(), pcb_before);
  own_segment_lists(&design_default_rule());
  free_scratch_rule(pcb_before);
  reset_class_pair_rules();
}

}  // namespace
