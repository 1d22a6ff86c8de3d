// The wiring of a design saved and read back: the wiring section, wires
// files, routes files and sessions, each written, read into the unrouted
// design and written again without a byte changing; the elements of the
// wiring grammar and their faults.
#include <map>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "database/library.h"
#include "place/files/placement_file.h"
#include "database/net.h"
#include "database/routing/wire_end_index.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/routes_writer.h"
#include "output/session_writer.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "reader/routes_section.h"
#include "support/design_text.h"
#include "reader/session_file.h"
#include "reader/wiring_section.h"
#include "route/cleanup/refresh.h"
#include "reader_fixture.h"
#include "runtime/work_files.h"
#include "database/session/switches.h"
#include "support/corpus_boards.h"

namespace {

class Wiring : public ReaderTest {
 protected:
  // A design of two signal layers and a power layer with the given wiring.
  static std::string design(const std::string& wiring) {
    return "(pcb test\n  (parser (string_quote \") (space_in_quoted_tokens on))\n  (resolution mil 1)\n  (structure\n    (layer L1 (type signal))\n"
           "    (layer L2 (type signal))\n    (layer PWR (type power))\n"
           "    (boundary (rect pcb 0 0 1000 800))\n  )\n  (placement)\n  (library)\n  (network)\n" +
           (wiring.empty() ? std::string() : "  (wiring\n" + wiring + "\n  )\n") + ")\n";
  }
  // What a body writer writes, without the line naming the program.
  template <typename Writer>
  static std::string written(Writer writer) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(writer(f), 0);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" created by ") == std::string::npos) kept += line + "\n";
    return kept;
  }
  static std::string wires_text(int flags = write_flags::kTestPoints) {
    return written([flags](FILE* f) { return write_wiring(f, flags); });
  }
  // The wiring of each net, in the order of the net's names: a board that
  // lists its nets in another order writes the same wiring in that order.
  static std::vector<std::string> wiring_by_net(const std::string& text) {
    std::vector<std::string> blocks(1);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(at, 6, "# Net ") == 0) blocks.emplace_back();
      blocks.back() += text.substr(at, end - at);
      at = end;
    }
    // The closing line of the file belongs to no net.
    std::string& last = blocks.back();
    const size_t close = last.rfind('\n', last.size() >= 2 ? last.size() - 2 : 0);
    std::string tail = close == std::string::npos ? std::string() : last.substr(close + 1);
    if (blocks.size() > 1 && tail.find_first_not_of(" )\n") == std::string::npos) last.resize(close + 1);
    else tail.clear();
    std::sort(blocks.begin() + 1, blocks.end());
    blocks.push_back(tail);
    return blocks;
  }
  static std::string routes_text() {
    return written([](FILE* f) { return write_routes_header(f, write_flags::kTestPoints); });
  }
  // Reads a wires file of the text into the loaded design.
  int read_wires(const std::string& text, int options = 0, std::string* out = nullptr) {
    const std::string path = write("in.w", text);
    output_capture capture;
    // As the read command does: what the design holds now is what a
    // repeat repeats.
    mark_wires_before_read();
    const int result = read_wires_file(path.c_str(), options, false);
    if (out) *out = capture.out() + capture.err();
    return result;
  }
  // Reads a wires file of the text as the read command does: the wiring
  // read is joined and checked as a loaded design's.
  int read_wires_command(const std::string& text, std::string* out = nullptr) {
    const std::string path = write("in.w", text);
    output_capture capture;
    mark_wires_before_read();
    const int result = load_wires_pass(path.c_str(), 0);
    if (out) *out = capture.out() + capture.err();
    return result;
  }
  void load_or_fail(const std::string& text) {
    db.clear();
    std::string out;
    ASSERT_EQ(load(text, &out), -1) << out;
  }
};

const char* const kWiring =
    "    (wire (path L1 10 0 0 100 0 100 100 200 100 200 200) (net N1) (type route))\n"
    "    (wire (path L2 12 5 5 50 5 (aperture_type square)) (net N1) (turret 200) (data_index -4)\n"
    "          (attr fanout) (attr bus))\n"
    "    (wire (path signal 8 300 300 400 300) (net \"Net (A)\") (type fix))\n"
    "    (wire (rect L1 10 10 40 40) (rect L1 50 50 60 60) (net N2))\n"
    "    (wire (polygon L2 0 100 100 200 100 200 200 100 200) (net N2) (type protect))\n"
    "    (wire (circle L1 30 500 500) (net N3) (type normal))\n"
    "    (wire (path L1 6 0 50 20 50) (net N3) (type soft))\n"
    "    (test_points (point 0 0 front (net N1)) (point 200 200 front (net N1) (type protect)))\n";

TEST_F(Wiring, TheWiringOfADesignIsWrittenReadBackAndWrittenAgainUnchanged) {
  load_or_fail(design(kWiring));
  const std::string first = wires_text();
  // Three points on the first line of a path, four on each after it.
  EXPECT_NE(first.find(" (wire (path L1 10  0 0 100 0 100 100\n     200 100 200 200)\n    (net N1 )\n    (type route))\n"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("(path L2 12  5 5 50 5 (aperture_type square))\n    (net N1 )\n    (turret 72)\n"
                       "    (data_index -4)\n    (attr fanout)\n    (attr bus))"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("(path signal 8  300 300 400 300)\n    (net \"Net (A)\" )\n    (type fix))"), std::string::npos)
      << first;
  EXPECT_NE(first.find("   (wire (rect L1 10 10 40 40)\n     (rect L1 50 50 60 60)\n    (net N2 )\n    (type route)"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("(circ L1 30 500 500)\n    (net N3 )\n    (type normal)"), std::string::npos) << first;
  // The test points mark the terminals under them, the two ends of N1's
  // wire.
  EXPECT_NE(first.find(" (test_points\n  (point 0 0 front (net N1 ))\n  (point 200 200 front (net N1 ) (type protect))\n )\n"),
            std::string::npos)
      << first;
  // An area becomes one METAL terminal of its net with all its shapes.
  int areas = 0;
  for (term_typ* t = find_net("N2")->first_term; t; t = t->pterm) areas += (t->flags2 & term_flags2::kWireTerm) != 0;
  EXPECT_EQ(areas, 2);

  const std::string wires_path = write("design.w", "(wiring\n" + first.substr(first.find('\n') + 1));
  load_or_fail(design(""));
  std::string out;
  // Read as the read command does: the refresh after the read binds the
  // test points to the terminals the wiring brought.
  EXPECT_EQ(read_wires_command(first, &out), 0) << out;
  EXPECT_NE(out.find("Wires Processed 4, Vias Processed 0"), std::string::npos) << out;
  EXPECT_EQ(wires_text(), first);
  const std::string routes = routes_text();

  // The same through -w, through a routes file and through a session.
  startup.has_wires = true;
  startup.wires_file = wires_path;
  load_or_fail(design(""));
  startup.has_wires = false;
  EXPECT_EQ(wires_text(), first);
  load_or_fail(design(""));
  EXPECT_EQ(read_wires(routes), 0);
  // The reader alone leaves the points unbound (the refresh after a read
  // binds them, as above): the rest reads back the same.
  const std::string unbound_points = " (test_points\n   (point 0 0 front (net N1 ))\n   (point 200 200 front (net N1 ) (type protect))\n )\n";
  ASSERT_NE(routes.find(unbound_points), std::string::npos) << routes;
  std::string routes_without_points = routes;
  routes_without_points.erase(routes.find(unbound_points), unbound_points.size());
  EXPECT_EQ(routes_text(), routes_without_points);
}

TEST_F(Wiring, ASessionCarriesItsHistoryAndLoadsOverItsBaseDesign) {
  std::string out;
  db.clear();
  // The nets are the design's own: a net only the wiring names is fixed
  // when a design brings it and routable when a session does, and the
  // refresh at load treats the two differently.
  std::string board = design(kWiring);
  board.replace(board.find("(network)"), 9, "(network (net N1) (net \"Net (A)\") (net N2) (net N3))");
  ASSERT_EQ(load(board, &out, "board.dsn"), -1) << out;
  const std::string wiring = wires_text();
  {
    output_capture capture;
    ASSERT_EQ(save_session((dir + "/first try.ses").c_str(), false, "first try", 0), 0);
    out = capture.out() + capture.err();
  }
  EXPECT_NE(out.find("Session Files Saved as " + dir + "/first try.ses"), std::string::npos) << out;
  std::ifstream in(dir + "/first try.ses");
  std::string session((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(session.rfind("(session \"" + dir + "/first try.ses\"\n", 0), 0u) << session;
  EXPECT_NE(session.find(" (base_design " + dir + "/board.dsn)\n"), std::string::npos) << session;
  EXPECT_NE(session.find("  (self\n   (created_time "), std::string::npos);
  EXPECT_NE(session.find("   (comment first try)\n  )\n )\n (routes \n"), std::string::npos) << session;

  // The session names the design of the load; it loads over board.dsn as
  // its base, whose own wiring is left to the session.
  const std::string text = "(session s1\n (base_design " + dir + "/board.dsn)\n (history\n  (ancestor s0\n"
                           "   (created_time Jan 01 10:00:00 1999)\n   (comment older)\n  )\n  (self\n"
                           "   (created_time Feb 02 11:00:00 2000)\n  )\n )\n" +
                           session.substr(session.find(" (routes"));
  db.clear();
  ASSERT_EQ(load(text, &out, "s1.ses"), -1) << out;
  EXPECT_NE(out.find("Using design file specified in session file: " + dir + "/board.dsn"), std::string::npos) << out;
  EXPECT_EQ(wires_text(), wiring);
  const std::string again = written([](FILE* f) { return write_history_section(f, nullptr); });
  EXPECT_EQ(again.rfind(" (history\n  (ancestor s0\n   (created_time Jan 01 10 : 00 : 00 1999)\n   (comment older)\n  )\n"
                        "  (ancestor s1\n   (created_time Feb 02 11 : 00 : 00 2000)\n  )\n  (self\n",
                        0),
            0u)
      << again;
  EXPECT_EQ(test_base_design_mapping(), 0);
}

// A session as the editors that import sessions take it: the time of its
// history in words apart, no place_control entry in its placement, parser
// strings quoted, the routes' nets in lower case, no empty test_points.
// Read back, it is the same board as the older form of the same session
// (time in one word, "(Net", rotate_first declared).
TEST_F(Wiring, ASessionInTheFormEditorsImportReadsAsItsOlderForm) {
  const std::string board =
      "(pcb test\n  (parser (string_quote \") (space_in_quoted_tokens on) (host_cad \"KiCad's Pcbnew\")\n"
      "    (host_version \"7.0 (stable)\") (constant WIDE \"a b\"))\n  (resolution mil 1)\n"
      "  (structure (layer L1 (type signal)) (layer L2 (type signal)) (boundary (rect pcb 0 0 1000 800)) (via V1))\n"
      "  (placement (component IMG (place U1 200 200 back 90) (place U2 600 200 front 270)))\n"
      "  (library (image IMG (pin PAD 1 0 0) (pin PAD 2 50 0))\n"
      "    (padstack PAD (shape (circle L1 20)) (shape (circle L2 20)))\n"
      "    (padstack V1 (shape (circle L1 10)) (shape (circle L2 10))))\n"
      "  (network (net \"GND (A)/#*\" (pins U1-1 U2-1)) (net N2 (pins U1-2 U2-2)))\n"
      "  (wiring (wire (path L1 10 200 200 400 200 400 200 600 200) (net \"GND (A)/#*\"))\n"
      "    (via V1 400 200 (net \"GND (A)/#*\"))))\n";
  std::string out;
  db.clear();
  ASSERT_EQ(load(board, &out, "board.dsn"), -1) << out;
  // The back component is turned: its placement differs from a front one.
  const std::string placement = written([](FILE* f) { return write_placement(f, true, 0); });
  {
    output_capture quiet;
    ASSERT_EQ(save_session((dir + "/new.ses").c_str(), false, nullptr, write_flags::kPlacement), 0);
  }
  std::ifstream in(dir + "/new.ses");
  const std::string session((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string wires = wires_text();
  struct expectation {
    const char* text;
    bool present;
  };
  const expectation expected[] = {
      {"(host_cad \"KiCad's Pcbnew\")", true},
      {"(host_version \"7.0 (stable)\")", true},
      {"(constant WIDE \"a b\" )", true},
      {"place_control", false},
      {"(Net ", false},
      {"   (net \"GND (A)/#*\" \n", true},
      {"test_points", false},
  };
  for (const expectation& e : expected) EXPECT_EQ(session.find(e.text) != std::string::npos, e.present) << e.text << "\n" << session;
  const size_t time_at = session.find("(created_time ");
  ASSERT_NE(time_at, std::string::npos) << session;
  const std::string time = session.substr(time_at, session.find(')', time_at) - time_at);
  EXPECT_EQ(time.find_first_of(":"), time.find(" : ") + 1) << time;

  // The older form of the same session, by hand.
  std::string old = session;
  old.replace(time_at, time.size(), "(created_time Dec 15 04:23:40 2026 ");
  for (size_t at; (at = old.find("   (net \"GND")) != std::string::npos;) old.replace(at, 7, "   (Net");
  const size_t resolution = old.find("\n", old.find("(resolution", old.find(" (placement"))) + 1;
  old.insert(resolution, " (place_control (flip_style rotate_first))\n");
  write("old.ses", old);
  for (const char* name : {"new.ses", "old.ses"}) {
    SCOPED_TRACE(name);
    db.clear();
    reset_startup_settings();
    ASSERT_EQ(load_file(dir + "/" + name, &out), -1) << out;
    EXPECT_EQ(written([](FILE* f) { return write_placement(f, true, 0); }), placement);
    EXPECT_EQ(wires_text(), wires);
  }
}

// No written path repeats a point or goes nowhere: the importers of other
// editors refuse a segment of no length.
TEST_F(Wiring, PathsAreWrittenWithoutRepeatedPointsOrWithoutLength) {
  struct path_case {
    const char* wire;
    const char* written;  // none: nothing is written for the wire
  };
  const path_case cases[] = {
      {"(path L1 10 0 0 100 0 100 0 100 50)", "(path L1 10  0 0 100 0 100 50)"},
      {"(path L1 10 0 0 0 0 100 0)", "(path L1 10  0 0 100 0)"},
      {"(path L1 10 0 0 100 0 100 0)", "(path L1 10  0 0 100 0)"},
      {"(path L1 10 0 0 100 0 100 0 100 0 200 0 200 0 200 100 300 100)",
       "(path L1 10  0 0 100 0 200 0\n     200 100 300 100)"},
      {"(path L1 10 5 5 5 5)", nullptr},
      {"(path L1 10 5 5 5 5 5 5)", nullptr},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.wire);
    load_or_fail(design(""));
    std::string out;
    ASSERT_EQ(read_wires(std::string("(wiring (resolution mil 1) (wire ") + c.wire + " (net N1)))", 0, &out), 0) << out;
    for (const std::string& text : {wires_text(), routes_text()}) {
      if (c.written) EXPECT_NE(text.find(c.written), std::string::npos) << text;
      else EXPECT_EQ(text.find("(path"), std::string::npos) << text;
    }
  }
  // A wire that editing left at one point, on one layer, is not written.
  load_or_fail(design(""));
  ASSERT_EQ(read_wires("(wiring (resolution mil 1) (wire (path L1 10 5 5 9 5) (net N1)))"), 0);
  shape_typ* shape = find_net("N1")->first_wire->shape;
  shape->xsize = shape->xpt;
  EXPECT_EQ(wires_text().find("(path"), std::string::npos) << wires_text();
  EXPECT_EQ(routes_text().find("(path"), std::string::npos) << routes_text();
}

TEST_F(Wiring, ElementsThatFailOrAreLeftOut) {
  struct element_case {
    const char* body;
    int options;
    int result;
    const char* message;
  };
  const element_case cases[] = {
      {"(test_points (point 5 5 top))", 0, 1, "Unrecognized token top while parsing point"},
      {"(wire (path L1 1 0 0 9 9) (colour red))", 0, 1, "Unrecognized token colour while parsing wire"},
      {"(via NOPE 1 1)", 0, 1, "Padstack not defined for via NOPE"},
      {"(wire (path PWR 5 0 0 9 0) (net N1))", 0, 0, "Wire path shape on non-signal layer PWR was ignored."},
      {"(wire (path L1 5 0 0 9 0) (net N1)) (wire (path L1 5 0 9 9 9) (net N1) (type fix))",
       wiring_read_options::kOnlyTyped, 0, "Wires Processed 1, Vias Processed 0"},
      {"(wire (path L1 5 0 0 9 0) (net N1)) (wire (path L1 5 0 9 9 9) (net N1) (type fix))",
       wiring_read_options::kOnlyUntyped, 0, "Wires Processed 1, Vias Processed 0"},
      {"(wire (path L1 5 0 0 9 0) (net N1) (type best))", 0, 1, "Unrecognized token best while parsing type"},
      {"(frob)", 0, 1, "Unrecognized token frob while parsing wiring"},
  };
  for (const element_case& c : cases) {
    load_or_fail(design(""));
    std::string out;
    EXPECT_EQ(read_wires(std::string("(wiring (resolution mil 1) ") + c.body + ")", c.options, &out), c.result)
        << c.body << "\n"
        << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.body << "\n" << out;
  }
}

// The net a shield wire shields goes with the wire: the pool gives a freed
// wire's address to the next wire, which must not become a shield of it.
// (The centre wire under it keeps the shield a shield at the load.)
TEST_F(Wiring, AShieldWireTakesItsShieldedNetAlong) {
  load_or_fail(design("    (wire (path L2 10 0 0 100 0) (net N1))\n"
                      "    (wire (path L1 10 0 0 100 0) (net GND) (shield N1))"));
  wire_typ* shield = find_net("GND")->first_wire;
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(shielded_net_of(shield), find_net("N1"));
  const wire_typ* address = shield;
  delete_wire(shield, true);
  EXPECT_EQ(shielded_net_of(address), nullptr);
}

TEST_F(Wiring, ViasKeepTheirPadstackPlaceRotationAndMarks) {
  load_or_fail(design(""));
  db.padstack("V1", 5, {{1, 2}});
  std::string out;
  ASSERT_EQ(read_wires("(wiring (resolution mil 1)\n"
                       " (via V1 100 100 (net N1) (rotate 90) (type route) (attr test))\n"
                       " (via V1 300 100 (net N1) (rotate 45.5) (mirror x) (via_number 3) (data_index 9)))\n",
                       0, &out),
            0)
      << out;
  const std::string first = wires_text();
  // What the design already holds is not read twice; a file may repeat
  // itself.
  EXPECT_EQ(read_wires("(wiring (via V1 100 100 (net N1)) (wire (path L1 5 0 0 9 0) (net N1))"
                       " (wire (path L1 5 0 0 9 0) (net N1)))",
                       0, &out),
            0);
  EXPECT_NE(out.find("Redundant via deleted from net N1"), std::string::npos) << out;
  EXPECT_NE(out.find("Wires Processed 2, Vias Processed 0"), std::string::npos) << out;
  EXPECT_EQ(read_wires("(wiring (wire (path L1 5 0 0 9 0) (net N1)))", 0, &out), 0);
  EXPECT_NE(out.find("Redundant wire deleted from net N1"), std::string::npos) << out;
  EXPECT_NE(out.find("1 redundant wires and vias were deleted"), std::string::npos) << out;
  load_or_fail(design(""));
  db.padstack("V1", 5, {{1, 2}});
  ASSERT_EQ(read_wires(first), 0);
  EXPECT_NE(first.find("   (via V1 100 100 (rotate 90) (net N1 )\n    (type route)\n    (attr test))\n"), std::string::npos)
      << first;
  EXPECT_NE(first.find("   (via V1 300 100 (rotate 45.50) (mirror x) (net N1 ) (via_number 3) (data_index 9))\n"),
            std::string::npos)
      << first;
  // A net with vias only names them on each via: read back, they stay on it.
  EXPECT_EQ(first.find("# Net N1"), std::string::npos) << first;
  const std::string routes = routes_text();
  EXPECT_NE(routes.find("  (library_out\n  (padstack V1 \n   (shape (rect signal -5 -5 5 5))\n  )\n  )\n"),
            std::string::npos)
      << routes;
  EXPECT_EQ(wires_text(), first);
  // The shapes of a padstack in a routes file's library are passed over
  // whole: the nets after the library are read.
  load_or_fail(design(""));
  db.padstack("V1", 5, {{1, 2}});
  EXPECT_EQ(read_wires(routes, 0, &out), 0) << out;
  EXPECT_EQ(wires_text(), first);

  // Inside a design the same via twice is one via and one redundant count.
  load_or_fail(design(""));
  db.padstack("V1", 5, {{1, 2}});
  set_reading_design(true);
  EXPECT_EQ(read_wires("(wiring (via V1 10 10 10 10 (net N1)))", 0, &out), 0);
  set_reading_design(false);
  EXPECT_NE(out.find("Wires Processed 0, Vias Processed 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("Redundant via deleted"), std::string::npos) << out;
}

// A virtual pin of the wiring is found or made in its net, on the layer of
// a free wire end at its point; a via may be one too; what follows them is
// read all the same.
TEST_F(Wiring, VirtualPinsOfTheWiring) {
  load_or_fail(design(""));
  db.padstack("V1", 5, {{1, 2}});
  std::string out;
  ASSERT_EQ(read_wires("(wiring (resolution mil 1)\n"
                       " (wire (path L2 5 300 300 400 300) (net N1))\n"
                       " (virtual_pin A (position 400 300) (net N1))\n"
                       " (virtual_pin B 10 20 (net N1))\n"
                       " (virtual_pin A (position 450 300 (radius 7)) (net N1))\n"
                       " (via V1 100 100 (net N1) (attr virtual_pin C))\n"
                       " (wire (path L1 5 0 0 90 0) (net N2)))\n",
                       0, &out),
            0)
      << out;
  auto named = [](const char* net, const char* name) -> const term_typ* {
    for (const term_typ* t = find_net(net)->first_term; t; t = t->pterm)
      if (t->isVirtualMember() && t->pname && std::string(t->pname) == name) return t;
    return nullptr;
  };
  const term_typ* a = named("N1", "A");
  ASSERT_NE(a, nullptr) << out;
  EXPECT_EQ(a->node(), XYZ);
  EXPECT_EQ(a->x, 450) << "the second statement moves the first pin";
  EXPECT_EQ(a->radius(), 7);
  EXPECT_EQ(a->zlo, 2) << "made on the layer of the wire that ends where it stood";
  const term_typ* b = named("N1", "B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->y, 20);
  EXPECT_EQ(b->zlo, 1);
  const term_typ* c = named("N1", "C");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isVia());
  EXPECT_NE(find_net("N2"), nullptr) << "the wiring after the via is read";
  EXPECT_NE(out.find("Wires Processed 2, Vias Processed 1"), std::string::npos) << out;

  // Written with them (as a write includes them unless told otherwise),
  // they read back the same, through a wires file and a routes file.
  const int with_pins = write_flags::kVirtualPins;
  const std::string wires = wires_text(with_pins);
  const std::string routes = written([](FILE* f) { return write_routes_header(f, write_flags::kVirtualPins); });
  for (const char* record : {"   (virtual_pin A 450 300 (net N1 ))\n", "   (virtual_pin B 10 20 (net N1 ))\n",
                             "   (via V1 100 100 (net N1 )\n    (attr virtual_pin C))\n"})
    EXPECT_NE(wires.find(record), std::string::npos) << record << "\n" << wires;
  EXPECT_NE(routes.find("   (virtual_pin C)\n"), std::string::npos) << routes;
  EXPECT_NE(routes.find("   (virtual_pin B 10 20 (net N1 ))\n"), std::string::npos) << routes;
  EXPECT_EQ(wires_text(0).find("virtual_pin"), std::string::npos) << "left out when told to";
  for (const std::string& text : {wires, routes}) {
    load_or_fail(design(""));
    db.padstack("V1", 5, {{1, 2}});
    EXPECT_EQ(read_wires(text, 0, &out), 0) << out;
    EXPECT_EQ(wires_text(with_pins), wires);
  }

  // In a routes file the pin belongs to the net it is listed under.
  EXPECT_EQ(read_wires("(routes (resolution mil 1) (network_out (net N2 (virtual_pin E 5 5))))", 0, &out), 0) << out;
  ASSERT_NE(named("N2", "E"), nullptr) << out;
  EXPECT_EQ(named("N2", "E")->x, 5);

  // A virtual pin needs a net: without one (and no pin of that name) it fails.
  EXPECT_EQ(read_wires("(wiring (virtual_pin D 1 1 (net NOSUCH)))", 0, &out), 1);
  EXPECT_NE(out.find("Cannot add virtual pin D.  Cannot determine net to contain it."), std::string::npos) << out;
  EXPECT_EQ(read_wires("(wiring (virtual_pin D 1 1 (colour red)))", 0, &out), 1);
  EXPECT_NE(out.find("Unrecognized token colour while parsing virtual_pin"), std::string::npos) << out;
}

// A routes file's net rule becomes the net's own rule, beside its wiring.
TEST_F(Wiring, ARoutesNetRuleIsTheNetsRule) {
  load_or_fail(design(""));
  std::string out;
  ASSERT_EQ(read_wires("(routes (resolution mil 1)\n"
                       " (network_out (net N1 (rule (width 7) (clearance 3)) (wire (path L1 7 0 9 9 9)))))",
                       0, &out),
            0)
      << out;
  const net_typ* n = find_net("N1");
  ASSERT_NE(n, nullptr);
  ASSERT_NE(n->own_rule, nullptr) << out;
  EXPECT_EQ(n->own_rule->width, 7);
  EXPECT_EQ(count_net_wires(n), 1);
}

TEST_F(Wiring, ARoutesNetMarkedUnassignedIsANewNet) {
  load_or_fail(design(""));
  std::string out;
  ASSERT_EQ(read_wires("(wiring (wire (path L1 5 0 0 9 0) (net N1)))"), 0);
  ASSERT_EQ(read_wires("(routes (resolution mil 1)\n"
                       " (network_out (net_out N1 (unassigned) (wire (path L1 5 0 9 9 9)))\n"
                       "  (net_out LONE)))",
                       0, &out),
            0)
      << out;
  net_typ* regular = find_net("N1");
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(count_net_wires(regular), 1);
  net_typ* unassigned = first_special_net();
  while (unassigned && std::string(unassigned->name) != "N1") unassigned = unassigned->next;
  ASSERT_NE(unassigned, nullptr);
  EXPECT_EQ(count_net_wires(unassigned), 1);
  EXPECT_NE(find_net("LONE"), nullptr);
}

// An update from a routes file replaces the wiring of the nets it names
// only: a wire of such a net that the file gives again is kept once, the
// file's new wire joins it, and a net the file does not name is left as it
// was; the nets it named are forgotten once the update is done.
TEST_F(Wiring, ARoutesUpdateChangesOnlyTheNetsItNames) {
  load_or_fail(design("    (wire (path L1 5 0 0 100 0) (net N1))\n"
                      "    (wire (path L1 5 0 300 100 300) (net N2))"));
  const std::string path = write("update.rte",
                                 "(routes (resolution mil 1)\n"
                                 " (network_out (net_out N1 (wire (path L1 5 0 0 100 0))\n"
                                 "                          (wire (path L1 5 0 100 100 100)))))");
  std::string out;
  {
    output_capture capture;
    ASSERT_EQ(load_routes_pass(path.c_str(), 0, true), 0);
    out = capture.out() + capture.err();
  }
  EXPECT_EQ(count_net_wires(find_net("N1")), 2) << out;
  EXPECT_EQ(count_net_wires(find_net("N2")), 1) << out;
  EXPECT_TRUE(routes_updated_nets().empty());
}

// The copper of each wire and via of a wires or routes file, by net: a
// path's points in the direction that sorts first, the records of a net
// sorted, the connect records left out.  What a read joins follows the
// copper of the board it is read into, and so do the end a wire is written
// from and the terminals it names; the copper is the same.
std::map<std::string, std::vector<std::string>> copper_by_net(const std::string& text) {
  std::map<std::string, std::vector<std::string>> nets;
  std::vector<std::string> records;
  std::string current;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#' || line.find("(connect") != std::string::npos) continue;
    if (line.compare(first, 6, "(wire ") == 0 || line.compare(first, 5, "(via ") == 0) {
      records.push_back(current);
      current.clear();
    }
    current += line.substr(first) + " ";
  }
  records.push_back(current);
  for (std::string& r : records) {
    const size_t named = r.find("(net ");
    if (named == std::string::npos || (r.rfind("(wire ", 0) != 0 && r.rfind("(via ", 0) != 0)) continue;
    std::istringstream name(r.substr(named + 5));
    std::string net;
    name >> net;
    const size_t path = r.find("(path ");
    if (path != std::string::npos) {
      const size_t end = r.find(')', path);
      std::istringstream words(r.substr(path + 6, end - path - 6));
      std::string layer, width;
      words >> layer >> width;
      std::vector<std::string> points;
      for (std::string x, y; words >> x >> y;) points.push_back(x + " " + y);
      std::vector<std::string> back(points.rbegin(), points.rend());
      if (back < points) points.swap(back);
      std::string canonical = "(path " + layer + " " + width;
      for (const std::string& p : points) canonical += " " + p;
      r = r.substr(0, path) + canonical + r.substr(end);
    }
    std::string squeezed;
    for (char c : r)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    nets[net].push_back(squeezed);
  }
  for (auto& [net, list] : nets) std::sort(list.begin(), list.end());
  return nets;
}

// The wiring of every routed board of the corpus is written and read back
// into the unrouted board, as a wires file and as a routes file, with the
// same copper; a session of it reads back and is written again byte for
// byte the same.
TEST_F(Wiring, EveryRoutedBoardOfTheCorpusRoundTrips) {
  namespace fs = std::filesystem;
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  const std::vector<fs::path> boards = routed_corpus_boards(root);
  ASSERT_FALSE(boards.empty());
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    const fs::path unrouted = board.parent_path() / "unrouted.dsn";
    auto load_board = [&](const fs::path& original, bool without_wiring) {
      const fs::path file = scratch_copy_of_design(original);
      db.clear();
      reset_startup_settings();
      startup.design_dir = file.parent_path().string();
      startup.ignore_prewires = without_wiring;
      std::string out;
      const int code = load_file(file.string(), &out);
      startup.ignore_prewires = false;
      return code == -1;
    };
    auto load_unrouted = [&]() {
      return fs::exists(unrouted) ? load_board(unrouted, false) : load_board(board, true);
    };
    if (!load_board(board, false)) continue;  // a board the reader refuses
    // A designer's wire that goes nowhere is left out by the writers; the
    // board read back without it may join some wires the other way round.
    bool leaves_out = false;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* x = n->first_wire; x; x = x->next_in_net)
        leaves_out = leaves_out || (x->shape && x->state() != WIRE_DELETED && written_wire_pieces(x).empty());
    const std::string wires = wires_text();
    const std::string routes = routes_text();
    const std::string session_path = dir + "/board.ses";
    {
      output_capture quiet;
      ASSERT_EQ(save_session(session_path.c_str(), false, nullptr, 0), 0);
    }
    auto session_body = [](const std::string& path) {
      std::ifstream in(path);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t at = text.find(" (routes");
      return at == std::string::npos ? text : text.substr(at);
    };
    const std::string session = session_body(session_path);
    EXPECT_NE(wires.find("(wire "), std::string::npos);

    ASSERT_TRUE(load_unrouted());
    std::string out;
    const int read = read_wires_command(wires, &out);
    // A via whose padstack only the routed board's library defines cannot
    // be made in the unrouted board (the two files carry their own library).
    if (out.find("Padstack not defined for via") != std::string::npos) continue;
    EXPECT_EQ(read, 0) << out;
    EXPECT_EQ(copper_by_net(wires_text()), copper_by_net(wires));

    // A routes file names every net with copper, also those that only the
    // routed board's planes give: it is read into the board without wiring.
    ASSERT_TRUE(load_board(board, true));
    EXPECT_EQ(read_wires_command(routes, &out), 0) << out;
    EXPECT_EQ(copper_by_net(routes_text()), copper_by_net(routes));

    db.clear();
    reset_startup_settings();
    ASSERT_EQ(load_file(session_path, &out), -1) << out;
    {
      output_capture quiet;
      ASSERT_EQ(save_session((dir + "/again.ses").c_str(), false, nullptr, 0), 0);
    }
    if (!leaves_out) {
      EXPECT_EQ(session_body(dir + "/again.ses"), session);
      EXPECT_EQ(wires_text(), wires);
      continue;
    }
    // Then the same records are written, and the session written from the
    // read-back reads back unchanged.
    auto records = [](const std::string& text) {
      size_t n = 0;
      for (size_t at = 0; (at = text.find("(wire ", at)) != std::string::npos; ++at) ++n;
      return n;
    };
    const std::string again = session_body(dir + "/again.ses");
    EXPECT_EQ(records(again), records(session));
    EXPECT_EQ(records(wires_text()), records(wires));
    db.clear();
    reset_startup_settings();
    ASSERT_EQ(load_file(dir + "/again.ses", &out), -1) << out;
    {
      output_capture quiet;
      ASSERT_EQ(save_session((dir + "/third.ses").c_str(), false, nullptr, 0), 0);
    }
    EXPECT_EQ(session_body(dir + "/third.ses"), again);
  }
}

// The wires and vias of a wires file, in the order written: each record's
// words and numbers, so that two files can be compared number by number.
struct wiring_record {
  std::vector<std::string> words;
  std::vector<double> numbers;
};
std::vector<wiring_record> wiring_records(const std::string& text) {
  std::vector<wiring_record> records;
  for (size_t at = 0; (at = text.find("\n", at)) != std::string::npos;) {
    ++at;
    const size_t end = text.find("\n (", at);
    std::string record = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (record.rfind(" (wire (", 0) != 0 && record.rfind(" (via ", 0) != 0) continue;
    for (char& c : record)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream words(record);
    wiring_record r;
    for (std::string word; words >> word;) {
      char* rest = nullptr;
      const double v = std::strtod(word.c_str(), &rest);
      if (rest && *rest == '\0' && rest != word.c_str()) r.numbers.push_back(v);
      else r.words.push_back(word);
    }
    records.push_back(r);
  }
  return records;
}

// A metric corpus board whose master resolution a designer states in mils
// (keeping its numbers in microns) reads the wiring its metric twin wrote,
// writes it in mils, and the metric twin reads that back: every
// coordinate and width lands within one database unit of where it was.
// With a whole number of database units per micron (39 for 39.37) the
// board in mils drew everything 1 % small.
TEST_F(Wiring, AMetricBoardsWiringWrittenInMilsReadsBackWithinOneUnit) {
  namespace fs = std::filesystem;
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  const std::string metric = "(resolution um 10)";
  int tried = 0;
  for (const fs::path& board : routed_corpus_boards(root)) {
    std::ifstream in(board);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(metric);
    if (at == std::string::npos || text.find("(unit um)", at) == std::string::npos) continue;
    ++tried;
    SCOPED_TRACE(board.string());
    std::string in_mils = text;
    in_mils.replace(at, metric.size(), "(resolution mil 1000)");
    const std::string metric_path = write("metric.dsn", text), mil_path = write("mil.dsn", in_mils);
    auto load_board = [&](const std::string& path, bool without_wiring) {
      db.clear();
      reset_startup_settings();
      startup.design_dir = dir;
      startup.ignore_prewires = without_wiring;
      std::string out;
      const int code = load_file(path, &out);
      startup.ignore_prewires = false;
      EXPECT_EQ(code, -1) << out;
      return code == -1;
    };
    if (!load_board(metric_path, false)) continue;
    const std::string wires = wires_text();
    const std::vector<wiring_record> original = wiring_records(wires);
    ASSERT_FALSE(original.empty());

    ASSERT_TRUE(load_board(mil_path, true));
    std::string out;
    EXPECT_EQ(read_wires(wires, 0, &out), 0) << out;
    const std::string in_mil = wires_text();
    ASSERT_NE(in_mil.find(" (resolution mil 1000)\n"), std::string::npos);
    const std::vector<wiring_record> mils = wiring_records(in_mil);

    ASSERT_TRUE(load_board(metric_path, true));
    EXPECT_EQ(read_wires(in_mil, 0, &out), 0) << out;
    const std::vector<wiring_record> back = wiring_records(wires_text());

    // A tenth of a micron is 1000 / 254 database units of the board in mils.
    const double to_mils = 1000.0 / 254.0;
    ASSERT_EQ(mils.size(), original.size());
    ASSERT_EQ(back.size(), original.size());
    int far = 0;
    for (size_t i = 0; i < original.size() && far < 5; ++i) {
      ASSERT_EQ(back[i].words, original[i].words) << i;
      ASSERT_EQ(back[i].numbers.size(), original[i].numbers.size()) << i;
      ASSERT_EQ(mils[i].numbers.size(), original[i].numbers.size()) << i;
      for (size_t k = 0; k < original[i].numbers.size(); ++k) {
        const double v = original[i].numbers[k];
        // Turret and data-index numbers are counts, not lengths.
        if (std::fabs(mils[i].numbers[k] - v * to_mils) > 1.0 && mils[i].numbers[k] == v) continue;
        const bool near = std::fabs(mils[i].numbers[k] - v * to_mils) <= 1.0 && std::fabs(back[i].numbers[k] - v) <= 1.0;
        far += !near;
        EXPECT_TRUE(near) << "record " << i << " number " << k << ": " << v << " um/10, " << mils[i].numbers[k]
                          << " mil/1000, read back " << back[i].numbers[k];
      }
    }
  }
  EXPECT_GT(tried, 0) << "no metric board with wiring in the corpus";
}

// A wire that narrows where it meets a pad (a neck-down) keeps every
// segment at its width, on its layer, through its points, when it is
// written to a session and read back: whether the narrow part came as
// wires of their own (as the router's taper makes them) or lies in the
// chain of one wire with the wide part.
TEST_F(Wiring, ANeckedDownWireKeepsEachSegmentsWidthThroughASession) {
  const std::string text = board_design("(component C (place U1 100 100 front 0) (place U2 650 700 front 0))",
                                        "(image C (pin pad 1 0 0))\n(padstack pad (shape (rect signal -10 -10 10 10)))\n"
                                        "(padstack via (shape (circle signal 30)))",
                                        "(net N1 (pins U1-1 U2-1))", "(via via)");
  auto with_wiring = [&](const std::string& wiring) {
    std::string t = text;
    const size_t at = t.rfind("(wiring)");
    EXPECT_NE(at, std::string::npos) << t;
    return t.replace(at, 8, "(wiring\n" + wiring + "  )");
  };
  // Each segment of every wire of the net: layer, width, ends.
  auto segments = [] {
    std::vector<std::vector<int32_t>> all;
    const net_typ* n = find_net("N1");
    if (!n) return all;
    for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
      for (const shape_typ* s = x->shape; s; s = s->next)
        if (x->state() != WIRE_DELETED && (s->xpt != s->xsize || s->ypt != s->ysize))
          all.push_back({s->zlo, s->diameter, s->xpt, s->ypt, s->xsize, s->ysize});
    std::sort(all.begin(), all.end());
    return all;
  };
  // Each neck ends at a bend: a point in the middle of a straight run is
  // tidied away when the design is loaded.
  const std::string records =
      "    (wire (path L1 8 100 100 150 100) (net N1))\n"
      "    (wire (path L1 20 150 100 150 400 600 400 600 450) (net N1))\n"
      "    (wire (path L2 20 600 450 600 650) (net N1))\n"
      "    (wire (path L2 8 600 650 650 700) (net N1))\n"
      "    (via via 600 450 (net N1))\n";
  const std::string one_chain =
      "    (wire (path L1 20 100 100 150 100 150 400 600 400 600 450) (net N1))\n"
      "    (wire (path L2 20 600 450 600 650 650 700) (net N1))\n"
      "    (via via 600 450 (net N1))\n";
  for (const bool chained : {false, true}) {
    SCOPED_TRACE(chained ? "necked in one wire's chain" : "necked as wires of their own");
    db.clear();
    std::string out;
    ASSERT_EQ(load(with_wiring(chained ? one_chain : records), &out), -1) << out;
    if (chained) {
      // The first and the last segment narrow to the pads.
      const net_typ* n = find_net("N1");
      ASSERT_NE(n, nullptr);
      int narrowed = 0;
      for (wire_typ* x = n->first_wire; x; x = x->next_in_net) {
        shape_typ* s = x->shape;
        if (!s || !s->next) continue;
        shape_typ* end = s->xpt == 100 && s->ypt == 100 ? s : nullptr;
        for (shape_typ* t = s; t; t = t->next)
          if (t->xsize == 650 && t->ysize == 700) end = t;
        if (!end) continue;
        end->setDiameter(8);
        end->refresh();
        ++narrowed;
      }
      ASSERT_EQ(narrowed, 2);
    }
    const auto before = segments();
    ASSERT_EQ(before.size(), 6u);
    {
      output_capture quiet;
      ASSERT_EQ(save_session((dir + "/necked.ses").c_str(), false, nullptr, 0), 0);
    }
    std::ifstream in(dir + "/necked.ses");
    const std::string session((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    db.clear();
    reset_startup_settings();
    ASSERT_EQ(load_file(dir + "/necked.ses", &out), -1) << out;
    EXPECT_EQ(segments(), before) << session;
  }
}

// A wire end read back off a pad's centre is tied to the pad whose copper
// holds it, among many pads of its net (round, square and oval pads and a
// via, spread over the board): inside the pad, or just outside it but
// within the wire's half width.
TEST_F(Wiring, AWireEndOffItsPadsCentreIsTiedToThatPadAmongManyOfItsNet) {
  struct pad_kind {
    const char* padstack;
    int32_t dx, dy;  // where the wire ends, from the pad's centre
  };
  const pad_kind kinds[] = {{"round", 15, 0}, {"square", 18, 18}, {"oval", 27, 0}, {"round", 23, 0}};
  std::string pins, names, wiring;
  std::vector<std::pair<int32_t, int32_t>> centres;
  int number = 0;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 6; ++col) {
      const pad_kind& k = kinds[(row * 6 + col) % 4];
      const int32_t x = 100 + 150 * col, y = 100 + 140 * row;
      ++number;
      pins += "(pin " + std::string(k.padstack) + " " + std::to_string(number) + " " + std::to_string(x) + " " +
              std::to_string(y) + ")";
      names += " U1-" + std::to_string(number);
      wiring += "    (wire (path L1 10 " + std::to_string(x + k.dx) + " " + std::to_string(y + k.dy) + " " +
                std::to_string(x + k.dx) + " " + std::to_string(y + k.dy + 60) + ") (net P))\n";
      centres.emplace_back(x, y);
    }
  wiring += "    (via v 960 760 (net P))\n    (wire (path L2 10 968 766 968 700) (net P))\n";
  centres.emplace_back(960, 760);
  std::string text = board_design("(component G (place U1 0 0 front 0))",
                                  "(image G " + pins + ")\n(padstack round (shape (circle signal 40)))\n"
                                  "(padstack square (shape (rect signal -20 -20 20 20)))\n"
                                  "(padstack oval (shape (path signal 30 -15 0 15 0)))\n"
                                  "(padstack v (shape (circle signal 30)))",
                                  "(net P (pins" + names + "))", "(via v)");
  text.replace(text.rfind("(wiring)"), 8, "(wiring\n" + wiring + "  )");
  load_or_fail(text);
  const net_typ* n = find_net("P");
  ASSERT_NE(n, nullptr);
  std::vector<std::pair<int32_t, int32_t>> tied;
  int wires = 0;
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    if (!w->shape || w->state() == WIRE_DELETED) continue;
    ++wires;
    const term_typ* t = w->termFrom();
    ASSERT_NE(t, nullptr) << "the wire from " << w->shape->xpt << " " << w->shape->ypt << " is tied to nothing";
    EXPECT_TRUE(t->isPinOrSmd() || t->isVia());
    // The pad is the one the end was drawn in: nearest to the end.
    const shape_typ* s = w->shape;
    double best = 1e18;
    std::pair<int32_t, int32_t> nearest;
    for (const auto& c : centres) {
      const double d = std::hypot(double(c.first) - s->xpt, double(c.second) - s->ypt);
      if (d < best) best = d, nearest = c;
    }
    EXPECT_EQ(std::make_pair(t->x, t->y), nearest) << "the wire from " << s->xpt << " " << s->ypt;
    tied.emplace_back(t->x, t->y);
  }
  EXPECT_EQ(wires, 31);
  std::sort(tied.begin(), tied.end());
  EXPECT_EQ(std::unique(tied.begin(), tied.end()), tied.end()) << "two wires tied to one pad";
}

}  // namespace

// A bond names a pin of a component, a padstack and the pad's place; a bond
// that cannot be made is refused with its reason and bonds nothing, and one
// that can joins the pin's net with its pad.
TEST_F(Wiring, BondsAreMadeOnlyBetweenAPinAndAKnownPadstack) {
  const std::string die =
      "(pcb test\n  (resolution mil 1)\n  (structure\n    (layer L1 (type signal))\n"
      "    (boundary (rect pcb 0 0 1000 800))\n  )\n"
      "  (placement (component DIE (place U1 500 400 front 0)))\n"
      "  (library\n    (image DIE (pin p 1 -20 0) (pin p 2 20 0))\n"
      "    (padstack p (shape (rect L1 -5 -5 5 5)))\n    (padstack b (shape (rect L1 -4 -8 4 8)))\n  )\n"
      "  (network (net A (pins U1-1)))\n)\n";
  struct bond_case {
    const char* body;
    int result;
    const char* message;
  };
  const bond_case cases[] = {
      {"(bond U1 b 480 450 front 0)", 1, "Illegal reference designator: U1; needs '-'"},
      {"(bond U9-1 b 480 450 front 0)", 1, "Component U9 not found in component list."},
      {"(bond U1-7 b 480 450 front 0)", 1, "Component U1 Pin 7 is missing in Image DIE"},
      {"(bond U1-1 nope 480 450 front 0)", 1, "Padstack not defined for via nope"},
  };
  for (const bond_case& c : cases) {
    load_or_fail(die);
    std::string out;
    EXPECT_EQ(read_wires(std::string("(wiring (resolution mil 1) ") + c.body + ")", 0, &out), c.result)
        << c.body << "\n"
        << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.body << "\n" << out;
    EXPECT_EQ(find_net("A")->first_wire, nullptr) << c.body;
  }
  load_or_fail(die);
  ASSERT_EQ(read_wires("(wiring (resolution mil 1) (bond U1-1 b 480 450 front 0))"), 0);
  const wire_typ* bond = find_net("A")->first_wire;
  ASSERT_NE(bond, nullptr);
  ASSERT_NE(bond->shape, nullptr);
  EXPECT_EQ(bond->termFrom()->name(), std::string("1"));
  EXPECT_EQ(bond->termTo()->node(), SMD);
  EXPECT_EQ(bond->termTo()->net(), find_net("A"));
  EXPECT_EQ(std::vector<int32_t>({bond->shape->xpt, bond->shape->ypt, bond->shape->xsize, bond->shape->ysize}),
            std::vector<int32_t>({480, 400, 480, 450}));
  EXPECT_NE(wires_text().find("(bond U1-1 b 480 450 front 0)"), std::string::npos) << wires_text();
}

namespace {

// Keeps the size from which a net's merge indexes its wire ends for as long
// as it lives.
struct indexed_nets_from {
  int saved = wire_end_index_min_wires;
  explicit indexed_nets_from(int wires) { wire_end_index_min_wires = wires; }
  ~indexed_nets_from() { wire_end_index_min_wires = saved; }
};

}  // namespace

// Merging a read board's wiring through its junctions asks each junction
// for its wires, clears the ends of deleted wires and takes junctions out
// of their nets; the index of a net's wire ends must answer all three as
// the walks of the net's lists do.  Every routed board of the corpus is
// loaded with no net indexed and with every net indexed: the wiring
// written is the same byte for byte, and (in a build that checks the index
// against the walks) no answer of the index differed.
TEST_F(Wiring, IndexedWireEndsMergeEveryRoutedBoardAsTheWalksDo) {
  namespace fs = std::filesystem;
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  std::vector<fs::path> boards = routed_corpus_boards(root);
  // The largest board of the corpus: its ground net is where the walks cost.
  if (fs::exists(root / "regress/case723-CombineStackOverflow.dsn"))
    boards.push_back(root / "regress/case723-CombineStackOverflow.dsn");
  ASSERT_FALSE(boards.empty());
  int compared = 0;
  const int64_t answers = wire_end_index_answers;
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    const fs::path file = scratch_copy_of_design(board);
    auto wiring_loaded = [&](int indexed_from, std::string* wires) {
      const indexed_nets_from scope(indexed_from);
      db.clear();
      reset_startup_settings();
      startup.design_dir = file.parent_path().string();
      if (load_file(file.string()) != -1) return false;
      *wires = wires_text();
      return true;
    };
    std::string walked, indexed;
    if (!wiring_loaded(std::numeric_limits<int>::max(), &walked)) continue;  // a board the reader refuses
    const int64_t mismatches = wire_end_index_mismatches;
    ASSERT_TRUE(wiring_loaded(0, &indexed));
    EXPECT_EQ(wire_end_index_mismatches, mismatches) << "the index answered otherwise than the walks";
    EXPECT_TRUE(walked == indexed) << "the wiring merged with the index differs";
    ++compared;
  }
  EXPECT_GT(compared, 0);
  EXPECT_GT(wire_end_index_answers, answers) << "no merge asked the index";
}
