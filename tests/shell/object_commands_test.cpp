// The commands on design objects as a user types them: protect, fix,
// direction, limit, change, delete, the property commands and summary.
// Each change is checked against the database, then taken back by "undo"
// and made again by "redo"; a command stopped by a bad clause leaves the
// design and the history as they were.  A run of random command lines
// built from the commands' words ends without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/controls.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "route/control/route_costs.h"
#include "route/fanout/grid_settings.h"
#include "database/routing/wire_grid.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "selection/selection.h"
#include "support/command_line.h"
#include "support/pin_board.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"
#include "support/temp_folder.h"

namespace {

// Two nets, A along y 0 and B along y 2000, each with pins at x 0 and 1000 and one routed wire
// between them. The tests compare the records of these objects directly, so a change to the board
// here shifts the counts and coordinates they rely on, such as "fix pin 0 0", which names A's
// first pin by its place.
struct ObjectCommands : ::testing::Test {
  pin_board pb;
  net_typ* a = nullptr;
  net_typ* b = nullptr;
  wire_typ* aw = nullptr;
  wire_typ* bw = nullptr;

  // The history is emptied before the board is built, so an "undo" in a test cannot reach a
  // command that an earlier test ran.
  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    companion_link_answering = true;  // every question is answered yes
    a = pb.b.net("A");
    b = pb.b.net("B");
    term_typ* a1 = pb.pin_at(a, 0, 0);
    term_typ* a2 = pb.pin_at(a, 1000, 0);
    aw = pb.routed(a, a1, a2);
    term_typ* b1 = pb.pin_at(b, 0, 2000);
    term_typ* b2 = pb.pin_at(b, 1000, 2000);
    bw = pb.routed(b, b1, b2, 2);
  }
  // The answering flag is a global, so it is put back for the tests that follow. The history is
  // cleared here, while the board is still alive, because the fixture's members are destroyed
  // after TearDown returns.
  void TearDown() override {
    companion_link_answering = false;
    clear_undo_history();
  }

  // Runs one line as typed and returns its result: the tests expect 0 for success and 1 for a
  // refused line. The -9 is a value of the test's own, so a line that ends without setting a
  // result matches neither.
  static int run(const std::string& line, std::string* out = nullptr) {
    int result = -9;
    const std::string printed = run_command_line(line.c_str(), &result);
    if (out) *out = printed;
    return result;
  }

  // The protection words of every net, wire and terminal.
  std::vector<uint32_t> protection() const {
    // The words go in a fixed order, net flag first, then its wires, then its terminals, so two
    // snapshots can be compared with ==. A wire or terminal that appears or disappears changes the
    // length and shows up as a difference too.
    std::vector<uint32_t> words;
    for (net_typ* n : {a, b}) {
      words.push_back(n->flags & net_flags::kFixed);
      // Two fields share one word: attributes 2 with marks 3 gives 2 * 256 + 3 = 515. They stay
      // apart as long as marks fits in eight bits. Deleted wires still in the list are counted
      // here as well.
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) words.push_back(w->attributes << 8 | w->marks);
      for (term_typ* t = n->first_term; t; t = t->pterm) words.push_back(t->ttype << 8 | t->flag_byte);
    }
    return words;
  }
};

TEST_F(ObjectCommands, ProtectAndFixAreTakenBackByUndoAndMadeAgainByRedo) {
  const std::string layer = layer_record(1)->name;
  const std::vector<std::string> lines = {"protect all_wires", "protect net A (type soft)", "protect all nets",
                                 "unprotect all_wires", "fix net B", "fix selected", "protect layer_wires " + layer,
                                 "fix pin 0 0"};
  for (const std::string& line : lines) {
    // Gives the "unprotect" line something to take away; on a bare board it would change nothing
    // and the check for a difference would fail. The snapshot is taken after this command, so it
    // belongs to the state that undo must return to.
    run("protect net B");
    const std::vector<uint32_t> before = protection();
    ASSERT_EQ(run(line), 0) << line;
    const std::vector<uint32_t> after = protection();
    // No line in this test selects anything, so "fix selected" may have nothing to act on and is
    // let off the check for a change.
    if (line != "fix selected") {
      EXPECT_NE(after, before) << line << " changed nothing";
    }
    // One undo must take back the line under test and stop there. This holds for "fix selected" as
    // well: if it took no step in the history, undo would reach "protect net B" and the words
    // would no longer match.
    run("undo");
    EXPECT_EQ(protection(), before) << line;
    run("redo");
    EXPECT_EQ(protection(), after) << line;
    // Clears what the redone line left behind, so that the next line starts from a board with
    // neither protection nor fixing from this round.
    run("unprotect all_wires");
    run("unfix net A B");
  }
}

TEST_F(ObjectCommands, AFailedCommandLeavesTheDesignAndTheHistory) {
  // Class C holds A, so "fix class C nosuch" has a real net to work on before it reaches the
  // unknown name. Without the member, the line could fail without ever having had a change to take
  // back.
  net_class_typ* c = make_class("C");
  add_net_to_class(c, a);
  ASSERT_EQ(run("protect net B"), 0);
  const std::vector<uint32_t> protected_b = protection();
  struct row {
    const char* line;
    const char* seen;
  };
  // Each line acts on A before it meets the bad word.
  const row rows[] = {
      {"fix class C nosuch", "Unrecognized class nosuch"},
      {"protect net A (attr sideways)", "Unrecognized token sideways while parsing attr"},
      {"select class C nosuch", "Unrecognized class nosuch"},
      {"direction nosuch vertical", "Unrecognized layer nosuch"},
  };
  for (const row& r : rows) {
    std::string out;
    EXPECT_EQ(run(r.line, &out), 1) << r.line;
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(protection(), protected_b) << r.line;
    EXPECT_FALSE(a->flags & net_flags::kSelected) << r.line;
  }
  // The four failed lines ran after "protect net B". That undo names "protect" shows they left no
  // step of their own on top of it.
  std::string out;
  run("undo", &out);
  EXPECT_NE(out.find("Undoing command protect"), std::string::npos) << out;
  EXPECT_FALSE(bw->fixed()) << "the protection before the failures is what undo takes back";
}

TEST_F(ObjectCommands, SettingsChangeAndUndoRestoresThem) {
  const std::string l1 = layer_record(1)->name, l2 = layer_record(2)->name;
  rule_typ& pcb = design_default_rule();
  // Lengths are typed in the user unit and kept in database units.
  const int64_t unit = std::llround(1.0 / to_user_units(1));
  // The value is a function rather than a number because it is read three times: before the
  // command, after it and after the undo.
  struct row {
    std::string line;
    std::function<int64_t()> value;
    int64_t expected;
  };
  // Expected lengths are scaled by unit: if a user unit held 1000 database units, "limit in 2"
  // would have to store 2000. The two-layer escape row folds both layers into one sum, 1 from the
  // first layer's escape_given plus the second layer's distance, 5001 at that scale, so missing
  // either layer shows.
  const std::vector<row> rows = {
      {"direction " + l1 + " vertical", [] { return layer_record(1)->direction; }, LAYER_VERTICAL},
      {"direction " + l1 + " diag", [] { return layer_record(1)->direction; }, LAYER_DIAGONAL},
      {"direction " + l1 + " posi", [] { return layer_record(1)->direction; }, LAYER_POSITIVE_DIAGONAL},
      {"direction " + l2 + " perpendicular_to_channel",
       [] { return layer_record(2)->flags & layer_flags::kChannelPerpendicular; }, layer_flags::kChannelPerpendicular},
      {"limit vias 4", [&] { return pcb.limit_vias; }, 4},
      {"limit bends 7", [&] { return pcb.limit_bends; }, 7},
      {"limit in 2", [&] { return pcb.limit_inside; }, 2 * unit},
      {"limit out 3", [&] { return pcb.limit_fence; }, 3 * unit},
      {"change smd_escape 5", [] { return get_ctrl_value("escape_limit"); }, 5 * unit},
      {"change smd_escape 5 (layer " + l1 + " " + l2 + ")",
       [] { return layer_record(1)->escape_given + layer_record(2)->escape_distance; },
       1 + 5 * unit},
      {"change min_shield 6", [] { return get_ctrl_value("min_shield"); }, 6 * unit},
  };
  for (const row& r : rows) {
    const int64_t before = r.value();
    ASSERT_EQ(run(r.line), 0) << r.line;
    EXPECT_EQ(r.value(), r.expected) << r.line;
    // Taking each row back before the next keeps the rows independent: the three direction rows
    // for the first layer all start from its original direction.
    run("undo");
    EXPECT_EQ(r.value(), before) << r.line;
  }
  // A layer clause that goes wrong after a good name changes no layer.
  const int32_t escape = layer_record(1)->escape_distance;
  EXPECT_EQ(run("change smd_escape 9 (layer " + l1 + " nosuch)"), 1);
  // Here the closing parenthesis is missing, so the clause ends after a good layer name without
  // being complete. It must be refused just like the unknown name above.
  EXPECT_EQ(run("change smd_escape 9 (layer " + l1), 1);
  EXPECT_EQ(layer_record(1)->escape_distance, escape);
  // Without a direction word nothing changes, and the command succeeds.
  const int direction = layer_record(1)->direction;
  EXPECT_EQ(run("direction " + l1), 0);
  EXPECT_EQ(layer_record(1)->direction, direction);
}

// Each family of design commands, run and then undone line by line, leaves
// the settings printout and every record those commands reach as they were
// before; consecutive "undo" lines step back one command each.
TEST_F(ObjectCommands, EveryCommandFamilyIsTakenBackLineByLine) {
  const std::string l1 = layer_record(1)->name;
  // Writes the records as text, so that one string comparison covers them all and a failure prints
  // both sides. It runs the bare "set" command between a family's last line and its first "undo".
  // That works only as long as a bare "set" adds no step to the history; otherwise the first undo
  // would be spent on it.
  auto state = [this] {
    std::ostringstream s;
    std::string printout;
    run("set", &printout);
    s << printout;
    for (int z = 1; z <= 2; ++z) {
      const layer_typ* l = layer_record(z);
      // Set to zero for each layer, so that a value the call leaves unwritten still prints the
      // same in both snapshots.
      int32_t gx = 0, gy = 0, ox = 0, oy = 0;
      get_layer_wire_grid(z, &gx, &gy, &ox, &oy);
      s << "layer " << z << " dir " << l->direction << " flags " << l->flags << " escape " << l->escape_distance
        << " cost " << l->length_cost << "/" << l->way_cost << " grid " << gx << "," << gy << "," << ox << "," << oy
        << "\n";
    }
    const rule_typ& pcb = design_default_rule();
    s << "limits " << pcb.limit_vias << " " << pcb.limit_bends << " " << pcb.limit_inside << " " << pcb.limit_fence
      << " controls " << get_ctrl_value("escape_limit") << " " << get_ctrl_value("min_shield") << "\n";
    s << "costs " << user_costs.via << " " << user_costs.crossing << " " << user_taxes.via << " grids "
      << route_grids.smart_wire_on << route_grids.smart_via_on << " " << route_grids.route_major_factor << "\n";
    // The net bits a user sets (the breakup's own bits come and go).
    constexpr uint32_t kUserBits = net_flags::kFixed | net_flags::kHasFromTos | net_flags::kPowerSupply |
                                   net_flags::kGroundSupply | net_flags::kSelected | net_flags::kPowerNet |
                                   net_flags::kHighlighted;
    for (net_typ* n : {a, b}) {
      // An ordering is shown only as present or absent. A net without a rule of its own prints -1,
      // so undoing "circuit" must also bring back the absence of the rule, not merely its old
      // priority.
      s << "net " << n->name << " " << (n->flags & kUserBits) << " order " << (n->ordering != nullptr)
        << " rule " << (n->own_rule ? n->own_rule->priority : -1);
      // The kind is passed by address, so it is set again for each net. The cost is printed only
      // when the property is found, which makes a property left behind by undo visible as extra
      // text.
      int kind = PROP_NET, value_kind = 0;
      property_value_text value;
      if (find_object_property(n, &kind, "cost", &value, &value_kind, true) == 0) s << " cost=" << value.text;
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && !w->isUnrouted()) s << " wire " << w->attributes << "/" << int(w->marks);
      for (const term_typ* t = n->first_term; t; t = t->pterm)
        s << " term " << t->ttype << "/" << int(t->pin_type);
      s << "\n";
    }
    return s.str();
  };
  // The lines of a family build on one another, and the loop looks for a difference only after the
  // last of them. A new family must therefore leave some trace that state() prints once all its
  // lines have run.
  const std::vector<std::vector<std::string>> families = {
      {"set dloop on", "set same_net_checking on", "set tandem_depth 4"},
      {"change smd_escape 30 (layer " + l1 + ")", "change min_shield 100"},
      {"protect all_wires", "unprotect net B", "fix net A", "unfix net A"},
      {"direction " + l1 + " vertical", "limit vias 4", "limit way 30"},
      {"order daisy net A B", "order starburst all_nets"},
      {"grid wire 10 " + l1 + " (direction x)", "grid smart (wire 10) (via 25)", "grid route_major_factor 3"},
      {"circuit net A (priority 5)"},
      {"assign_pin source U1"},
      {"assign_supply A", "unassign_supply A"},
      {"cost via 40", "tax via 1.5", "cost layer " + l1 + " 10 (type length)"},
      {"select net A", "select all wires", "unselect net A"},
      {"net_property A (property cost 5)", "forget net_property A (property cost)"},
  };
  for (const std::vector<std::string>& lines : families) {
    const std::string before = state();
    for (const std::string& line : lines) {
      std::string out;
      ASSERT_EQ(run(line, &out), 0) << line << ": " << out;
    }
    EXPECT_NE(state(), before) << lines.front() << "... changed nothing";
    // One undo for each line, newest first: the three "set" lines need three. The text is checked
    // each time, so a history that runs out early is reported at that step and not just by the
    // final comparison.
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string out;
      run("undo", &out);
      EXPECT_NE(out.find("Undoing command"), std::string::npos) << lines.front() << ": " << out;
    }
    EXPECT_EQ(state(), before) << lines.front();
  }
}

// The stray wire joins two vias of net B far from its pins, so it belongs to the net but reaches
// no terminal pin.
TEST_F(ObjectCommands, DeleteIncompleteWiresTakesWiresThatReachNoPin) {
  term_typ* v1 = pb.via_at(b, 5000, 5000);
  term_typ* v2 = pb.via_at(b, 6000, 5000);
  wire_typ* stray = pb.routed(b, v1, v2);
  std::string out;
  ASSERT_EQ(run("select incomplete_wires"), 0);
  EXPECT_TRUE(stray->isSelected());
  EXPECT_FALSE(aw->isSelected() || bw->isSelected());
  // The selection is taken back first, so the delete below starts with the stray wire unselected
  // and has to find it by its own clause.
  run("undo");
  EXPECT_FALSE(stray->isSelected());

  ASSERT_EQ(run("delete incomplete_wires (net B)"), 0);
  // A deleted wire can stay in the net's list with its state changed, so the count goes by state
  // and not by list length. Unrouted connections are left out too, since they may come and go as
  // wires are deleted.
  auto live_wires = [](const net_typ* n) {
    int count = 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->isUnrouted()) ++count;
    return count;
  };
  EXPECT_EQ(live_wires(b), 1) << "the wire between the pins stays";
  EXPECT_EQ(live_wires(a), 1);
  run("undo", &out);
  EXPECT_NE(out.find("Undoing command delete incomplete_wires"), std::string::npos) << out;
  // Two again: the wire between the pins and the stray one.
  EXPECT_EQ(live_wires(b), 2);
}

TEST_F(ObjectCommands, PropertiesOfNamedAndSelectedObjects) {
  auto has = [](net_typ* n, const char* name) { return property_list_find(n->properties, name) != nullptr; };
  ASSERT_EQ(run("net_property A B (property p 3) (property q two words)"), 0);
  EXPECT_TRUE(has(a, "p") && has(a, "q") && has(b, "p"));
  EXPECT_STREQ(property_list_find(a->properties, "q")->text, "two words");

  // With no net named on the line, "forget net_property" works on the selection, so B loses p and
  // A keeps it.
  run("select net B");
  ASSERT_EQ(run("forget net_property (property p)"), 0);
  EXPECT_FALSE(has(b, "p")) << "the selected net";
  EXPECT_TRUE(has(a, "p"));

  std::string out;
  // B lost p just above, so the command meets a missing property on one of its nets. It must
  // report that, go on to clear A and still succeed.
  EXPECT_EQ(run("forget property (property p q) (net A B)", &out), 0) << "a missing property is only reported";
  EXPECT_NE(out.find("Unrecognized net property p"), std::string::npos) << out;
  EXPECT_FALSE(has(a, "p") || has(a, "q"));

  // Setting and removing are taken back by undo, values and all.
  ASSERT_EQ(run("net_property A (property p 3) (property q x)"), 0);
  // Three steps now lie in the history: p 3 with q, then p 4.5, then the removal. The undos below
  // walk back through them, so p reads 4.5, then 3, and then is gone.
  ASSERT_EQ(run("net_property A (property p 4.5)"), 0);
  ASSERT_EQ(run("forget net_property A (all_user_property)"), 0);
  EXPECT_FALSE(has(a, "p") || has(a, "q"));
  run("undo");
  ASSERT_TRUE(has(a, "p") && has(a, "q"));
  EXPECT_DOUBLE_EQ(property_list_find(a->properties, "p")->real_value, 4.5);
  run("undo");
  // The number typed decides which field holds it: 4.5 is read from real_value and 3 from
  // int_value. Undo has to bring back the whole old value, not just overwrite the number in place.
  EXPECT_EQ(property_list_find(a->properties, "p")->int_value, 3);
  run("undo");
  EXPECT_FALSE(has(a, "p") || has(a, "q"));
  // After three undos the first redo makes the oldest command again, the one that set q to x.
  run("redo");
  EXPECT_STREQ(property_list_find(a->properties, "q")->text, "x");

  // A failing clause sets nothing, not even the properties before it.
  EXPECT_EQ(run("net_property A (property r 1) (property s"), 1);
  // The clause for r was complete and the one for s was not closed, so a command that stored each
  // property as soon as it was read would fail here.
  EXPECT_FALSE(has(a, "r"));
  EXPECT_EQ(run("layer_property (property r 1)", &out), 1);
  EXPECT_NE(out.find("Descriptor layer_property has one or more option(s) [<layer_id>|property] missing"),
            std::string::npos)
      << out;
}

TEST_F(ObjectCommands, SummaryAppendsOneLineWithTheComment) {
  const std::string folder = make_temp_folder("kv_summary_").string();
  const std::string path = folder + "/sum.rpt";
  ASSERT_EQ(run("summary -new -short -com (first pass) " + path), 0);
  // Without -new the line is added to the file the first command wrote, which is why exactly two
  // lines are read back.
  ASSERT_EQ(run("summary -short " + path), 0);
  std::ifstream in(path);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  EXPECT_FALSE(std::getline(in, extra)) << "two lines";
  // Searching backwards from position 0 can match only at the start, so this tests what the line
  // begins with.
  EXPECT_EQ(first.rfind("???", 0), 0u) << first;
  // " first pass" with its leading space is 11 characters, so the comment must be the very end of
  // the line.
  EXPECT_EQ(first.substr(first.size() - 11), " first pass") << first;
  EXPECT_EQ(second.find("first pass"), std::string::npos) << "no comment this time: " << second;
  // The file goes first because rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

// Random lines of the commands' own words, numbers and parentheses: each
// ends with a result, never a crash, hang or sanitizer report.  The
// definition and supply commands are among them.
TEST_F(ObjectCommands, RandomLinesOfTheCommandWordsEndCleanly) {
  const temp_folder folder("kv_fuzz_");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0) << "files the lines name are written in a scratch folder";
  // The first word of a line comes from this list and is run with arbitrary words after it. A
  // command that ends the program or waits for input would stop the whole run, so it does not
  // belong here.
  const std::vector<std::string> commands = {
      "select",  "unselect", "forget", "change", "protect", "unprotect", "delete", "fix",
      "unfix",   "direction", "limit", "order", "net_property", "layer_property", "via_property",
      "io_port_property", "design_property", "highlight", "unhighlight", "hl_area", "summary", "synchronize",
      "undo",    "redo", "define", "assign_supply", "unassign_supply", "pin_antenna", "assign_io_port", "report"};
  // A word listed twice is drawn twice as often as one listed once. The parentheses are doubled
  // for that reason's effect: more lines open clauses, and many leave them unbalanced.
  const std::vector<std::string> words = {
      "(", ")", "(", ")", "all", "all_wires", "all_nets", "all_vias", "net", "nets", "class", "group", "group_set",
      "layer", "layer_wires", "vias", "wires", "selected", "area", "fromto", "component", "components", "A", "B",
      "C", "A*", "nosuch", "property", "p", "all_user_property", "attr", "type", "soft", "test", "bus", "fanout",
      "smd_escape", "min_shield", "layer_set", "bundles", "order_only", "net_property", "layer_property",
      "image_pin_property", "component_pin_property", "io_port_property", "design", "image", "io_port", "degree",
      "length", "cross", "pt_pt", "incomplete_wires", "redundant_wires", "no_confirm", "include", "polygons",
      "vertical", "diag", "parallel_to_channel", "vias", "in", "out", "way", "daisy", "starburst", "-new", "-short",
      "-com", "zor", "oem", "color", "off_grid", "bend", "identical_pins", "weak", "toggle", "pin", "worst",
      "dangling", "shielding", "0", "1", "-5", "2.5", "100", "99999999", "''", "x", "image_pin", "U1-1",
      "ONE", "selected_wires", "wide_wire", "min_width", "signal", "fromto", "rule", "width", "starburst", "antenna_area",
      "antenna_active", "pin_antenna", "boundary", "place_boundary", "digitized", "poly_wire", "rect", "polygon",
      "1000", "component_spacing", "folding_threshold", "io_port_type", "row", "column", "row_column_cluster",
      "distance", "allow_type", "allow_orient", "repeat", "add_rail", "add_row_column", "undefined", "room",
      "rooms", "cluster", "clusters", "macro", "macros", "changed", "height", "power_dissipation", "exclude",
      "remain", "hard", "add_comp", "remove_comp", "subcluster", "add_subcluster", "cloning", "super", "plan",
      "super_placement", "base_component", "outline", "aspect_ratio", "R1", "U1", "TOP", "-1", "pins", "io_ports",
      "copy_associate", "sel", "comp", "place", "front", "back", "groute_layer_dir", "noise_table", "rooms",
      "clusters", "conflicts", "same_pin_name_in_net", "strong", "must_join", "default_input_pin_noise_margin"};
  // The fixed seed repeats the same lines on every run with one standard library. Another library
  // may turn the same generator output into different lines, because the distribution's method is
  // not fixed by the language standard.
  std::mt19937 random(20261214);
  // The upper bound is inclusive, hence size() - 1, and the list must not be empty or that bound
  // would wrap around.
  auto pick = [&random](const std::vector<std::string>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(random)];
  };
  // The design and the history carry over from line to line, with "undo" and "redo" among the
  // commands, so a line that fails here may need the lines before it to fail again.
  for (int i = 0; i < 3000; ++i) {
    std::string line = pick(commands);
    const int length = std::uniform_int_distribution<int>(0, 7)(random);
    for (int k = 0; k < length; ++k) line += " " + pick(words);
    // Set again for each line, so that a result left from the line before cannot pass for this
    // one's. Errors are accepted; only a line that sets no result at all fails.
    int result = -9;
    run_command_line(line.c_str(), &result);
    EXPECT_NE(result, -9) << line;
  }
  // The old working folder is restored before the scratch folder object is destroyed at the end of
  // the test, and later tests find their relative paths as before.
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
