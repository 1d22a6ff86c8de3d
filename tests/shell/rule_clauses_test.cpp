// The clauses of the rule command's body: each one shows in the rules
// report while it holds, undo brings back the rules report and the
// design-wide settings a body also touches byte for byte (redo the state
// with the clause), and a body that fails half way changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reports/rules_report.h"
#include "checks/rule_listing.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/width_clear.h"
#include "database/ic/device_rules.h"
#include "reader/inter_layer_records.h"
#include "database/design_rule_settings.h"
#include "rules/constraint_methods.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_rules_keeper.h"
#include "undo/undo_commands.h"

namespace {

// Fixture for a two-layer design in which net A belongs to class K, net C belongs to no class and
// neither net starts with a rule of its own. The tests take state() as a text snapshot before,
// during and after a command and compare the texts, so a setting that state() does not print is
// not checked here.
class RuleClauses : public ::testing::Test {
 protected:
  RuleClauses() : b(2) {
    // The undo history, the class-pair rules, the design settings and the device rules all outlive
    // a fixture. They are cleared before the nets are made, so each test starts from the same
    // state whatever ran before it.
    clear_undo_history();
    reset_class_pair_rules();
    reset_design_rule_settings();
    reset_device_rules();
    register_methods();
    a = b.net("A");
    b.net("C");
    add_net_to_class(make_class("K"), a);
  }
  ~RuleClauses() override {
    // An ASSERT that fails returns from the test body at once and skips the reset at the end of
    // its loop, so the flag is put back here as well. Otherwise IC mode would stay on for the next
    // test.
    ic_mode_flag = false;
    reset_design_rule_settings();
    reset_device_rules();
  }
  int run(const char* line, std::string* messages = nullptr) {
    // The tests expect 0 or 1, so a command line that never sets its result shows up as a mismatch
    // instead of passing by chance.
    int result = -9;
    const std::string text = run_command_line(line, &result);
    // The caller's string is replaced, not appended to, so one string can serve several runs and
    // holds the text of the latest.
    if (messages) *messages = text;
    return result;
  }

  // The rules report of every section, then what a body sets beside the
  // rule records, then the parts of net A's rule the report leaves out.
  std::string state() const {
    std::string text = stream_text([](FILE* f) { print_rules_body(f, rules_section::kAll, false); });
    char line[512];
    const design_rule_settings& d = design_rules;
    std::snprintf(line, sizeof line, "design %u %d %d %g %g %d %d %d\n", d.features, d.typed_clearances_present,
                  d.emission_class, d.emission_user_limit, d.emission_design_margin, d.ground_return_horizontal,
                  d.ground_return_vertical, d.source_segment_ratio);
    text += line;
    // The line appears once device rules have been made. A body that makes them therefore adds a
    // line, and undo has to make them go away again, not just restore the contact width.
    text += device_rules_made() ? "device contact " + std::to_string(device_rules().contact_width) + "\n" : "";
    // Layers are numbered from 1 up to and including design_layer_count.
    for (int i = 1; i <= design_layer_count; ++i) {
      const layer_typ* l = layer_record(i);
      std::snprintf(line, sizeof line, "layer %d %d %g %d %d\n", i, l->thickness, l->dielectric_constant,
                    l->no_via_rotation, layer_min_process_width(i));
      text += line;
    }
    const rule_typ* r = a->own_rule;
    // No rule at all gives a text of its own, so a rule left behind with nothing but default
    // values still differs from "A none". The return also guards the reads through r below.
    if (!r) return text + "A none\n";
    for (const via_pattern_typ* p : {r->spiral_via, r->staggered_via, r->staired_via})
      if (p) text += "pattern " + std::to_string(p->min_gap) + " " + std::to_string(p->max_gap) + " " +
                     std::to_string(p->flags) + "\n";
    // Each entry of the chain adds a line, so a changed value, a lost entry and a new order all
    // alter the text. Going from (clear 4) to (clear 8) shows up here even though the rules report
    // leaves it out.
    for (auto* w = static_cast<const width_clear_typ*>(r->width_based_clear); w; w = w->next)
      text += "width clear " + std::to_string(w->width_threshold) + " " + std::to_string(w->clearance) + "\n";
    for (auto* t = static_cast<const layer_width_table*>(r->width_by_pin); t; t = t->next)
      for (int i = 0; i < t->count; ++i) text += "width by pin " + std::to_string(t->widths[i]) + "\n";
    std::snprintf(line, sizeof line, "A flags %u depth %d impedance %d clock %g\n", r->rule_flags,
                  r->tandem_shield_depth, r->impedance, r->clock_frequency);
    return text + line;
  }

  design_builder b;
  net_typ* a = nullptr;
  // Declared last, so it is built after the design and destroyed before it; the destructor body
  // above runs earlier than both.
  design_rules_keeper rules;
};

// Takes each row through do, undo, redo and undo, comparing the whole state text at every stop but
// the last. However many clauses a line has, it must count as one undo step, because one undo is
// expected to bring back everything.
TEST_F(RuleClauses, EachClauseShowsWhileItHoldsAndUndoesExactly) {
  struct row {
    const char* setup;  // run first and undone last ("" for none)
    const char* line;
    const char* shown;  // a part of the rules report while it holds ("" when not listed)
    // Rows that give three values leave this false, so they run outside IC mode.
    bool ic = false;
  };
  const row rows[] = {
      {"", "rule pcb (max_noise 0.5) (saturation_length 20)", "Saturation Length="},
      {"", "rule net A (parallel_segment (gap 5) (limit 100))", "Parallel Gap="},
      {"", "rule net A (tandem_noise (gap 5) (threshold 50) (weight 0.01))", "Noise/Unit Length="},
      {"", "rule class_class K K (tandem_segment (gap 6) (limit 120))", "Tandem Gap="},
      {"", "rule net A (max_length 500) (min_length 100)", "min_length"},
      {"", "rule net A (length_amplitude 20 40) (patterns_allowed trombone)", "max_accordion_amplitude"},
      {"", "rule net A (shield_gap 5) (shield_width 6) (tandem_shield_overhang 3)", "tandem_shield_overhang"},
      {"", "rule net A (testpoint (insert on) (side back))", "testpoint rules:"},
      {"", "rule net A (via_at_smd on (grid on))", "via_at_smd"},
      {"", "rule net A (stack_via any_overlap (stack_cut))", "any_overlap with stack_cut option"},
      {"", "rule net A (allow_redundant_wiring on)", "Redundant Wiring"},
      {"", "rule net A (reorder daisy (type balanced))", "DAISY, (type balanced)"},
      {"", "rule net A (tjunction off) (junction_type all)", "junction_type"},
      {"", "rule net A (effective_via_length 30) (restricted_layer_length_factor 1.5)", "restricted_layer_length"},
      {"", "rule net A (limit_way 100) (limit_bends 4) (limit_crossings 2) (max_total_vias 6)", "limit_crossing"},
      {"", "rule net A (max_stagger 20) (max_stub 30)", "max_stub"},
      {"", "rule net A (pin_width_taper up)", "Pin Width Taper UP = on"},
      {"", "rule net A (min_area 10)", "minimum area"},
      {"", "rule class K (track_id 3)", "track_id"},
      {"", "rule layer L1 (add_diag_clear 5)", "add_diag_clear"},
      {"", "rule pcb (clearance 9 (type wire_wire))", "wire_wire clearance"},
      {"rule net A (width 4)", "rule net A (width 7)", "width"},
      // Parts of a rule that the body edits in place or replaces.
      {"rule net A (spiral_via on (min_gap 3))", "rule net A (spiral_via on (min_gap 5) (max_gap 9))", ""},
      {"rule net A (width_based_clear (type wire_wire) (width_thresh 10 (clear 4)))",
       "rule net A (width_based_clear (type wire_wire) (width_thresh 10 (clear 8)))", ""},
      {"rule net A (width_by_pin on (layer_width_table (L1 5 L2 5)))",
       "rule net A (width_by_pin on (layer_width_table (L1 8 L2 8)))", ""},
      {"rule net A (width_by_pin on (layer_width_table (L1 5 L2 5)))",
       "rule net A (width_by_pin add (layer_width_table (L1 8 L2 8)))", ""},
      // A rule form's table row names its table and gives the pairs bare.
      {"rule net A (width_by_pin on (layer_width_table (L1 5 L2 5)))",
       "rule net A (width_by_pin add (layer_width_table table1 L1 8 L2 8 ))", ""},
      {"", "rule net A (shield_loop closed) (tandem_shield_depth 2) (single_via_on_pin on) (impedance 50)", ""},
      {"", "rule net A (clock_frequency 100) (wave_type clock) (power_fanout (order pin_via_cap))", ""},
      // What a body sets beside the rule record.
      {"", "rule layer L1 (via_rotation off) (dielectric_constant 4.5) (layer_thickness 10)", ""},
      {"", "rule layer L1 (min_process_width 3)", ""},
      {"", "rule pcb (ground_return (horizontal 50)) (emissions_limit fcc_class_b (design_margin 5))", ""},
      {"", "rule pcb (source_seg_ratio 40) (device (contact_width 4))", ""},
      {"", "rule net A (sd_strapping 40 percent)", "sd_strapping", true},
      {"", "rule net A (extend_via_array on (max_extension 5))", "extend_via_array on", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    // Set before the setup, the line and the snapshots, so that all of them happen in the same
    // mode and the texts can be compared.
    ic_mode_flag = r.ic;
    std::string messages;
    if (*r.setup) {
      ASSERT_EQ(run(r.setup, &messages), 0) << messages;
    }
    // Taken after the setup, so undo has to return to the setup's values and not to an empty rule.
    // With a spiral via set up at min_gap 3 and changed to min_gap 5 and max_gap 9, undo must show
    // the first pattern again. An edit that wrote through to the saved copy would fail here.
    const std::string before = state();
    ASSERT_EQ(run(r.line, &messages), 0) << messages;
    const std::string during = state();
    // Without this check a clause with no effect would pass every undo and redo comparison below,
    // since all the texts would be equal.
    EXPECT_NE(during, before) << "the clause changed nothing";
    if (*r.shown) {
      EXPECT_NE(during.find(r.shown), std::string::npos) << during;
    }
    ASSERT_EQ(run("undo"), 0);
    EXPECT_EQ(state(), before);
    ASSERT_EQ(run("redo"), 0);
    EXPECT_EQ(state(), during);
    // The redone command must be undoable in its turn; this also clears the way for the setup's
    // own undo, which has to come second.
    ASSERT_EQ(run("undo"), 0);
    if (*r.setup) {
      ASSERT_EQ(run("undo"), 0);
    }
    // Every row has to end with net A bare, because the next one builds its starting state on
    // that.
    EXPECT_EQ(a->own_rule, nullptr);
    ic_mode_flag = false;
  }
}

// The rules file writes a rule as the body of a rule command: run again,
// that body must set the rule the clause set, not leave a note behind.
TEST_F(RuleClauses, TheRulesFileFormOfAClauseSetsTheSameRule) {
  struct row {
    bool ic;
    const char* line;
  };
  const row rows[] = {
      {false, "rule net A (via_at_smd on (fit on) (thru on))"},
      {false, "rule net A (via_at_smd on (grid on))"},
      {false, "rule net A (via_at_smd on (fit off (via_center_enclosed on)))"},
      {true, "rule net A (via_on_pin on (fit on) (grid on))"},
      {false, "rule net A (time_length_factor 0.0065)"},
      {false, "rule net A (min_area 25) (width 20)"},
      {true, "rule net A (extend_via_array on)"},
      {true, "rule net A (extend_via_array on (max_extension 5))"},
      {true, "rule net A (extend_via_array on (threshold 4))"},
      {true, "rule net A (extend_via_array on (conditional_extension 2 3 -1))"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    ic_mode_flag = r.ic;
    std::string messages;
    // Keeps what stands before the first " (", so "rule net A (min_area 25) (width 20)" gives
    // "rule net A". The clauses are then taken from the printed form and not from the row.
    const std::string head = std::string(r.line).substr(0, std::string(r.line).find(" ("));
    ASSERT_EQ(run(r.line, &messages), 0) << messages;
    const std::string during = state();
    const rule_typ* rule = a->own_rule;
    ASSERT_NE(rule, nullptr);
    const rule_typ& reference = default_rule();
    // The flag is global and changes how rules are printed, so it is on just for this one print.
    // Both state() texts are taken with it off and so have the same form.
    rule_command_form = true;
    const std::string written = stream_text([&](FILE* f) {
      bool printed = false;
      print_rule_differences(f, rule, &reference, &printed, "", true);
    });
    rule_command_form = false;
    // The clause lines joined as the rules file joins them.
    std::string body;
    size_t at = 0;
    for (size_t end; (end = written.find('\n', at)) != std::string::npos; at = end + 1) {
      // Takes one line without its newline, then strips any mix of blanks and backslashes from its
      // end: "(width 20) \" becomes "(width 20)".
      std::string line = written.substr(at, end - at);
      while (!line.empty() && (line.back() == '\\' || line.back() == ' ')) line.pop_back();
      // A line that does not open with a parenthesis is dropped, so a setting written merely as a
      // note is lost from the body and the state comparison below fails.
      if (!line.empty() && line[0] == '(') body += " " + line;
    }
    // The rule has to go before the written body is run. Replayed on top of it, even an empty body
    // would seem to set the same state.
    ASSERT_EQ(run("undo"), 0);
    ASSERT_EQ(run((head + body).c_str(), &messages), 0) << head + body << "\n" << messages;
    EXPECT_EQ(state(), during) << head + body;
    ASSERT_EQ(run("undo"), 0);
    ic_mode_flag = false;
  }
}

// Each line must return 1, name its error and leave the state text untouched, including settings
// kept outside the rule records.
TEST_F(RuleClauses, ABadClauseChangesNothingAndSaysWhy) {
  struct row {
    const char* line;
    const char* message;
  };
  // In the row with source_seg_ratio twice, 40 lies within 1 to 99 and is accepted before 100 is
  // refused, so the 40 must be taken back. The ground_return row does the same for the design
  // settings and the device rules, with the error coming in a third clause.
  const row rows[] = {
      // A via the design does not have.
      {"rule pcb (use_via V)", "Unrecognized via V"},
      // Clauses of the circuit command and of class statements, not of a rule.
      {"rule net A (use_layerset LS)", "Unrecognized token use_layerset while parsing rule"},
      {"rule net A (shield on (type coax) (use_net C))", "Unrecognized token shield while parsing rule"},
      {"rule class K (layer_rule L1 (rule (width 5)))", "Unrecognized token layer_rule while parsing rule"},
      // Good clauses before the bad one are taken back too.
      {"rule net A (width 20) (source_seg_ratio 0)", "Expected positive integer, saw 0 while parsing source_seg_ratio"},
      {"rule pcb (source_seg_ratio 40) (source_seg_ratio 100)",
       "While parsing source_seg_ratio, value 100 out of range.  Valid range is 1 to 99"},
      {"rule layer L1 (dielectric_constant 4.5) (layer_thickness x)",
       "Expected number (dimension), saw x while parsing layer_thickness"},
      {"rule pcb (ground_return (vertical 5)) (device (contact_width 4)) (max_noise x)",
       "Expected real, saw x while parsing max_noise"},
      {"rule net A (spiral_via on (min_gap 5)) (wave_type sine)", "Unrecognized token sine while parsing wave_type"},
      {"rule net A (testpoint (use_via nosuch))", "Unrecognized via nosuch"},
      {"rule net A (width_by_pin on)", "Layer_width_table is required"},
  };
  // Taken once for all rows, with no undo between them, so anything a failed command leaves behind
  // also shows in the rows after it.
  const std::string before = state();
  for (const row& r : rows) {
    std::string messages;
    EXPECT_EQ(run(r.line, &messages), 1) << r.line;
    EXPECT_NE(messages.find(r.message), std::string::npos) << r.line << "\n" << messages;
    EXPECT_EQ(state(), before) << r.line;
  }
}

}  // namespace
