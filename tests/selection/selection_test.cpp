// Selection of nets, wires, terminals and components: what each operation
// selects with it, the counters, the question before sweeping changes, and
// the select and unselect commands with what the user sees and undo/redo.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/pair_access.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "gui/shell/listvar.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "database/routing/pair_rules.h"
#include "shell/command_table.h"
#include "runtime/shell_state.h"
#include "selection/selection.h"
#include "support/capture.h"
#include "support/terminal_input.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/pin_board.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

// Checks selection against a small routed design that is rebuilt for each test: net A with pins at
// (0,0) and (1000,0) on components U1 and U2, joined by the routed wire aw. The tests reach the
// code in two ways: command() wraps a direct call in an undoable command, while run() sends a text
// line through the command interpreter and returns what was printed. Results are read from the
// selection flags of the objects, the counters and the GUI lists. The last selected net and
// component, the undo history and command_counter are globals shared by the tests, so SetUp resets
// the first three before building net A.
struct Selection : ::testing::Test {
  pin_board pb;
  net_typ* a = nullptr;
  term_typ* a1 = nullptr;
  term_typ* a2 = nullptr;
  wire_typ* aw = nullptr;

  void SetUp() override {
    // The static initialiser runs in the first SetUp of the process, so the command table is
    // filled once however many tests follow.
    static bool registered = [] {
      register_all_commands();
      return true;
    }();
    (void)registered;
    init_undo_record_types();
    // An empty history matters to the tests that count undo steps or expect no record at all: a
    // leftover command would shift the count.
    clear_undo_history();
    last_selected_net = nullptr;
    set_last_component_raw(nullptr);
    a = pb.b.net("A");
    a1 = pb.pin_at(a, 0, 0);
    a2 = pb.pin_at(a, 1000, 0);
    aw = pb.routed(a, a1, a2);
  }
  // Runs before pb is destroyed, so the undo history is dropped while the design objects it was
  // recorded for still exist.
  void TearDown() override {
    clear_undo_history();
    set_last_component_raw(nullptr);
  }

  // Runs one operation as an undoable command.
  template <typename F>
  static void command(F f) {
    // Each command needs a new number, because the selection counters are valid only for the
    // command in which they were computed. Without the step, a query could answer from counts
    // taken before f ran.
    ++command_counter;
    begin_undoable_command("test");
    f();
    finish_undoable_command();
  }

  // Runs the command line; what it printed without the echo of the line.
  static std::string run(const char* line, int* result = nullptr) { return run_command_line(line, result); }

  static bool sel(const net_typ* n) { return (n->flags & net_flags::kSelected) != 0; }
};

// -- nets ------------------------------------------------------------------------------------

TEST_F(Selection, ToggledNetLosesWiresAndPinsButKeepsPinsOfSelectedComponents) {
  // Selecting the net carries over to its wire and to the pins at both ends, and makes it the last
  // selected net.
  command([&] { select_net(a, SELECT_ON, false, false, false); });
  EXPECT_TRUE(sel(a));
  EXPECT_TRUE(aw->isSelected());
  EXPECT_TRUE(a1->isSelected() && a2->isSelected());
  EXPECT_EQ(last_selected_net, a);

  command([&] { irtu_SelectComponent(a1->component()); });
  // Net A is selected at this point, so the toggle turns it off. Pin a1 stays because its
  // component was selected just before; a2 has no such hold and goes. No other net is selected, so
  // the last selected net becomes null.
  command([&] { select_net(a, SELECT_TOGGLE, false, false, false); });
  EXPECT_FALSE(sel(a));
  EXPECT_FALSE(aw->isSelected());
  EXPECT_TRUE(a1->isSelected()) << "pin of a selected component";
  EXPECT_FALSE(a2->isSelected());
  EXPECT_EQ(last_selected_net, nullptr);
}

// A terminal with no wire is taken with its net when two things hold: it carries the wire-terminal
// or the port flag, and the caller passes true as the last argument. The last row has the flag but
// passes false, so its terminal stays unselected although the net itself is selected.
TEST_F(Selection, LoneTerminalIsTouchedOnlyWhenItIsAPolygonTerminal) {
  struct row {
    int node;
    uint32_t flags2;
    bool with_polygon_terms;
    bool selected;
  };
  const row rows[] = {
      {VIA, 0, true, false},
      {METAL, 0, true, false},
      {METAL, term_flags2::kWireTerm, true, true},
      {METAL, term_flags2::kPort, true, true},
      {METAL, term_flags2::kWireTerm, false, false},
  };
  int i = 0;
  for (const row& r : rows) {
    // Every row gets a net of its own (L0, L1 and so on), so a selection made by one row cannot
    // carry over into the next.
    net_typ* n = pb.b.net(("L" + std::to_string(i++)).c_str());
    term_typ* t = design_builder::point(n, r.node, 5000, 5000);
    t->flags2 |= r.flags2;
    command([&] { select_net(n, SELECT_ON, false, false, r.with_polygon_terms); });
    EXPECT_TRUE(sel(n));
    EXPECT_EQ(t->isSelected(), r.selected) << "row " << i - 1;
  }
}

TEST_F(Selection, WireTerminalsFollowExceptPinsOfSelectedComponents) {
  command([&] {
    set_wire_selection(aw, SELECT_ON, false);
    wire_terminals_follow(aw, false);
  });
  EXPECT_TRUE(a1->isSelected() && a2->isSelected());
  command([&] { irtu_SelectComponent(a2->component()); });
  // The wire is selected, so the toggle clears it, and the follow step then brings the terminals
  // into line with the wire's new state. The order counts: wire_terminals_follow is told nothing
  // of the mode and has to go by the wire. Pin a2 is held by its selected component.
  command([&] {
    set_wire_selection(aw, SELECT_TOGGLE, false);
    wire_terminals_follow(aw, false);
  });
  EXPECT_FALSE(aw->isSelected());
  EXPECT_FALSE(a1->isSelected());
  EXPECT_TRUE(a2->isSelected());
}

TEST_F(Selection, TerminalModes) {
  struct row {
    bool before;
    int mode;
    bool after;
  };
  // Mode 0 selects, 1 unselects and 2 flips. Other values leave the flag alone: 7 is tried on a
  // selected pin and -1 on an unselected one, so an unwanted clear, set or flip would show.
  const row rows[] = {{false, 0, true}, {true, 0, true},  {true, 1, false}, {false, 1, false},
                      {false, 2, true}, {true, 2, false}, {true, 7, true},  {false, -1, false}};
  for (const row& r : rows) {
    a1->setSelectedFlag(r.before);
    command([&] { set_term_selection(r.mode, a1, false); });
    EXPECT_EQ(a1->isSelected(), r.after) << r.before << " mode " << r.mode;
  }
}

TEST_F(Selection, ALastNetIsLeftAfterSelectingAllOrUnselectingTheLastNet) {
  net_typ* b = pb.b.net("B");
  pb.routed(b, pb.pin_at(b, 0, 2000), pb.pin_at(b, 1000, 2000));
  net_typ* c = pb.b.net("C");
  pb.routed(c, pb.pin_at(c, 0, 3000), pb.pin_at(c, 1000, 3000));
  command([&] { select_nets_by_kind(nullptr, "Nets", SELECT_OFF, SELECT_ALL_NETS); });
  ASSERT_EQ(last_selected_net, nullptr) << "unselecting leaves no last net";
  std::string seen;
  {
    // The capture lives in its own block so that normal output is back before the expectations
    // report anything.
    output_capture cap;
    command([&] { select_nets_by_kind(nullptr, "Nets", SELECT_ON, SELECT_ALL_NETS); });
    seen = cap.out() + cap.err();
  }
  EXPECT_TRUE(sel(a) && sel(b) && sel(c));
  ASSERT_NE(last_selected_net, nullptr);
  EXPECT_NE(seen.find("Select all nets."), std::string::npos) << seen;

  // Unselecting the last net hands the part to the first selected net.
  net_typ* last = last_selected_net;
  // The net is given by pointer here, with no name.
  command([&] { select_nets_by_kind(last, nullptr, SELECT_OFF, SELECT_ONE_NET); });
  net_typ* first = nullptr;
  // The expected successor is found by walking the net list rather than by naming a net, so the
  // test does not depend on the order in which the list holds A, B and C.
  for (net_typ* n = net_typ::firstNet(); n && !first; n = n->next)
    if (sel(n)) first = n;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, last);
  EXPECT_EQ(last_selected_net, first);
  // One undo has to restore two things together: the selected flag of the net and its place as the
  // last selected net.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(last_selected_net, last);
  EXPECT_TRUE(sel(last));
}

// The third flag of select_net decides whether partners come along. Two kinds of partner are
// tried: connections whose guides are paired, where only the partner wire follows, and nets in a
// registered group, where the partner net follows as a whole.
TEST_F(Selection, PairedConnectionsAndPairGroupsComeAlong) {
  term_typ* p1 = pb.via_at(a, 0, 5000);
  term_typ* p2 = pb.via_at(a, 900, 5000);
  net_typ* q = pb.b.net("Q");
  term_typ* q1 = pb.via_at(q, 0, 5100);
  term_typ* q2 = pb.via_at(q, 900, 5100);
  wire_typ* wp = pb.b.connection(a, p1, p2);
  wire_typ* wq = pb.b.connection(q, q1, q2);
  guide_typ* gp = add_guide(a, p1, p2);
  guide_typ* gq = add_guide(q, q1, q2);
  // Pairing is made between guides, so each connection is tied to its guide in both directions:
  // the wire points to the guide, and the guide's path lists the wire. The path is filled in only
  // if add_guide left it empty.
  wp->guide = gp;
  wq->guide = gq;
  if (!gp->path) gp->path = new_link_to(wp);
  if (!gq->path) gq->path = new_link_to(wq);
  guide_typ* members[2] = {gp, gq};
  dp_make_pair(members, 2);

  // Without the pair flag only the net's own wiring.
  command([&] { select_net(a, SELECT_ON, false, false, false); });
  EXPECT_TRUE(wp->isSelected());
  EXPECT_FALSE(wq->isSelected());
  // With it the paired connection follows, though its net is not selected.
  command([&] { select_net(a, SELECT_OFF, false, true, false); });
  command([&] { select_net(a, SELECT_ON, false, true, false); });
  EXPECT_TRUE(wq->isSelected());
  EXPECT_FALSE(sel(q));

  // A pair group: the partner net is selected whole; a named bundle is
  // reported once.
  net_typ* pair_members[2] = {a, q};
  dp_group_typ pair{nullptr, nullptr, 0, 2, pair_members};
  dp_register_group(&pair);
  command([&] { select_net(a, SELECT_OFF, false, true, false); });
  EXPECT_FALSE(sel(q) || wq->isSelected());
  command([&] { select_net(a, SELECT_ON, false, true, false); });
  EXPECT_TRUE(sel(q));
  // Net Q was selected as a partner, yet the last selected net is still the one the caller named.
  EXPECT_EQ(last_selected_net, a);
  // The plain pair is taken out before the named bundle goes in, so the same two nets are not in
  // both groups at once.
  dp_unregister_group(&pair);

  dp_group_typ bundle{nullptr, "Bus_A", 1, 2, pair_members};
  dp_register_group(&bundle);
  std::string first, second;
  {
    output_capture cap;
    command([&] { select_net(q, SELECT_ON, false, true, false); });
    first = cap.out() + cap.err();
  }
  {
    output_capture cap;
    // A is the other member of the bundle that was just reported for Q, so this selection must
    // print nothing at all.
    command([&] { select_net(a, SELECT_ON, false, true, false); });
    second = cap.out() + cap.err();
  }
  dp_unregister_group(&bundle);
  EXPECT_NE(first.find("Net Q belongs to a bundle"), std::string::npos) << first;
  EXPECT_EQ(second, "");
}

// -- counters --------------------------------------------------------------------------------

TEST_F(Selection, CountersAnswerWithinTheCommandAndRecomputeInTheNext) {
  net_typ* b = pb.b.net("B");
  term_typ* b1 = pb.pin_at(b, 0, 2000);
  term_typ* b2 = pb.pin_at(b, 1000, 2000);
  wire_typ* unroute = pb.b.connection(b, b1, b2);
  ++command_counter;
  update_selection_counts();
  EXPECT_TRUE(selection_counts_current());
  EXPECT_EQ(selection_counts.selected_wires, 0);
  // The two wires are the routed aw and the unrouted connection of net B.
  EXPECT_EQ(selection_counts.unselected_wires, 2);
  EXPECT_FALSE(any_wire_selected());
  // A change inside the command is not seen: the queries read the counters.
  aw->setSelectedMark(true);
  EXPECT_FALSE(any_wire_selected());
  // The next command recomputes.
  ++command_counter;
  EXPECT_FALSE(selection_counts_current());
  EXPECT_TRUE(any_wire_selected()) << "fresh walk";
  update_selection_counts();
  EXPECT_EQ(selection_counts.selected_wires, 1);
  EXPECT_EQ(selection_counts.unselected_wires, 1);
  EXPECT_TRUE(partial_wire_selection());
  // The recount also marks the nets that own a selected wire: A has aw, while the connection of B
  // is still unselected.
  EXPECT_TRUE(a->flags2 & net_flags::kHasSelectedWire);
  EXPECT_FALSE(b->flags2 & net_flags::kHasSelectedWire);

  // Selected unroutes: not protected, of a net that is not fixed.
  unroute->setSelectedMark(true);
  b->flags |= net_flags::kSelected;
  ++command_counter;
  update_selection_counts();
  EXPECT_EQ(selection_counts.selected_unroutes, 1);
  EXPECT_EQ(selection_counts.selected_nets, 1);
  EXPECT_TRUE(all_wires_selected());
  // Fixing net B takes its connection out of the unroute count and, after the next update, B out
  // of the net counter. The same state thus gives 1 from the fresh walk and 0 from the counter, so
  // the two are not interchangeable for fixed nets.
  b->flags |= net_flags::kFixed;
  ++command_counter;
  EXPECT_EQ(count_selected_unroutes(), 0);
  EXPECT_EQ(count_selected_nets(), 1) << "the fresh walk counts every selected net";
  update_selection_counts();
  EXPECT_EQ(selection_counts.selected_nets, 0) << "the counter skips fixed nets";
  b->flags &= ~net_flags::kFixed;
}

// A clean-up step that removes a selected wire outside any command's undo
// (the rip-up, dangling and antenna removal, conflict deletion) leaves its
// record in the net until the next purge; unselecting the net passes it by,
// and a selection left on it made every later "selected only" question,
// the route's among them, answer yes with nothing to show for it.
TEST_F(Selection, AWireRemovedWhileSelectedLeavesNoSelectionBehind) {
  command([&] { select_net(a, SELECT_ON, false, true, false); });
  ASSERT_TRUE(aw->isSelected());
  unlink_wire_from_guides(aw, 2);
  command([&] { select_net(a, SELECT_OFF, false, true, false); });
  // With a new command number the first question is answered by a fresh walk and the second by a
  // recount, so both ways of counting are checked against the removed wire.
  ++command_counter;
  EXPECT_FALSE(any_wire_selected());
  update_selection_counts();
  EXPECT_EQ(selection_counts.selected_wires, 0);
}

// -- the question ----------------------------------------------------------------------------

TEST_F(Selection, QuestionInADoFileTakesTheDefaultAndSaysSo) {
  // A depth above zero stands for a running do file. It is a global, so it is put back right after
  // the call; the check in between is an EXPECT, which does not leave the test early.
  ++do_file_depth;
  output_capture cap;
  // An answer of 0 means yes. The notice goes to the error stream and standard output stays empty.
  EXPECT_EQ(confirm_message("okToOverwriteFile", "x"), 0);
  --do_file_depth;
  EXPECT_EQ(cap.out(), "");
  const std::string err = cap.err();
  EXPECT_NE(err.find("No one to answer in a batch run: \"x already exists. Do you want to replace it?\" takes the "
                     "default answer Yes."),
            std::string::npos)
      << err;
}

TEST_F(Selection, QuestionAtATerminalReadsOneAnswer) {
  // The terminal prompt is what is tested here, so the run must be without graphics.
  ASSERT_EQ(graphics_level, 0);
  struct row {
    const char* input;
    int answer;
  };
  // Only a yes gives 0. An empty line and the end of input both count as no, unlike in a do file,
  // where the same question is answered yes.
  const row rows[] = {{"y\n", 0}, {"Yes\n", 0}, {"n\n", 1}, {"\n", 1}, {"", 1}};
  for (const row& r : rows) {
    int answer = -1;
    std::string err;
    {
      terminal_input typed(r.input);
      output_capture cap;
      answer = confirm_message("okToOverwriteFile", "x.w");
      err = cap.err();
    }
    EXPECT_EQ(answer, r.answer) << "input '" << r.input << "'";
    EXPECT_NE(err.find("x.w already exists."), std::string::npos) << err;
    EXPECT_NE(err.find(" (Y/N): "), std::string::npos) << err;
  }
}

// -- the commands ----------------------------------------------------------------------------

TEST_F(Selection, SelectNetsByNameAndPatternThenUndoAndRedo) {
  net_typ* n1 = pb.b.net("N1");
  net_typ* n2 = pb.b.net("N2");
  wire_typ* w1 = pb.routed(n1, pb.pin_at(n1, 0, 3000), pb.pin_at(n1, 500, 3000));
  pb.routed(n2, pb.pin_at(n2, 0, 4000), pb.pin_at(n2, 500, 4000));

  struct row {
    const char* line;
    const char* seen;  // in the output
    bool a, n1, n2;
  };
  // The rows build on one another. After row two A, N1 and N2 are all selected, since selecting
  // adds to what is there; row three takes two names and leaves N2. The last two rows fail and
  // must change nothing.
  const row rows[] = {
      {"select net A", "Select net A.", true, false, false},
      {"select net N*", "Select net N2.", true, true, true},
      {"unselect net N1 A", "Unselect net A.", false, false, true},
      {"select net Q*", "Unrecognized net Q*", false, false, true},
      {"select net", "Please use the mouse to select a net name first.", false, false, true},
  };
  for (const row& r : rows) {
    const std::string out = run(r.line);
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(sel(a), r.a) << r.line;
    EXPECT_EQ(sel(n1), r.n1) << r.line;
    EXPECT_EQ(sel(n2), r.n2) << r.line;
  }
  // "unselect net N1 A" is undone: both come back with their wires.
  run("undo");
  // Three undos are needed to get behind the unselect because the two failed lines after it each
  // take an undo step as well. The single redo below then repeats the unselect of N1 and A.
  run("undo");
  run("undo");
  EXPECT_TRUE(sel(a) && sel(n1) && sel(n2));
  EXPECT_TRUE(w1->isSelected());
  EXPECT_TRUE(aw->isSelected());
  run("redo");
  EXPECT_FALSE(sel(a) || sel(n1));
  EXPECT_FALSE(w1->isSelected());
  EXPECT_TRUE(sel(n2));
}

TEST_F(Selection, AllFormsReportAndUndo) {
  struct row {
    const char* line;
    const char* seen;
    bool wire;
  };
  // These rows also run in sequence, and the last column is the state of aw after each one. The
  // routing form reports itself with the nets message, and the objects form includes the
  // components message.
  const row rows[] = {
      {"select all bogus", "Unrecognized select all option bogus", false},
      {"select all nets", "Select all nets.", true},
      {"unselect all wires", "Unselect all wires.", false},
      {"select all routing", "Select all nets.", true},
      {"unselect all objects", "Unselect all Components.", false},
  };
  for (const row& r : rows) {
    const std::string out = run(r.line);
    EXPECT_NE(out.find(r.seen), std::string::npos) << r.line << ": " << out;
    EXPECT_EQ(aw->isSelected(), r.wire) << r.line;
  }
  // Takes back the unselect of all objects in one step, which must restore wires and components
  // alike.
  run("undo");
  EXPECT_TRUE(aw->isSelected());
  EXPECT_TRUE(a1->component()->isSelected());
}

TEST_F(Selection, UnroutesAndTheirTerminals) {
  net_typ* b = pb.b.net("B");
  term_typ* b1 = pb.pin_at(b, 0, 2000);
  term_typ* b2 = pb.pin_at(b, 1000, 2000);
  // connection() makes an unrouted link between the pins, in contrast to the routed wire of net A.
  wire_typ* unroute = pb.b.connection(b, b1, b2);
  const std::string out = run("select all unroutes");
  EXPECT_NE(out.find("Select all unroutes."), std::string::npos) << out;
  EXPECT_TRUE(unroute->isSelected() && b1->isSelected() && b2->isSelected());
  EXPECT_FALSE(aw->isSelected()) << "a routed wire is no unroute";
  // The connection and its two terminals were selected by one command, so one undo clears all
  // three.
  run("undo");
  EXPECT_FALSE(unroute->isSelected() || b1->isSelected() || b2->isSelected());
}

TEST_F(Selection, ComponentsByNameSideAndToggle) {
  place_typ* u1 = a1->component();
  place_typ* u2 = a2->component();
  place_typ* back = pb.b.component("BK", pb.one_pin, 9000, 9000, 0.0, 1);

  std::string out = run("select component U1");
  EXPECT_NE(out.find("Select component U1."), std::string::npos) << out;
  EXPECT_TRUE(u1->isSelected());
  EXPECT_TRUE(a1->isSelected());
  EXPECT_TRUE(aw->isSelected()) << "the wire run leaving the pin";
  EXPECT_FALSE(a2->isSelected());
  EXPECT_EQ(get_last_component(), u1);

  out = run("select comp ZZ*");
  EXPECT_NE(out.find("Component ZZ* not found in component list."), std::string::npos) << out;
  // A lookup that finds nothing still has an effect: it clears the last selected component.
  EXPECT_EQ(get_last_component(), nullptr);

  // The pattern matches U1 and U2 and each is flipped on its own: U1 was selected and goes off, U2
  // was not and comes on.
  out = run("select component U* toggle");
  EXPECT_FALSE(u1->isSelected());
  EXPECT_TRUE(u2->isSelected());

  out = run("select all components (side back)");
  EXPECT_NE(out.find("Select all Components."), std::string::npos) << out;
  EXPECT_TRUE(back->isSelected());
  EXPECT_FALSE(u1->isSelected()) << "front components are not taken";

  run("undo");
  EXPECT_FALSE(back->isSelected());
  run("undo");
  EXPECT_TRUE(u1->isSelected());
  EXPECT_FALSE(u2->isSelected());
  EXPECT_EQ(get_last_component(), nullptr) << "the failed lookup's clearing is kept";
  // Four commands have run, and the failed lookup is one of them. These two undos take back the
  // lookup and then the first selection, so the redo that follows selects U1 again and makes it
  // the last component.
  run("undo");
  run("undo");
  EXPECT_FALSE(u1->isSelected() || a1->isSelected() || aw->isSelected());
  EXPECT_EQ(get_last_component(), nullptr);
  run("redo");
  EXPECT_TRUE(u1->isSelected());
  EXPECT_EQ(get_last_component(), u1);

  int result = 0;
  // The side option is accepted with the "all components" form above, but together with a
  // component name it is refused with a nonzero result.
  out = run("select component U1 (side front)", &result);
  EXPECT_NE(result, 0);
  EXPECT_NE(out.find("Unrecognized select option"), std::string::npos) << out;
}

TEST_F(Selection, ComponentWithNetsSelectsTheNetsOfItsPins) {
  // With the net type the selection spreads from pin a2 to its net A, and from there to the wire
  // and to the pin on U1.
  run("select component U2 (type net)");
  EXPECT_TRUE(sel(a));
  EXPECT_TRUE(a1->isSelected()) << "the whole net, the other pin too";
  // Unselecting the component keeps the pin: its net is selected and it has wires.
  run("unselect component U2 (type wire)");
  EXPECT_FALSE(a2->component()->isSelected());
  EXPECT_TRUE(a2->isSelected());
  EXPECT_TRUE(aw->isSelected());
}

// The box passed in is grown, not replaced, so its starting values remain where they already reach
// further than the wiring.
TEST_F(Selection, WiringBoxTakesSelectedWiringOfSelectedPins) {
  net_typ* b = pb.b.net("B");
  term_typ* b1 = pb.pin_at(b, 0, 3000);
  term_typ* b2 = pb.pin_at(b, -2000, 3000);
  wire_typ* bw = pb.routed(b, b1, b2);
  const int32_t start[4] = {0, 0, 10, 10};
  auto box = [&] {
    int32_t v[4] = {start[0], start[1], start[2], start[3]};
    selected_component_wiring_box(&v[0], &v[1], &v[2], &v[3]);
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]);
  };
  EXPECT_EQ(box(), "0 0 10 10") << "nothing selected";
  command([&] { select_components_by_kind(a1->component()->pname, SELECT_ON, false, 2, false, false); });
  ASSERT_TRUE(aw->isSelected());
  // The half width of 5 gives the wire x from -5 to 1005 and y from -5 to 5. Merged with the start
  // box 0 0 10 10, the upper y stays at 10.
  EXPECT_EQ(box(), "-5 -5 1005 10") << "the wire of width 10 from (0,0) to (1000,0)";
  // A selected wire of an unselected component's pin does not count.
  command([&] { set_wire_selection(bw, SELECT_ON, false); });
  // Wire bw runs at y 3000 out to x -2000, so counting it would have moved both the left and the
  // upper edge.
  EXPECT_EQ(box(), "-5 -5 1005 10");
}

TEST_F(Selection, SelectfitMarkingRecordsNothing) {
  begin_undoable_command(nullptr);
  // The return value is the number of components matched, here U1 and U2. Their pins are marked
  // too.
  EXPECT_EQ(mark_components_selected("U*"), 2);
  finish_undoable_command();
  EXPECT_TRUE(a1->component()->isSelected() && a1->isSelected() && a2->isSelected());
  // SetUp emptied the history, so a null first entry shows that the marking left no undo record
  // behind.
  EXPECT_EQ(undo_stack_first(), nullptr);
  output_capture cap;
  EXPECT_EQ(mark_components_selected("nothing"), 0);
  EXPECT_NE(cap.err().find("Component nothing not found"), std::string::npos);
}


// The GUI lists "net" and "comp" show the selection by an item mark, and
// the last selected component is published as "active_comp"; undo and redo
// carry both.
TEST_F(Selection, ListItemsShowTheSelectionThroughUndoAndRedo) {
  // List marks are global and could remain from an earlier test, which would upset the exact
  // counts below.
  gui_listvar_clear_attributes();
  // Marks are kept by position in the list, so an object's place is found by walking its chain.
  // The result is -1 if the object is not in it, which the assertions below rule out.
  auto index_in = [](auto* first, auto* wanted) {
    int i = 0;
    for (auto* o = first; o; o = o->next, ++i)
      if (o == wanted) return i;
    return -1;
  };
  net_typ* b = pb.b.net("B");
  pb.pin_at(b, 0, 3000);
  place_typ* u2 = a2->component();
  const int net_index = index_in(net_typ::firstNet(), b);
  const int comp_index = index_in(place_typ::firstPlace(), u2);
  ASSERT_GE(net_index, 0);
  ASSERT_GE(comp_index, 0);

  run("select net B");
  EXPECT_TRUE(gui_listvar_has_attribute("net", "select", net_index));
  EXPECT_EQ(gui_listvar_attribute_count("net", "select"), 1);
  run("select component U2");
  EXPECT_TRUE(gui_listvar_has_attribute("comp", "select", comp_index));
  char* active = gui_get_variable_string("active_comp", 1);
  EXPECT_STREQ(active ? active : "", "U2");
  // The string returned by gui_get_variable_string belongs to the caller and has to be freed.
  free_string(active);

  // Undo goes backwards, so the component's mark disappears first and the net's second; redo
  // brings them back in the opposite order.
  run("undo");
  EXPECT_FALSE(gui_listvar_has_attribute("comp", "select", comp_index));
  run("undo");
  EXPECT_EQ(gui_listvar_attribute_count("net", "select"), 0);
  run("redo");
  EXPECT_TRUE(gui_listvar_has_attribute("net", "select", net_index));
  run("redo");
  EXPECT_TRUE(gui_listvar_has_attribute("comp", "select", comp_index));

  // Unselecting a net that is not selected leaves its item alone; a later
  // unselect of the selected one clears it.
  run("unselect net A");
  EXPECT_TRUE(gui_listvar_has_attribute("net", "select", net_index));
  run("unselect net B");
  EXPECT_FALSE(gui_listvar_has_attribute("net", "select", net_index));

  // Moving the mark from one component's item to another's.
  place_typ* u1 = a1->component();
  // Called directly with the head of the component list, which lets the positions of both
  // components be worked out.
  move_list_item_attribute("comp", "select", u2, u1, place_typ::firstPlace());
  EXPECT_FALSE(gui_listvar_has_attribute("comp", "select", comp_index));
  EXPECT_TRUE(gui_listvar_has_attribute("comp", "select", index_in(place_typ::firstPlace(), u1)));
  gui_listvar_clear_attributes();
}

// A component's conductor copper goes with it like its pins.
TEST_F(Selection, ConductorsOfAComponentFollowIt) {
  place_typ* u1 = a1->component();
  term_typ* copper = design_builder::point(a, METAL, 0, 500);
  // The copper is attached by hand in three places: its owner, its conductor type bit and the
  // component's list. It lies on net A at (0,500), so a wire can join it to pin a1 of the same
  // component.
  copper->setComponent(u1);
  copper->ttype |= term_type::kConductor;
  u1->conductors = copper;
  wire_typ* inside = pb.routed(a, a1, copper);
  run("select component U1");
  EXPECT_TRUE(copper->isSelected());
  EXPECT_TRUE(inside->isSelected());
  run("unselect component U1");
  EXPECT_FALSE(copper->isSelected());
  EXPECT_FALSE(inside->isSelected());
  // The list was set by hand, so it is detached by hand before the design is torn down.
  u1->conductors = nullptr;
}

}  // namespace
