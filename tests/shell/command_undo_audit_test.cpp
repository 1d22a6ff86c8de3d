// Every design command a user types, one line per form, is taken back by
// "undo" to exactly the design it found and made again by "redo" to
// exactly what it made, as seen through the wires file, the session file,
// the rules report, the settings printout and the unconnections report
// (the connections a command breaks up anew show only there).  A line
// stopped by a bad clause fails and leaves all five as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/preprocessor.h"
#include "selection/selection.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "database/component.h"
#include "place/model/parts.h"
#include "runtime/links.h"

namespace {

namespace fs = std::filesystem;

// A small routed board with what the commands reach: components of three
// images, nets in two classes with their own rules, a region, a keepout,
// wires of three kinds, a via on a wire and a protected lone via with a
// number.
const std::string kBoard = two_layer_board_head({.name = "audit.dsn", .via = "via_round_30", .directions = true,
    .parser = true}) +
R"(    (region R_TOP (rect TOP 1600 100 1900 400) (rule (width 12)))
    (keepout K1 (rect BOTTOM 1700 1200 1900 1400))
  )
)" + small_board_parts("via_round_30") + R"(
  (network
    (net VCC (pins J1-1 R1-1 U1-8))
    (net GND (pins J1-2 R2-2 U1-4))
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (net SIG3 (pins U1-6 U1-7))
    (class power VCC GND (rule (width 15) (clearance 10)))
    (class signal SIG1 SIG2 SIG3 (rule (width 10) (clearance 8)))
  )
  (wiring
    (wire (path TOP 10 460 500 300 500 300 700 200 700) (net VCC))
    (wire (path BOTTOM 10 540 500 1150 500 1150 775) (net SIG1))
    (wire (path TOP 10 500 960 500 800 1150 800 1150 725) (net SIG2) (type fix))
    (wire (path TOP 10 1450 725 1500 725 1500 775 1450 775) (net SIG3) (type protect))
    (via via_round_30 300 700 (net VCC))
    (via via_round_30 800 300 (net SIG1) (type protect) (via_number 3))
  )
)
)";

// What a row's line does to the design.
enum class effect {
  kChanges,    // changes what the views show
  kUnseen,     // changes state the views do not show (properties, the
               // selection) or may leave the design as it is
  kFails,      // stops at a bad clause: failure, and nothing changes
};

struct row {
  const char* line;
  effect what = effect::kChanges;
  // Lines run first, each its own step of the history, taken back after.
  std::vector<const char*> prepare = {};
  bool data_preparation = false;
};

// The design as the user can see it in files and printouts.
struct design_views {
  std::string wires, session, rules, settings, connections, placement;
  bool operator==(const design_views&) const = default;
};

// The file's lines without the time it was written.
std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::string text, line;
  while (std::getline(in, line))
    if (line.find("(created_time") == std::string::npos) text += line + "\n";
  return text;
}

// The first line where two texts part, for a readable failure.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ea = !std::getline(sa, la), eb = !std::getline(sb, lb);
    if (ea && eb) return "same";
    if (ea != eb || la != lb)
      return "line " + std::to_string(n) + ": [" + (ea ? "<end>" : la) + "] / [" + (eb ? "<end>" : lb) + "]";
  }
}

std::string differences(const design_views& a, const design_views& b) {
  std::string out;
  if (a.wires != b.wires) out += "\n  wires " + first_difference(a.wires, b.wires);
  if (a.session != b.session) out += "\n  session " + first_difference(a.session, b.session);
  if (a.rules != b.rules) out += "\n  rules " + first_difference(a.rules, b.rules);
  if (a.settings != b.settings) out += "\n  settings " + first_difference(a.settings, b.settings);
  if (a.connections != b.connections) out += "\n  connections " + first_difference(a.connections, b.connections);
  if (a.placement != b.placement) out += "\n  placement " + first_difference(a.placement, b.placement);
  return out;
}

struct CommandUndoAudit : ::testing::Test {
  std::unique_ptr<design_builder> fresh;
  fs::path dir;

  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(kBoard, "kv_undo_audit_", "MIL");
    companion_link_answering = true;  // every question is answered yes
    int result = 0;
    const std::string out = run_command_line("define (layer_set outer TOP BOTTOM)", &result);
    ASSERT_EQ(result, 0) << out;
    clear_undo_history();
  }
  void TearDown() override {
    companion_link_answering = false;
    dataprep_flag = false;
    clear_undo_history();
    fs::remove_all(dir);
  }

  std::string run(const std::string& line, int* result = nullptr) const {
    int r = 0;
    const std::string out = run_command_line(line.c_str(), &r);
    if (result) *result = r;
    return out;
  }

  design_views views() const {
    design_views v;
    const fs::path w = dir / "audit.w", s = dir / "audit.ses", r = dir / "audit.rpt", u = dir / "audit.unc",
                   p = dir / "audit.plc";
    run("write wire " + w.string());
    run("write session " + s.string());
    run("report rules " + r.string() + " (all)");
    run("report unconnections " + u.string());
    run("write placement " + p.string());
    v.wires = file_text(w);
    v.session = file_text(s);
    v.rules = file_text(r);
    v.settings = run("set");
    v.connections = file_text(u);
    v.placement = file_text(p);
    return v;
  }

  // Runs the row and checks it; answers what went wrong, empty when
  // nothing did.
  std::string audit(const row& r) {
    dataprep_flag = r.data_preparation;
    for (const char* line : r.prepare) {
      int result = 0;
      const std::string out = run(line, &result);
      if (result != 0) return std::string("preparing ") + line + " failed: " + out;
    }
    std::string faults;
    const design_views before = views();
    int result = 0;
    const std::string out = run(r.line, &result);
    const design_views after = views();
    if (r.what == effect::kFails) {
      if (result == 0) faults += "\n succeeded: " + out;
      if (after != before) faults += "\n changed the design:" + differences(before, after);
    } else {
      if (result != 0) faults += "\n failed: " + out;
      if (r.what == effect::kChanges && after == before) faults += "\n changed nothing the views show";
      const std::string undone = run("undo");
      if (undone.find("Undoing") == std::string::npos) faults += "\n undo: " + undone;
      const design_views back = views();
      if (back != before) faults += "\n undo is not exact:" + differences(before, back);
      run("redo");
      const design_views again = views();
      if (again != after) faults += "\n redo is not exact:" + differences(after, again);
      run("undo");
    }
    for (size_t i = 0; i < r.prepare.size(); ++i) run("undo");
    dataprep_flag = false;
    return faults;
  }

  void audit_all(const std::vector<row>& rows) {
    for (const row& r : rows) {
      const std::string faults = audit(r);
      EXPECT_EQ(faults, "") << r.line;
    }
  }
};

TEST_F(CommandUndoAudit, RulesAndProperties) {
  audit_all({
      {"rule pcb (width 12) (clearance 6)"},
      {"rule layer TOP (width 9) (clearance 7)"},
      {"rule net VCC (width 20) (limit_vias 3) (tjunction on)"},
      {"rule class power (clearance 11)"},
      {"rule class power (clearance 11) (reorder daisy)"},
      {"rule class_class power signal (clearance 15)"},
      {"rule padstack via_round_30 (width 4)"},
      {"rule selected (width 14)", effect::kChanges, {"select net SIG1"}},
      {"rule net GND (width 20) (nosuch 3)", effect::kFails},
      {"rule layer NOPE (width 9)", effect::kFails},
      {"rule bogus", effect::kFails},
      {"net_property VCC GND (property cost 5) (property note hello)", effect::kUnseen},
      {"layer_property TOP (property thick 1.5)", effect::kUnseen},
      {"design_property (property rev A)", effect::kUnseen},
      {"via_property via_round_30 (property overhang_by_wire 2)", effect::kUnseen},
      {"net_property VCC (property cost 5) (property note", effect::kFails},
      {"net_property nosuch (property a 1)", effect::kFails},
      {"forget net_property VCC (property cost)", effect::kUnseen, {"net_property VCC (property cost 5)"}},
      {"forget layer_property TOP (property thick)", effect::kUnseen, {"layer_property TOP (property thick 1.5)"}},
      {"forget design_property (property rev)", effect::kUnseen, {"design_property (property rev A)"}},
      {"forget property (property note) (net GND SIG1)", effect::kUnseen,
       {"net_property GND SIG1 (property note hi)"}},
      {"forget property (sideways x)", effect::kFails},
  });
}

TEST_F(CommandUndoAudit, DefinitionsAndForgetting) {
  audit_all({
      {"define (layer_set inner TOP)"},
      {"define (pair (nets SIG1 SIG2))", effect::kUnseen},
      {"define (bundle b1 (nets SIG1 VCC))", effect::kUnseen},
      {"define (region r1 (rect TOP 100 100 600 600) (rule (width 20)))"},
      {"define (keepout (rect TOP 900 100 1000 200))", effect::kUnseen},
      {"define (component R0805 (place R9 800 300 front 90))"},
      {"define (cluster C1 (comp R1 R2))"},
      {"define (room r1 (rect TOP 0 0 700 1400))"},
      {"define (align_component R1 R2 (direction vertical))", effect::kUnseen},
      {"define (identical_pins SOIC8-1 SOIC8-8 (type strong))"},
      {"define (class fast SIG1 SIG2 (rule (width 15)))"},
      {"define (group g2 (fromto R2-1 U1-3))"},
      {"rule group g1 (width 7)", effect::kChanges, {"define (group g1 (fromto R1-1 U1-8))"}},
      {"define (class broken SIG1 (rule (width", effect::kFails},
      {"define (class broken SIG1 (rule (width 5) (sideways 1)))", effect::kFails},
      {"define (bogus 1 2)", effect::kFails},
      {"forget class power"},
      {"forget layer_set outer"},
      {"forget group g1", effect::kChanges, {"define (group g1 (fromto R1-1 U1-8))"}},
      {"forget keepout K1", effect::kUnseen},
      {"forget net VCC", effect::kUnseen},
      {"forget net SIG* (order_only)", effect::kUnseen, {"order daisy net SIG1 SIG2"}},
      {"forget pair (nets SIG1 SIG2)", effect::kUnseen, {"define (pair (nets SIG1 SIG2))"}},
      {"forget bundles b1", effect::kUnseen, {"define (bundle b1 (nets SIG1 VCC))"}},
      {"forget identical_pins", effect::kUnseen, {"define (identical_pins SOIC8-1 SOIC8-8 (type strong))"}},
      {"forget pins R1-2"},
      {"forget same_pin_name_in_net (VCC)", effect::kUnseen,
       {"define (same_pin_name_in_net (net VCC) (type weak))"}},
      {"forget noise_tables", effect::kUnseen},
      {"forget parallel_and_tandem_rules", effect::kUnseen},
      {"forget net (order_only)", effect::kFails},
      {"forget net (sideways)", effect::kFails},
      {"forget pair (sideways)", effect::kFails},
      {"forget bogus", effect::kFails},
  });
}

TEST_F(CommandUndoAudit, DataPreparationPins) {
  audit_all({
      {"forget pins R1-2", effect::kChanges, {}, true},
      {"define (identical_pins selected (type strong))", effect::kChanges, {"select component U1"}, true},
      {"forget identical_pins selected", effect::kChanges,
       {"select component U1", "define (identical_pins selected (type strong))"}, true},
      {"forget identical_pins everything", effect::kFails, {"select component U1"}, true},
  });
}

TEST_F(CommandUndoAudit, SettingsAndSelection) {
  audit_all({
      {"set dloop on"},
      {"set same_net_checking on"},
      {"set tandem_depth 4"},
      {"change smd_escape 30 (layer TOP BOTTOM)", effect::kUnseen},
      {"change min_shield 100", effect::kUnseen},
      {"change smd_escape 30 (layer TOP nosuch)", effect::kFails},
      {"select net GND", effect::kUnseen},
      {"select all wires", effect::kUnseen},
      {"select component U1", effect::kUnseen},
      {"unselect net GND", effect::kUnseen, {"select net GND VCC"}},
      {"select all sideways", effect::kFails},
      {"bell", effect::kUnseen},
  });
}

TEST_F(CommandUndoAudit, WiringProtectionAndDeletion) {
  audit_all({
      {"protect all_wires"},
      {"protect net SIG* (attr test)"},
      {"protect class power (type soft)"},
      {"unprotect net SIG2", effect::kUnseen},
      {"unprotect all_wires"},
      {"protect net VCC (attr sideways)", effect::kFails},
      {"fix net VCC"},
      {"fix class signal"},
      {"unfix net VCC", effect::kChanges, {"fix net VCC"}},
      {"fix pin 200 700", effect::kUnseen},
      {"fix class nosuch", effect::kFails},
      {"delete redundant_wires", effect::kUnseen},
      {"delete incomplete_wires", effect::kUnseen},
      {"delete net VCC"},
      {"delete all wires"},
      {"delete region R_TOP"},
      {"delete all wires (include bogus)", effect::kFails},
  });
}

TEST_F(CommandUndoAudit, RoutingControls) {
  audit_all({
      {"direction TOP vertical"},
      {"direction BOTTOM perpendicular_to_channel", effect::kUnseen},
      {"direction TOP sideways", effect::kFails},
      {"limit vias 4"},
      {"limit way 30"},
      {"limit vias many", effect::kFails},
      {"order daisy net VCC GND"},
      // The lone via left unprotected goes with the breakup, and comes
      // back with its number.
      {"order daisy net SIG1", effect::kChanges, {"unprotect all vias"}},
      {"order starburst all_nets", effect::kUnseen},
      {"order daisy net nosuch", effect::kFails},
      {"grid wire 10 TOP (direction x)"},
      {"grid via 25"},
      {"grid smart (wire 10) (via 25)"},
      {"grid route_major_factor 3", effect::kUnseen},
      {"grid wire 5 NOPE", effect::kFails},
      {"circuit net VCC (use_via via_round_30) (priority 5)"},
      {"circuit class power (priority 7)"},
      {"circuit selected (shield on (use_net GND))", effect::kChanges, {"select net SIG1"}},
      {"circuit class power (priority x)", effect::kFails},
      {"cost via 40", effect::kUnseen},
      {"tax via 1.5", effect::kUnseen},
      {"cost layer TOP 10 (type length)", effect::kUnseen},
      {"cost crossing zzz", effect::kFails},
  });
}

TEST_F(CommandUndoAudit, PinAndSupplyAssignment) {
  audit_all({
      {"assign_pin source U1", effect::kUnseen},
      {"assign_pin load R1 R2 (pins 1)", effect::kUnseen},
      {"assign_pin sideways U1", effect::kFails},
      {"assign_supply VCC"},
      {"assign_supply SIG1 (wide_wire (layer signal (min_width 15)))", effect::kUnseen},
      {"assign_supply VCC (pin R1-1)", effect::kUnseen},
      {"assign_supply VCC (image_pin (image CONN2) 1)", effect::kUnseen},
      {"unassign_supply VCC", effect::kChanges, {"assign_supply VCC"}},
      {"unassign_supply VCC (pin R1-1)", effect::kUnseen, {"assign_supply VCC (pin R1-1)"}},
      {"assign_supply VCC (pin R1-1", effect::kFails},
      {"assign_supply VCC (sideways)", effect::kFails},
      {"assign_supply SIG1 (wide_wire (layer nosuch (min_width 1)))", effect::kFails},
  });
}

// IO ports become terminals of their nets, which are broken up again with
// them; forgetting them takes the terminals and the wires ending there.
TEST_F(CommandUndoAudit, IoPorts) {
  const char* const top = "define (io_port (net SIG1) (id p1) (side top))";
  const char* const located = "define (io_port (net VCC) (id p2) (position 1000 100) (layer TOP))";
  const char* const power = "define (io_port (net GND) (id p3) (side bottom) (edge_offset 20))";
  const char* const pending = "define (io_port (net SIG2) (id p4) (side left 750))";
  audit_all({
      {"assign_io_port", effect::kChanges, {top}},
      {"assign_io_port", effect::kChanges, {top, located, power}},
      {"assign_io_port", effect::kUnseen},
      {"forget all io_ports", effect::kUnseen, {top}},
      {"forget all io_ports", effect::kChanges, {top, "assign_io_port"}},
      {"forget all io_ports", effect::kChanges, {top, located, power, "assign_io_port", pending}},
      {"forget all io_p", effect::kChanges, {located, "assign_io_port"}},
      // On a supply net the port is written among the net's polygons, in
      // its place.
      {"forget all io_ports", effect::kChanges, {located, "assign_io_port", "assign_supply VCC"}},
      {"forget all sideways", effect::kFails, {top, "assign_io_port"}},
  });
}

// Swapping exchanges the nets of interchangeable pins of U1: pin 8 of VCC
// and pin 5 without a net, which lies nearer VCC's other pins once the
// wiring is gone.  The logical part is made in code, as the design's part
// library would make it.
TEST_F(CommandUndoAudit, Swapping) {
  find_or_new_logical_part("AUDIT_SWAP");
  logical_part_typ* part = current_logical_part();
  begin_part_pin_list();
  for (const char* pin : {"4", "8"}) {
    part_pin_typ* p = nullptr;
    new_part_pin(pin, part, &p);
    part_gate_typ* gate = nullptr;
    new_part_gate("G", part, &gate);
    common_pin_typ* common = nullptr;
    add_pin_to_gate(p, gate, &common);
    gate->gate_number = 1;
    set_gate_pin_name(pin[0] == '4' ? "I1" : "I2", p, common);
    p->pin_number = 1;
  }
  part->defined = 1;
  link_at_end(&part->components, find_component("U1"), false);
  audit_all({
      {"swap pins", effect::kChanges, {"delete all wires"}},
      {"swap_pins all 2", effect::kChanges, {"delete all wires"}},
      {"swap gates", effect::kUnseen, {"delete all wires"}},
      {"swap pins 0", effect::kUnseen},
      {"swap sideways", effect::kFails},
      {"swap pins x", effect::kFails},
  });
  free_links(part->components);
  part->components = nullptr;
}

// The words that move or lock components by command: each line is one
// step, and a locked component or an empty selection moves nothing.
TEST_F(CommandUndoAudit, MovingComponents) {
  audit_all({
      {"place R1 1000 1000 back 90"},
      {"place U1 700 300 front 180 (mirror x)"},
      {"place NOSUCH 100 100 front 0", effect::kFails},
      {"place R1 100 100 sideways 0", effect::kFails},
      {"place R1 100 100 front 0 (mirror sideways)", effect::kFails},
      {"flip U1 toggle"},
      {"flip back", effect::kChanges, {"select component R2", "select component J1"}},
      {"flip toggle", effect::kUnseen},
      {"flip R1 sideways", effect::kUnseen},
      {"pivot U1 -90"},
      {"pivot 450", effect::kChanges, {"select component R2"}},
      {"pivot U1 ninety", effect::kFails},
      {"lock components R1 R1 U1 (type position gate)"},
      {"lock selected (type pin)", effect::kChanges, {"select component R2"}},
      {"unlock all (type position)", effect::kChanges, {"lock all"}},
      {"lock all (type sideways)", effect::kFails},
      {"lock components (type pin)", effect::kFails},
      {"place R1 100 100 front 0", effect::kUnseen, {"lock components R1"}},
      {"trade R1 U1"},
      {"trade", effect::kChanges, {"select component R2", "select component J1"}},
      {"trade R1 R1", effect::kUnseen},
      {"trade R1 NOSUCH", effect::kUnseen},
      {"relocate 100 -50 1 90", effect::kChanges, {"select component R2", "select component U1"}},
      {"relocate 100 0 0 0", effect::kUnseen},
      {"relocate 100 sideways 0 0", effect::kUnseen, {"select component R2"}},
  });
}

// Unplacing parks components beside the board or stacks them below and
// left of it; aligning lines the selection up with a reference or a line;
// placing or trading a super cluster moves its members as one; a push
// moves what lies in the way, and a locked component there stops it.  Each line is one
// step, and what a line refuses moves nothing.
TEST_F(CommandUndoAudit, UnplacingAligningPushingAndSuperClusters) {
  const char* const super =
      "define (cluster S1 (type super (super_placement (place R1 0 0 front 0) (place R2 0 300 front 90))))";
  audit_all({
      {"align U1", effect::kUnseen, {"select component R2"}},
      {"unplace"},
      {"unplace all"},
      // R1's wires go with it; R2's fixed wire keeps it on the board.
      {"unplace", effect::kChanges, {"select component R1"}},
      {"unplace", effect::kUnseen, {"select component R2"}},
      {"unplace selected", effect::kUnseen},
      {"unplace stack"},
      {"unplace component R*"},
      {"unplace component R1 NOSUCH", effect::kUnseen},
      {"unplace clusters", effect::kChanges, {"define (cluster C1 (comp R1 R2))"}},
      {"unplace capacitor", effect::kUnseen},
      {"unplace sideways", effect::kFails},
      {"align U1", effect::kChanges, {"change align_base origin", "select component R2"}},
      {"align coordinate 1200", effect::kChanges, {"change align_base vertical", "select component R2"}},
      {"align NOSUCH", effect::kUnseen, {"select component R2"}},
      {"place S1 900 900 front 90", effect::kChanges, {super}},
      {"place S1 900 900 front 90", effect::kUnseen, {super, "lock components R2"}},
      {"trade S1 J1", effect::kChanges, {super}},
      {"trade R2 U1", effect::kChanges, {super}},
      {"trade J1 S1", effect::kUnseen, {super, "lock components R1"}},
      {"push R1 0 400"},
      {"push U1 -700 10"},
      {"push R1 0 480", effect::kChanges, {"lock components R2"}},
      {"push NOSUCH 10 10", effect::kUnseen},
  });
}

}  // namespace
