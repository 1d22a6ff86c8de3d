// IO ports defined with "define (io_port ...)": what a definition queues,
// the messages of bad ones, the pending list of the IO port report, and
// "undo" taking a queued port back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/ic/pin_opt_records.h"
#include "route/cleanup/io_ports.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

// Queues IO ports with typed "define" lines and follows them through the pending lists, the report
// and, at the end, the net terminals that "assign_io_port" turns them into. The pending lists and
// the undo history are global, so SetUp and TearDown empty both. The tests compare text: counts()
// gives the lengths of the lists, report() the printed details, and port_terminals() the assigned
// ports with their wires. Undo and redo are checked by matching such a text with the one saved
// earlier.
struct DefineIoPorts : ::testing::Test {
  design_builder b;
  void SetUp() override {
    clear_undo_history();
    set_pending_io_ports({});
    b.net("A");
    b.net("B");
  }
  void TearDown() override {
    set_pending_io_ports({});
    clear_undo_history();
  }
  // One number per list, run together: "21010" means two ports in list 0, the one with
  // coordinates, one in list 1 for the top side and one in list 3 for the left side. The digits
  // can be told apart while no list holds ten or more ports.
  static std::string counts() {
    std::string out;
    for (const auto& list : pending_io_ports()) out += std::to_string(list.size());
    return out;
  }
  static std::string report() {
    // The report writes to a FILE, so it goes to a temporary file that is rewound and read back.
    FILE* f = std::tmpfile();
    report_unassigned_io_ports(f);
    std::rewind(f);
    std::string text;
    // c is an int because fgetc returns EOF outside the range of a byte; a char could confuse the
    // two.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
};

TEST_F(DefineIoPorts, APortGoesToTheListOfItsSideOrOfPortsWithACoordinate) {
  std::string out;
  // Net and id alone do not say where the port goes. The message lists the options of the whole
  // command, including the two that were given.
  EXPECT_EQ(run_line("define (io_port (net A) (id p1))", &out), 1);
  EXPECT_NE(out.find("Descriptor define io_port has one or more option(s) [net|id|position|side|use_shape] missing"),
            std::string::npos)
      << out;
  EXPECT_EQ(counts(), "00000");
  ASSERT_EQ(run_line("define (io_port (net A) (id p1) (side top))"), 0);
  ASSERT_EQ(run_line("define (io_port (net A) (id p2) (side left 250) (type edge_port) (place_type lock))"), 0);
  ASSERT_EQ(run_line("define (io_port (net B) (id p1) (position 10 20) (layer L1 L2) (pin_constraint (type io)))", &out), 0) << out;
  ASSERT_EQ(run_line("define (io_port (net B) (id p3) (shapes (rect L2 0 0 10 10)))"), 0);
  EXPECT_EQ(counts(), "21010");

  // The ports are looked up after the last definition, when the lists no longer change.
  const io_port_typ& left = *pending_io_ports()[3][0];
  // The left side runs along y, so the offset 250 becomes the y coordinate.
  EXPECT_EQ(left.y, 250 * current_resolution());
  EXPECT_TRUE(left.flags & io_port_flags::kSideOffset);
  EXPECT_FALSE(left.flags & io_port_flags::kLocated) << "located only when assigned";
  EXPECT_EQ(left.flags & (io_port_flags::kEdgePort | io_port_flags::kLocked),
            io_port_flags::kEdgePort | io_port_flags::kLocked);

  const io_port_typ& placed = *pending_io_ports()[0][0];
  EXPECT_EQ(placed.x, 10 * current_resolution());
  EXPECT_TRUE(placed.flags & io_port_flags::kLocated);
  // The count doubles as the expected zlo: the first shape must be on layer 1 and the second on
  // layer 2, in the order of the layer clause.
  int layers = 0;
  for (const shape_typ* s = placed.shapes; s; s = s->next) {
    ++layers;
    EXPECT_EQ(s->zlo, layers) << "one default shape per named layer";
    EXPECT_EQ(s->objKind(), 4);
  }
  EXPECT_EQ(layers, 2);
  ASSERT_NE(placed.pin_constraint, nullptr);
  EXPECT_EQ(placed.pin_constraint->constraint->pin_type, 5);

  // This port has neither a side nor a position, yet it is queued in list 0, behind the port with
  // the position.
  const io_port_typ& shaped = *pending_io_ports()[0][1];
  EXPECT_TRUE(shaped.flags & io_port_flags::kFixedShapes) << "shapes alone fix the port";
  EXPECT_EQ(shaped.xhi, 10 * current_resolution());

  const std::string text = report();
  EXPECT_NE(text.find("The following IO ports have been defined, but have not been assigned yet.\n"
                      "\nIO Ports with coordinate:\n"),
            std::string::npos)
      << text;
  // The whole line is matched, blanks included, so a changed column width fails here too.
  EXPECT_NE(text.find("B                        p1                       normal      unlocked       10.0000    20.0000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nIO Ports on LEFT side:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("A                        p2                       edge port   locked      \n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("BOTTOM"), std::string::npos) << "empty lists are left out";
}

TEST_F(DefineIoPorts, BadDefinitionsAreReportedAndQueueNothing) {
  // The port that the first bad line duplicates. It also makes the expected count "01000", so a
  // port lost shows up as well as one added.
  ASSERT_EQ(run_line("define (io_port (net A) (id p1) (side top))"), 0);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"define (io_port (net A) (id p1) (side bottom))", "Duplicated port id p1 is used for net A."},
      {"define (io_port (net NOPE) (id p9) (side top))", "Unrecognized net NOPE"},
      {"define (io_port (net A) (id p9) (side middle))", "Unrecognized side option middle"},
      {"define (io_port (net A) (id p9) (side top) (place_type keep))", "Unrecognized place_type option keep"},
      {"define (io_port (net A) (id p9) (side top) (type odd))", "Unrecognized type option odd"},
      {"define (io_port (net A) (id p9) (side top) (colour red))", "Unrecognized define io_port option colour"},
      {"define (io_port (net A) (id p9) (side top) (layer M9))", "Layer M9 not found"},
      {"define (io_port (net A) (id p9) (position 1))", "while parsing coord"},
      {"define (io_port (net A) (id p9) (side top) (edge_offset 1 2))",
       "Expected ( or ), saw 2 while parsing define io_port"},
      {"define (io_port (net A) (id p9) (side top) (pin_constraint (type car)))",
       "Unrecognized token car while parsing pin type"},
      {"define (io_port (net A) (id p9) (use_shapes sideways))",
       "Unexpected end of file while parsing define io_port ... (use_shapes ...)"},
      {"define (io_port (net A) (id p9) (use_shapes digitized (layer L1)))", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run_line(c.line, &out), 1);
    // The empty message marks a case where the refusal and the unchanged lists are checked but no
    // text is.
    if (*c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    EXPECT_EQ(counts(), "01000");
  }
  // An id has to be unique within its net, not across the design.
  EXPECT_EQ(run_line("define (io_port (net B) (id p1) (side bottom))"), 0) << "the same id on another net";
}

TEST_F(DefineIoPorts, UndoTakesQueuedPortsBackAndRedoQueuesThemAgain) {
  ASSERT_EQ(run_line("define (io_port (net A) (id p1) (side top))"), 0);
  ASSERT_EQ(run_line("define (io_port (net A) (id p2) (position 1 1))"), 0);
  // The report is a fuller record than the counts, as it also holds names, types and coordinates.
  const std::string both = report();
  run_line("undo");
  EXPECT_EQ(counts(), "01000");
  run_line("undo");
  EXPECT_EQ(counts(), "00000");
  EXPECT_EQ(report(), "");
  run_line("redo");
  run_line("redo");
  EXPECT_EQ(report(), both);
}

TEST_F(DefineIoPorts, ForgetAllDropsTheQueuedPortsUntilUndo) {
  ASSERT_EQ(run_line("define (io_port (net A) (id p1) (side top))"), 0);
  ASSERT_EQ(run_line("define (io_port (net B) (id p2) (position 1 1))"), 0);
  const std::string both = report();
  std::string out;
  EXPECT_EQ(run_line("forget all sideways", &out), 1);
  EXPECT_NE(out.find("Unrecognized forget all io_ports option sideways"), std::string::npos) << out;
  // Without a word for what to forget the line is refused too; after both refusals the report must
  // be unchanged.
  EXPECT_EQ(run_line("forget all", &out), 1);
  EXPECT_EQ(report(), both);
  // A shortened io_ports is accepted.
  ASSERT_EQ(run_line("forget all io_p"), 0);
  EXPECT_EQ(counts(), "00000");
  run_line("undo");
  EXPECT_EQ(report(), both);
  run_line("redo");
  EXPECT_EQ(counts(), "00000");
}

// The IO-port terminals of the net: "name x,y" each, and the routed wires
// that end at them as "wire x1,y1-x2,y2".
std::string port_terminals(const net_typ* net) {
  std::vector<std::string> lines;
  // The terminals of a net are chained through pterm.
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    if (!(t->flags2 & term_flags2::kPort)) continue;
    lines.push_back(std::string(t->name() ? t->name() : "?") + " " + std::to_string(t->x) + "," + std::to_string(t->y));
    // Deleted wires can still be in the net's chain and are skipped by their state. The wire's
    // start is read from xpt and ypt of its first shape, its end from xsize and ysize of its last.
    // The scan runs once per port, so a wire between two ports would be listed twice.
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape && (w->from == t || w->to == t))
        lines.push_back("wire " + std::to_string(w->shape->xpt) + "," + std::to_string(w->shape->ypt) + "-" +
                        std::to_string(w->lastShape()->xsize) + "," + std::to_string(w->lastShape()->ysize));
  }
  // Sorting makes the text independent of the order in the chains, which undo need not restore. It
  // also puts names such as p1 and q1 ahead of the wire lines, which the checks on the start of
  // the text depend on.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A port goes against its side at the along-side place of the net's pin
// nearest that side, and moves past a port of another net that stands
// there; "forget all io_ports" takes the terminals with their routed wires,
// and undo brings both back.
TEST_F(DefineIoPorts, AssignedPortsBecomeTerminalsThatForgetTakesWithTheirWires) {
  design_builder::zone_test_board();
  // The board of the zone index, with no boundary shapes of its own.
  const design_box kept[] = {design_bounds, signal_boundary, pcb_boundary};
  design_bounds = design_box{0, 0, 100000, 100000};
  signal_boundary = pcb_boundary = design_box{};
  image_typ* one_pin = b.image("ONE");
  b.image_pin(one_pin, "1", 0, 0, b.through_pad("pad", 10));
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  // Of the two pins of net A this one is nearer the top, at y 60000 against 20000, so p1 should
  // aim for its x of 30000 and not for 50000.
  term_typ* pin = b.connect(a, b.component("U1", one_pin, 30000, 60000), "1");
  b.connect(a, b.component("U2", one_pin, 50000, 20000), "1");
  // A square reaching 500 database units each way from the port, written in user units because
  // that is what the command reads.
  const std::string pad = " (shapes (rect L1 -" + std::to_string(to_user_units(500)) + " -" +
                          std::to_string(to_user_units(500)) + " " + std::to_string(to_user_units(500)) + " " +
                          std::to_string(to_user_units(500)) + "))";
  // No offset is given, so the place along the top is left to the assignment; q1 below names its
  // place outright.
  ASSERT_EQ(run_line("define (io_port (net A) (id p1) (side top)" + pad + ")"), 0);
  // In the way of p1: C's port stands at p1's place, placed first.
  const std::string at_pin = std::to_string(to_user_units(pin->x));
  ASSERT_EQ(run_line("define (io_port (net C) (id q1) (side top " + at_pin + ")" + pad + ")"), 0);
  std::string out;
  ASSERT_EQ(run_line("assign_io_port", &out), 0) << out;
  // Assigned ports leave the pending lists.
  EXPECT_EQ(counts(), "00000");
  const std::string c_ports = port_terminals(c);
  ASSERT_FALSE(c_ports.empty()) << out;
  EXPECT_EQ(c_ports.substr(0, 9), "q1 30000,") << c_ports;
  const std::string a_ports = port_terminals(a);
  // An empty text would make substr(3) and stoi below throw, so the test stops here first.
  ASSERT_FALSE(a_ports.empty()) << out;
  // The text starts with "p1 ", so skipping three characters leaves the x coordinate, and stoi
  // stops at the comma after it.
  EXPECT_GT(std::stoi(a_ports.substr(3)), 30000) << "p1 moved past q1: " << a_ports;
  term_typ* port = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (t->flags2 & term_flags2::kPort) port = t;
  ASSERT_NE(port, nullptr);
  // Routes from the pin sideways to the port's x and then up to the port, so that a wire ends at
  // the terminal that is about to be removed.
  b.wire(a, pin, port, 1, 10, {{pin->x, pin->y}, {port->x, pin->y}, {port->x, port->y}});
  // Taken after the wire is added, so undo has to restore the wire with the terminal to match it.
  const std::string routed = port_terminals(a);
  ASSERT_EQ(run_line("forget all io_ports", &out), 0) << out;
  EXPECT_EQ(port_terminals(a) + port_terminals(c), "");
  run_line("undo");
  EXPECT_EQ(port_terminals(a), routed);
  EXPECT_EQ(port_terminals(c), c_ports);
  run_line("redo");
  EXPECT_EQ(port_terminals(a) + port_terminals(c), "");
  design_bounds = kept[0], signal_boundary = kept[1], pcb_boundary = kept[2];
}

// Random forms: each ends with a result, never a crash or a sanitizer
// report, and a failing one queues nothing.
TEST_F(DefineIoPorts, RandomFormsEndCleanly) {
  // The words mix full and shortened keywords, known and unknown names and numbers of several
  // forms.
  const std::vector<std::string> words = {
      "(", ")", "(", ")", "(", ")", "net", "A", "B", "id", "p1", "p2", "side", "top", "left", "bot", "middle",
      "position", "pos", "layer", "L1", "L2", "M9", "shapes", "rect", "circle", "use_shapes", "specified",
      "digitized", "property", "edge_offset", "previous_port_offset", "type", "edge_port", "trunk", "place_type",
      "lock", "pin_constraint", "num_pins", "allowed_side", "0", "1", "-3", "2.5", "99999999999", "x"};
  std::mt19937 random(20261214);
  auto pick = [&] { return words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(random)]; };
  for (int i = 0; i < 1500; ++i) {
    // The keyword is fixed, so all the lines go to the IO port definition; only what follows it is
    // random, and that may be nothing.
    std::string line = "define (io_port";
    const int length = std::uniform_int_distribution<int>(0, 14)(random);
    for (int k = 0; k < length; ++k) line += " " + pick();
    line += ")";
    // Read again for each line, because accepted lines leave their ports queued and the lists grow
    // during the loop.
    const std::string before = counts();
    const int result = run_line(line);
    EXPECT_TRUE(result == 0 || result == 1) << line;
    if (result != 0) {
      EXPECT_EQ(counts(), before) << line;
    }
  }
}

}  // namespace
