// The other output files: photoplot files that another reader draws as the
// wiring lies, the drill list, the network, padstack and rules files read
// back as they were written, the corner tables and the pen plot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/units.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/corners_conflicts_files.h"
#include "output/drill_list_file.h"
#include "output/dummy_chip_file.h"
#include "output/gerber_files.h"
#include "output/hpgl_plot.h"
#include "output/network_files.h"
#include "output/padstack_files.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/run_program.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kHead = two_layer_board_head({.name = "other.dsn", .via = "via_round_30", .directions = true,
    .parser = true}) +
R"(  )
)";
const std::string kNetwork = R"(
  (network
    (net VCC (pins J1-1 R1-1 U1-8))
    (net GND (pins J1-2 R2-2 U1-4))
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (net LONE)
    (class power VCC GND (rule (width 15) (clearance 10)))
  )
)";
const std::string kWiring = R"(
  (wiring
    (wire (path TOP 10 460 500 300 500 300 700 200 700) (net VCC))
    (wire (path BOTTOM 12 540 500 1150 500 1150 775) (net SIG1))
    (wire (path TOP 10 500 960 500 800 1150 800 1150 725) (net SIG2))
    (via via_round_30 300 700 (net VCC))
  )
)
)";

std::string board_text() { return kHead + small_board_parts("via_round_30") + kNetwork + kWiring; }

std::string contents(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OtherFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    here = fs::current_path();
    dir = load(board_text(), "kv_other_files_");
  }
  void TearDown() override {
    std::error_code ignored;
    // Back where the test started: later tests write their reports there.
    fs::current_path(here, ignored);
    fs::remove_all(dir, ignored);
    for (const fs::path& d : others) fs::remove_all(d, ignored);
    release_gerber_apertures();
    ic_mode_flag = false;
    fresh.reset();
  }
  // A fresh database with the design text loaded; its folder.
  fs::path load(const std::string& text, const char* prefix) {
    fresh = std::make_unique<design_builder>(0);
    const fs::path folder = load_design_text(text, prefix);
    if (prefix != std::string("kv_other_files_")) others.push_back(folder);
    return folder;
  }
  // Runs a command line quietly; its result.
  static int run(const std::string& line) {
    std::string out;
    return run_line(line, &out);
  }
  fs::path here, dir;
  std::vector<fs::path> others;
  std::unique_ptr<design_builder> fresh;
};

// Every routed path segment of the loaded design: layer, ends.
using segment = std::tuple<int, int32_t, int32_t, int32_t, int32_t>;
std::vector<segment> wire_segments() {
  std::vector<segment> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* x = n->first_wire; x; x = x->next_in_net) {
      if (x->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = x->shape; s; s = s->next)
        if (s->shapeKind() == PATH && s->zlo == s->zhi) out.emplace_back(s->zlo, s->xpt, s->ypt, s->xsize, s->ysize);
    }
  return out;
}

// -- Gerber ---------------------------------------------------------------------------

TEST(GerberLength, TenthsOfAMilTruncatedWithZeroAsOne) {
  output_capture quiet;
  reset_units();
  struct row {
    const char* unit;
    int32_t resolution, length, tenths;
  } rows[] = {
      {"MIL", 10, 250, 250},  // 25 mil
      {"MIL", 10, -15, -15},  // -1.5 mil
      {"MIL", 100, 25, 2},    // 0.25 mil: truncated
      {"MIL", 10, 0, 1},      // 0 is written as 1
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.unit) + " " + std::to_string(r.length));
    set_master_unit(r.unit, r.resolution);
    push_unit("MIL");
    EXPECT_EQ(gerber_length(r.length), r.tenths);
    pop_unit();
  }
  reset_units();
}

TEST_F(OtherFiles, GerberSharesAperturesByKindAndOffsets) {
  shape_typ a, b, c, d, e;
  auto rect = [](shape_typ& s, int32_t x, int32_t y, int32_t xl, int32_t yl, int32_t xh, int32_t yh) {
    init_shape_fields(&s, RECTANGLE, nullptr, 0, DIR_NONE, x, y, 0, 0, 0, x + xl, y + yl, x + xh, y + yh, 1, 1);
  };
  rect(a, 100, 100, -25, -30, 25, 30);
  rect(b, 900, 400, -25, -30, 25, 30);   // the same pad elsewhere
  rect(c, 100, 100, -25, -20, 25, 30);   // only its low y offset differs
  init_path_shape(&d, 0, 0, 100, 0, 40, 1);
  init_shape_fields(&e, CIRCLE, nullptr, 0, DIR_NONE, 50, 50, 0, 0, 40, 30, 30, 70, 70, 1, 1);
  release_gerber_apertures();
  EXPECT_EQ(gerber_aperture_number(&a), 1);
  EXPECT_EQ(gerber_aperture_number(&b), 1);
  EXPECT_EQ(gerber_aperture_number(&c), 2);
  EXPECT_EQ(gerber_aperture_number(&d), 3);
  EXPECT_EQ(gerber_aperture_number(&e), 3);  // a round aperture of the same diameter
  release_gerber_apertures();
}

// What a read of photoplot files draws: strokes and flashes.
struct drawn_shape {
  int kind;
  int32_t xpt, ypt, xsize, ysize;
};
std::vector<drawn_shape>* drawn = nullptr;
void keep_drawn(const shape_typ* s) {
  if (drawn) drawn->push_back({s->shapeKind(), s->xpt, s->ypt, s->xsize, s->ysize});
}
// The shapes drawn when the view was cleared, one entry per clearing.
std::vector<size_t> clearings;
void keep_clearing() { clearings.push_back(drawn ? drawn->size() : 0); }

TEST_F(OtherFiles, GerberFilesReadBackAsTheWiresWereWritten) {
  fs::current_path(dir);
  ASSERT_EQ(run("write gerber board"), 0);
  for (const char* name : {"board_1.gb", "board_2.gb", "board_apt.gb"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
  // The three segments of a wire: one selection, one move, three draws.
  const std::string top = contents(dir / "board_1.gb");
  EXPECT_NE(top.find("D60*\nX5000Y9600D02*\nX5000Y8000D01*\nX11500Y8000D01*\nX11500Y7250D01*\n"), std::string::npos)
      << top;
  EXPECT_NE(top.find("%FSLAX34Y34*%"), std::string::npos);
  EXPECT_EQ(top.substr(top.size() - 5), "M02*\n");

  const auto before = wire_segments();
  std::vector<drawn_shape> shapes;
  drawn = &shapes;
  const auto saved = display_hooks.draw_shape;
  const auto saved_clear = display_hooks.clear_view;
  display_hooks.draw_shape = keep_drawn;
  display_hooks.clear_view = keep_clearing;
  clearings.clear();
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> strokes[3];
  int flashes = 0;
  EXPECT_EQ(read_gerber_file((dir / "board_apt.gb").c_str()), 0);
  EXPECT_TRUE(clearings.empty()) << "an aperture table draws nothing";
  for (int layer = 1; layer <= 2; ++layer) {
    shapes.clear();
    EXPECT_EQ(read_gerber_file((dir / ("board_" + std::to_string(layer) + ".gb")).c_str()), 0);
    for (const drawn_shape& s : shapes) {
      if (s.kind == PATH) strokes[layer].emplace(s.xpt, s.ypt, s.xsize, s.ysize);
      else ++flashes;
    }
  }
  display_hooks.draw_shape = saved;
  display_hooks.clear_view = saved_clear;
  drawn = nullptr;
  // Each layer stands alone in the view: cleared before its first shape.
  EXPECT_EQ(clearings, (std::vector<size_t>{0, 0}));
  for (const auto& [layer, x1, y1, x2, y2] : before)
    EXPECT_TRUE(strokes[layer].count({x1, y1, x2, y2})) << layer << ": " << x1 << "," << y1 << " " << x2 << "," << y2;
  // Every pad is a flash: 4 on the top for R1 and R2, 8 for U1, 2 for J1
  // on both layers, and VCC's via on both.
  EXPECT_EQ(flashes, 4 + 8 + 2 + 2 + 2);
}

// The count of a statement in a file's text.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Copper that is no round or rectangular pad: a polygon pad and a plane
// poured around another net's via and wire.  Each is one filled region
// in the layer file, so that no reader shows slits between the pieces the
// polygon was cut into, and only standard apertures are defined.
TEST_F(OtherFiles, GerberWritesPolygonsPlanesAndViasAsTheirCopper) {
  const std::string text = two_layer_board_head({.name = "poly.dsn", .via = "v30"}) + R"(    (plane GND (polygon BOTTOM 0 0 0 2000 0 2000 1500 0 1500))
  )
  (placement
    (component OCT (place P1 500 500 front 0))
    (component OFF (place P2 1500 500 front 0))
    (component TH (place P3 1600 1200 front 0))
  )
  (library
    (image OCT (pin oct_pad 1 0 0))
    (image OFF (pin off_pad 1 0 0))
    (image TH (pin v30 1 0 0))
    (padstack oct_pad (shape (polygon TOP 0 -40 -100 40 -100 100 -40 100 40 40 100 -40 100 -100 40 -100 -40))
      (attach off))
    (padstack off_pad (shape (rect TOP 10 -20 70 20)) (attach off))
    (padstack v30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net SIG (pins P1-1 P2-1)) (net GND (pins P3-1)))
  (wiring
    (wire (path TOP 10 500 500 1000 500) (net SIG))
    (via v30 1000 500 (net SIG))
    (wire (path BOTTOM 10 1000 500 1000 900) (net SIG))
  )
)
)";
  const fs::path folder = load(text, "kv_gerber_poly_");
  fs::current_path(folder);
  ASSERT_EQ(run("write gerber p"), 0);
  const std::string top = contents(folder / "p_1.gb"), bottom = contents(folder / "p_2.gb");
  // The octagon, whole; the rectangle beside its pin flashed at its centre.
  EXPECT_EQ(occurrences(top, "G36*"), 1) << top;
  EXPECT_EQ(occurrences(top, "G37*"), 1);
  EXPECT_NE(top.find("X4000Y4600D01*"), std::string::npos) << top;  // a corner of the octagon
  EXPECT_NE(top.find("R,0.0600X0.0400*%"), std::string::npos);
  EXPECT_EQ(occurrences(top, "X15400Y5000D03*"), 1);
  // The via on both layers, a flash at its place.
  EXPECT_EQ(occurrences(top, "X10000Y5000D03*"), 1) << top;
  EXPECT_EQ(occurrences(bottom, "X10000Y5000D03*"), 1) << bottom;
  // The plane, poured around the via and the wire of SIG: one region whose
  // outline runs round them.
  EXPECT_EQ(occurrences(bottom, "G36*"), 1) << bottom;
  const size_t region = bottom.find("G36*"), end = bottom.find("G37*");
  ASSERT_LT(region, end);
  EXPECT_GT(occurrences(bottom.substr(region, end - region), "D01*"), 8) << bottom;
  for (const std::string& file : {top, bottom}) {
    EXPECT_EQ(file.find("%AM"), std::string::npos);
    std::smatch m;
    const std::regex aperture(R"(%ADD\d+([^,]+),)");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), aperture); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE((*it)[1] == "C" || (*it)[1] == "R") << (*it)[0];
  }
  // The regions read back: their outlines are drawn, nothing is refused.
  release_gerber_apertures();
  output_capture quiet;
  EXPECT_EQ(read_gerber_file((folder / "p_apt.gb").c_str()), 0);
  EXPECT_EQ(read_gerber_file((folder / "p_1.gb").c_str()), 0);
  EXPECT_EQ(read_gerber_file((folder / "p_2.gb").c_str()), 0);
}

TEST_F(OtherFiles, AGerberStatementThatDoesNotFitStopsTheRead) {
  const fs::path table = dir / "t_apt.gb", data = dir / "t_1.gb";
  std::ofstream(table) << "D10* = (CIRCLE, radius = 50 )\nD20* = (RECTANGLE, xl=-250,yl=-300, xh=250,yh=300)\n";
  std::ofstream(data) << "D10*\nX100Y100D02*\nX100Y100Z01*\n";
  std::string err;
  {
    output_capture capture;
    EXPECT_EQ(read_gerber_file(table.c_str()), 0);
    EXPECT_EQ(read_gerber_file(data.c_str()), 1);
    err = capture.err();
  }
  ASSERT_EQ(gerber_apertures().size(), 2u);
  EXPECT_EQ(gerber_apertures()[0].diameter, 100);  // radius 5 mil
  EXPECT_EQ(gerber_apertures()[1].yl, -300);
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  output_capture quiet;
  EXPECT_EQ(read_gerber_file((dir / "missing.gb").c_str()), 1);
}

// gerbv's own reading of the photoplot files of real routed boards: no
// complaint, and the strokes it draws are the wires written.  What gerbv
// says lands in a file beside the photoplots.
std::string run_gerbv(const fs::path& folder, const std::vector<std::string>& files, const fs::path& exported) {
  program_run run;
  run.argv = {"gerbv", "-x", "rs274x", "-o", exported.string()};
  run.argv.insert(run.argv.end(), files.begin(), files.end());
  run.folder = folder;
  run.output = folder / "gerbv.txt";
  const program_result r = run_program(run);
  if (!r.started) return "gerbv did not start";
  return contents(run.output);
}

// The draws of an exported file: (x1, y1, x2, y2) in millionths of an inch;
// a flash at (x, y) as (x, y, x, y).
std::set<std::tuple<long, long, long, long>> exported_draws(const std::string& text) {
  std::set<std::tuple<long, long, long, long>> draws;
  const std::regex statement(R"((?:G0?1)?(?:X(-?\d+))?(?:Y(-?\d+))?D0?([123])\*)");
  long x = 0, y = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, statement) || (!m[1].matched && !m[2].matched)) continue;
    const long nx = m[1].matched ? std::stol(m[1]) : x, ny = m[2].matched ? std::stol(m[2]) : y;
    if (m[3] == "1") draws.emplace(x, y, nx, ny);
    // A wire of no length is a flash of its round aperture.
    if (m[3] == "3") draws.emplace(nx, ny, nx, ny);
    x = nx, y = ny;
  }
  return draws;
}

TEST(GerberCorpus, GerbvReadsEveryRoutedBoardAsItsWiresLie) {
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  if (find_on_path("gerbv").empty()) GTEST_SKIP() << "gerbv is not installed";
  const auto boards = routed_corpus_boards(root);
  ASSERT_FALSE(boards.empty());
  const temp_folder scratch("kv_gerbv_");
  const fs::path out = scratch / "out";
  int checked = 0;
  design_builder db{0};
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    db.clear();
    if (!load_design_file_quietly(board)) continue;
    const auto segments = wire_segments();
    if (segments.empty()) continue;
    fs::remove_all(out);
    fs::create_directory(out);
    const fs::path here = fs::current_path();
    fs::current_path(out);
    {
      output_capture quiet;
      ASSERT_EQ(write_gerber_files("g"), 0);
    }
    fs::current_path(here);
    std::vector<std::string> files;
    for (int z = 1; z <= design_layer_count; ++z) files.push_back("g_" + std::to_string(z) + ".gb");
    const fs::path exported = out / "all.gbx";
    EXPECT_EQ(run_gerbv(out, files, exported), "");
    const auto draws = exported_draws(contents(exported));
    push_unit("MIL");
    auto inch6 = [](int32_t v) { return static_cast<long>(gerber_length(v)) * 100; };
    // A few wires spread over the board.
    const size_t step = std::max<size_t>(1, segments.size() / 12);
    for (size_t i = 0; i < segments.size(); i += step) {
      const auto& [layer, x1, y1, x2, y2] = segments[i];
      const auto a = std::make_tuple(inch6(x1), inch6(y1), inch6(x2), inch6(y2));
      const auto b = std::make_tuple(inch6(x2), inch6(y2), inch6(x1), inch6(y1));
      EXPECT_TRUE(draws.count(a) || draws.count(b)) << "layer " << layer << " " << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    pop_unit();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// -- drill list -------------------------------------------------------------------------

TEST_F(OtherFiles, DrillListHoldsEveryViaAndPinHole) {
  ASSERT_EQ(run("write dlx " + (dir / "out.dlx").string()), 0);
  const std::string text = contents(dir / "out.dlx");
  // Every wire counts, the unrouted connections too; four have copper.
  // SIG1's wire lies on the bottom under two top pads: an island of copper
  // that the load joins to its net at a pad by a connection of its own.
  EXPECT_EQ(text.rfind("z 9 4 1\n", 0), 0u) << text;
  // The via and the through pins of J1; the surface pads have no hole.
  EXPECT_NE(text.find("HOLE:HID=via_round_30,HTYPE=F,HOLEOFF:HSIZE=300,HPLATE=P,ENDHOLEOFF;\nENDHOLE;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("HOLE:HID=thru_pad,HTYPE=F,HOLEOFF:HSIZE=600,"), std::string::npos);
  EXPECT_EQ(text.find("HOLE:HID=smd_pad"), std::string::npos);
  // The layers' own entries first; a wider wire, and the clearance of a
  // class rule, each add one.
  EXPECT_NE(text.find("INTCON:INID=S1,INWIDTH=100,INCLEAR=80,INTERM=R,ENDINTCON;\n"
                      "INTCON:INID=S2,INWIDTH=100,INCLEAR=80,INTERM=R,ENDINTCON;\n"
                      "INTCON:INID=S3,INWIDTH=100,INCLEAR=100,INTERM=R,ENDINTCON;\n"
                      "INTCON:INID=S4,INWIDTH=120,INCLEAR=80,INTERM=R,ENDINTCON;\n"),
            std::string::npos);
  EXPECT_NE(text.find("NETREC:NNAME=VCC,NNO=VCC,NTYPE=S,\n"), std::string::npos);
  // A segment from a pin, one between segments of a wire, one ending at the
  // via; SIG2 stays in the top layer's entry.
  EXPECT_NE(text.find("PATH:PATHTYPE=P,PSTYPE=P,PSSHAPE=R,PETYPE=T,PESHAPE=R,PLAYER=TOP,PDATA=(4600,5000,3000,5000),"
                      "PINID=S3,ENDPATH;\n"
                      "PATH:PATHTYPE=P,PSTYPE=T,PSSHAPE=R,PETYPE=V,PEHID=via_round_30,PESHAPE=R,PLAYER=TOP,"
                      "PDATA=(3000,5000,3000,7000),PINID=S3,ENDPATH;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PDATA=(5000,9600,5000,8000),PINID=S1,"), std::string::npos);
  EXPECT_EQ(text.find("NNAME=LONE"), std::string::npos);  // no wires, no record
}

TEST_F(OtherFiles, DrillUnitsAreTenThousandthsOfAnInch) {
  push_unit("INCH");
  EXPECT_EQ(to_dlx_units(10), 10);   // 1 mil
  EXPECT_EQ(to_dlx_units(-5), -5);   // -0.5 mil
  EXPECT_EQ(to_dlx_units(0), 0);
  EXPECT_EQ(to_dlx_units(3), 3);
  pop_unit();
}

// -- network, padstacks, rules: read back ------------------------------------------------

// The section of the design text from "(name" to its closing parenthesis.
std::string replace_section(const std::string& text, const std::string& name, const std::string& with) {
  const size_t at = text.find("(" + name);
  int depth = 0;
  size_t end = at;
  for (; end < text.size(); ++end) {
    if (text[end] == '(') ++depth;
    else if (text[end] == ')' && --depth == 0) break;
  }
  return text.substr(0, at) + with + text.substr(end + 1);
}

std::map<std::string, std::multiset<std::string>> net_pins() {
  std::map<std::string, std::multiset<std::string>> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isPinOrSmd()) out[n->name].insert(std::string(t->component() ? t->component()->pname : "") + "-" + t->name());
  return out;
}

TEST_F(OtherFiles, NetworkFileReadsBackAsTheSameNets) {
  ASSERT_EQ(run("write network " + (dir / "nets.net").string()), 0);
  const std::string written = contents(dir / "nets.net");
  EXPECT_NE(written.find(" (net VCC (pins J1-1 R1-1 U1-8))\n"), std::string::npos) << written;
  const auto before = net_pins();
  // The class goes with the network section; the nets with pins must
  // match (a net without any is not written).
  const std::string text = replace_section(board_text(), "network", written);
  load(text, "kv_other_files_net_");
  EXPECT_EQ(net_pins(), before);
}

TEST_F(OtherFiles, PadstackFileReadsBackAsTheSamePadstacks) {
  ASSERT_EQ(run("write padstacks " + (dir / "pads.pad").string()), 0);
  const std::string first = contents(dir / "pads.pad");
  EXPECT_NE(first.find(" (padstack thru_pad\n"), std::string::npos) << first;
  // The written padstacks, with the resolution they are written in, take
  // the place of the library's own.
  std::string library = small_board_parts("via_round_30");
  const size_t from = library.find("    (padstack smd_pad");
  const size_t to = library.rfind("  )\n");
  std::string body = first.substr(first.find(" (resolution"));
  library = library.substr(0, from) + body + library.substr(to);
  const fs::path again = load(kHead + library + kNetwork + kWiring, "kv_other_files_pad_");
  {
    std::string out;
    ASSERT_EQ(run_line("write padstacks " + (again / "pads.pad").string(), &out), 0);
  }
  auto after = contents(again / "pads.pad");
  auto body_of = [](const std::string& t) { return t.substr(t.find(" (padstack")); };
  EXPECT_EQ(body_of(after), body_of(first));
}

TEST_F(OtherFiles, RulesFileRunAsADoFileMakesTheSameRules) {
  ASSERT_EQ(run("write rules " + (dir / "first.rul").string()), 0);
  const std::string first = contents(dir / "first.rul");
  EXPECT_EQ(first.rfind("## All the objects and rules that specified are written out in command format:\n", 0), 0u);
  EXPECT_NE(first.find("power"), std::string::npos) << first;
  // A board without the class rule gets it back from the file.
  std::string plain = board_text();
  plain.replace(plain.find(" (rule (width 15) (clearance 10))"), 33, "");
  const fs::path again = load(plain, "kv_other_files_rul_");
  fs::copy_file(dir / "first.rul", again / "first.rul");
  std::string out;
  EXPECT_EQ(run_line("do " + (again / "first.rul").string(), &out), 0) << out;
  ASSERT_EQ(run_line("write rules " + (again / "second.rul").string(), &out), 0);
  auto body = [](std::string t) { return t.substr(t.find("Signal Layers")); };
  EXPECT_EQ(body(contents(again / "second.rul")), body(first));
}

// -- selected nets, corners ---------------------------------------------------------------

TEST_F(OtherFiles, SelectedNetsFile) {
  ASSERT_EQ(run("write selected_nets " + (dir / "none.ext").string()), 0);
  EXPECT_EQ(contents(dir / "none.ext"), "");
  ASSERT_EQ(run("select net SIG1 VCC"), 0);
  ASSERT_EQ(run("write selected_nets " + (dir / "some.ext").string()), 0);
  EXPECT_EQ(contents(dir / "some.ext"), "VCC\nSIG1\n");
  // A folder is refused: nothing is written in it.
  fs::create_directories(dir / "folder");
  EXPECT_EQ(write_selected_nets_file((dir / "folder").c_str()), 0);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(Corners, FileAndMarkingTables) {
  struct row {
    int a, b;
    bool file, marking;
  } rows[] = {
      {DIR_E, DIR_E, false, false},   // straight on
      {DIR_E, DIR_NE, false, false},  // a 45-degree jog
      {DIR_E, DIR_N, true, false},    // 90 degrees: a corner in the file only
      {DIR_N, DIR_S, true, false},    // a U-turn
      {DIR_N, DIR_SE, true, true},    // 135 degrees: sharp
      {DIR_NONE, DIR_E, true, true},
      {DIR_E, DIR_ALL_ANGLE, false, true},
      {DIR_ARC_UR, DIR_E, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.b));
    EXPECT_EQ(file_corner(r.a, r.b), r.file);
    EXPECT_EQ(marking_corner(r.a, r.b), r.marking);
  }
}

TEST_F(OtherFiles, CornersFileListsTheBends) {
  ASSERT_EQ(run("write corners " + (dir / "c.crn").string()), 0);
  const std::string text = contents(dir / "c.crn");
  // VCC bends at 300,500 (the via at 300,700 splits its wire), SIG1 once
  // and SIG2 twice; database units of a tenth of a mil.
  for (const char* corner : {"( corner TOP 3000 5000)", "( corner BOTTOM 11500 5000)", "( corner TOP 5000 8000)",
                             "( corner TOP 11500 8000)"})
    EXPECT_NE(text.find(corner), std::string::npos) << corner << "\n" << text;
  EXPECT_EQ(text.rfind("(corners \n# Wire-corners file created by ", 0), 0u);
}

// -- dummy chip ---------------------------------------------------------------------------

TEST_F(OtherFiles, DummyChipMakesAComponentOfEachBlockAndReadsBack) {
  clear_dummy_areas();
  // R1's pads; U1's pads; a block with no pin; a keepout inside U1's block.
  ASSERT_EQ(add_dummy_area({{4000, 4000}, {6000, 4000}, {6000, 6000}, {4000, 6000}}, kDummyBlock), 0);
  ASSERT_EQ(add_dummy_area({{11000, 6000}, {15000, 6000}, {15000, 9000}, {11000, 9000}}, kDummyBlock), 0);
  ASSERT_EQ(add_dummy_area({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, kDummyBlock), 0);
  ASSERT_EQ(add_dummy_area({{12000, 7000}, {13000, 7000}, {13000, 8000}, {12000, 8000}}, kDummyKeepoutMetal2), 0);
  EXPECT_EQ(find_block(4600, 5000), 3);  // newest first
  EXPECT_EQ(find_block(11500, 6750), 2);
  EXPECT_EQ(find_block(150, 150), 1);
  EXPECT_EQ(find_block(9000, 9000), 0);
  const fs::path file = dir / "chip.ic";
  ASSERT_EQ(run("write dummy_ic " + file.string()), 0);
  clear_dummy_areas();
  const std::string text = contents(file);
  // U1's block is drawn after R1's and comes first, placed at its first
  // pin (U1-8 at 1450 825 mil: 50 mil a unit); the keepout lies in its
  // image.
  EXPECT_NE(text.find("   (place  BLOCK_1    29.00    16.50  front 0))\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   (keepout (rect metal2    -5.00    -2.50    -3.00    -0.50    ))\n"), std::string::npos);
  // VCC and SIG1 join the blocks, once per block; GND and SIG2 have one
  // pin in a block each.
  EXPECT_NE(text.find("  (net VCC (pins BLOCK_2-1 BLOCK_1-1))\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(net GND"), std::string::npos);
  EXPECT_EQ(text.find("IMAGE_3"), std::string::npos);  // a block without pins
  // The chip is a design of its own, read in IC mode.
  ic_mode_flag = true;
  load(text, "kv_other_files_chip_");
  ic_mode_flag = false;
  ASSERT_NE(find_net("SIG1"), nullptr);
  std::multiset<std::string> pins = net_pins()["SIG1"];
  EXPECT_EQ(pins, (std::multiset<std::string>{"BLOCK_1-3", "BLOCK_2-2"}));
}

// A block drawn over one design is no block of the next design loaded.
TEST_F(OtherFiles, AreasDrawnForTheDummyChipGoWithTheirDesign) {
  clear_dummy_areas();
  ASSERT_EQ(add_dummy_area({{4000, 4000}, {6000, 4000}, {6000, 6000}, {4000, 6000}}, kDummyBlock), 0);
  ASSERT_EQ(find_block(4600, 5000), 1);
  load(board_text(), "kv_other_files_next_");
  EXPECT_EQ(find_block(4600, 5000), 0);
  EXPECT_TRUE(dummy_area_rects().empty());
}

// -- pen plot ---------------------------------------------------------------------------------

TEST(Hpgl, HatchSpacingBySizeAgainstTheWindow) {
  struct row {
    int32_t size, width, spacing;
  } rows[] = {
      {0, 1000, -1}, {10, 0, -1}, {10, 750, -1}, {10, 500, 3}, {20, 600, 5},
      {20, 400, 4},  {30, 300, 4}, {90, 720, 10}, {150, 900, 10}, {300, 900, 200},
  };
  for (const row& r : rows) EXPECT_EQ(hpgl_hatch_spacing(r.size, r.width, 100), r.spacing) << r.size << " " << r.width;
}

TEST_F(OtherFiles, PenPlotDrawsPadsAndWiresWithPensByLayer) {
  fs::current_path(dir);
  reset_hpgl_state();
  ASSERT_EQ(run("write hpgl plot.plt"), 0);
  const std::string text = contents(dir / "plot.plt");
  // The window is the board, 20000 units wide, with 7 margin units of 200
  // on either side: within the plotter's range, so unscaled.  The scaling
  // points keep its proportions, 22800 by 15000, on the sheet.
  EXPECT_EQ(text.rfind("IN;IP0,0,10300,6776;SC-1400,21400,0,15000;\nSP1;\nVS60;\n", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\nVS10;\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 9), "\nPU;SP0;\n");
  // Pens: layer 1 is pen 2, layer 2 pen 3, vias pen 8.
  EXPECT_NE(text.find("SP2;"), std::string::npos);
  EXPECT_NE(text.find("SP3;"), std::string::npos);
  EXPECT_NE(text.find("SP8;"), std::string::npos);
  // A pad is a filled rectangle; a wire as wide as a quarter margin unit is
  // two round ends and a body between them.
  EXPECT_NE(text.find("PA4350,4700;RA4850,5300;EA4850,5300;\n"), std::string::npos);
  EXPECT_NE(text.find("PA4600,5000;EW50,0,360,58;\nPA4600,4950;PM0;PD3000,4950,3000,5050,4600,5050,4600,4950;PM1;\n"
                      "PM2;EP;\nPA3000,5000;EW50,0,360,58;\n"),
            std::string::npos);
  // A second plot starts afresh with its own pen.
  ASSERT_EQ(run("write hpgl plot2.plt"), 0);
  EXPECT_NE(contents(dir / "plot2.plt").find("SP1;"), std::string::npos);
}


TEST_F(OtherFiles, PenPlotScalesABoardBeyondThePlottersRange) {
  std::string wide = board_text();
  wide.replace(wide.find("(rect pcb 0 0 2000 1500)"), 24, "(rect pcb 0 0 20000 1500)");
  const fs::path folder = load(wide, "kv_other_files_wide_");
  fs::current_path(folder);
  reset_hpgl_state();
  ASSERT_EQ(run("write hpgl wide.plt"), 0);
  // 200000 units wide: its right margin at 214000 needs a divisor of 3.
  // The scaling points keep a strip 76000 by 5000 as narrow on the sheet.
  EXPECT_EQ(contents(folder / "wide.plt").rfind("IN;IP0,0,10300,678;SC-4666,71333,0,5000;\n", 0), 0u);
  reset_hpgl_state();
}

}  // namespace
