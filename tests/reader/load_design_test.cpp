// The loading sequence: the checks of the PCB rule after a load, the
// pre-checks of padstacks and vias, and every real board of the corpus with
// the counts it reports checked against a walk of its own text.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "reader/design_prechecks.h"
#include "checks/design_defaults.h"
#include "shell/load_design.h"
#include "support/design_text.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "reader_fixture.h"
#include "database/session/switches.h"
#include "database/rules.h"

namespace {

using LoadDesign = ReaderTest;

TEST_F(LoadDesign, ThePcbRuleBecomesTheDesignDefaults) {
  std::string out;
  ASSERT_EQ(load(small_design("(rule (width 8) (clearance 6))"), &out), -1) << out;
  EXPECT_EQ(default_wire_width, 8);
  EXPECT_EQ(default_clearance, 6);
  ASSERT_EQ(load(small_design("(rule (width 8))"), &out), -1) << out;
  EXPECT_NE(out.find("Rule pcb wire_wire clearance is not valid (reason): cannot be zero"), std::string::npos) << out;
  EXPECT_EQ(default_clearance, 2147483647);
  // No check has counted conflicts at load: no total of zeros claims a clean board.
  EXPECT_EQ(out.find("Total Conflicts"), std::string::npos) << out;
  EXPECT_STREQ(fanout_word(0), "Fanout");
}

// A padstack of the given shapes on layer 1 ({xlo, ylo, xhi, yhi} rectangles,
// or circles when xlo == xhi).
padstack_typ* padstack_of(const char* name, std::vector<std::vector<int32_t>> shapes) {
  padstack_typ* p = get_padstack(name);
  for (const auto& b : shapes) {
    shape_typ* s = new_shape();
    const bool circle = b[0] == b[2];
    s->setShapeKind(circle ? CIRCLE : RECTANGLE);
    s->setLayers(1, 1);
    s->set(b[0], b[1], b[2], b[3]);
    s->next = p->shapes;
    p->shapes = s;
  }
  return p;
}

// The status file is written once the design is in, before any pass: it
// counts the connections of the design as read.
TEST_F(LoadDesign, TheStatusFileShowsTheLoadedDesign) {
  const std::string design =
      board_design("(component P (place A 100 100 front 0) (place B 600 100 front 0))",
                   "(image P (pin pad 1 0 0)) (padstack pad (shape (rect L1 -5 -5 5 5)))", "(net N (pins A-1 B-1))",
                   "(rule (width 8) (clearance 6))");
  std::string out;
  ASSERT_EQ(load(design, &out), -1) << out;
  std::ifstream file(dir + "/status.rpt");
  ASSERT_TRUE(file) << "no status file in " << dir;
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("#ROUTING STATUS <<<"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Connections         =        1"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Completion   =    0.00%"), std::string::npos) << text.str();
}

TEST_F(LoadDesign, PadstackPrechecks) {
  set_design_layers(2);
  const struct {
    std::vector<std::vector<int32_t>> shapes;
    const char* message;
  } cases[] = {
      {{{10, 10, 20, 20}}, "Shape does not cover origin of Padstack p0"},
      {{{10, 10, 20, 20}, {30, 30, 30, 30}}, nullptr},
      {{{0, 0, 0, 0}}, "p2 contains shapes without any size"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string name = "p" + std::to_string(i++);
    SCOPED_TRACE(name);
    padstack_typ* p = padstack_of(name.c_str(), c.shapes);
    set_ctrl_value("originNotCover", 0);
    output_capture capture;
    check_padstack(p);
    const std::string err = capture.err();
    if (c.message) EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else EXPECT_EQ(err.find("does not cover"), std::string::npos) << err;
    EXPECT_EQ(p->zlo, 1);
  }
  EXPECT_EQ(get_ctrl_value("originNotCover"), 0) << "the last padstack covered its origin";
  // Shapes on no layer of the design: a default pad, and no layers.
  padstack_typ* lost = get_padstack("lost");
  shape_typ* s = new_shape();
  s->setShapeKind(CIRCLE);
  s->setLayers(0, 77);
  lost->shapes = s;
  output_capture capture;
  check_padstack(lost);
  EXPECT_NE(capture.err().find("No signal layers defined for padstack lost"), std::string::npos);
  EXPECT_EQ(lost->zlo, 0);
  ASSERT_NE(lost->shapes, s);
  EXPECT_EQ(lost->shapes->shapeKind(), CIRCLE);
}

TEST_F(LoadDesign, ViaShapesFromTheirPadstacks) {
  set_design_layers(4);
  padstack_typ* p = padstack_of("round", {{-5, -5, 5, 5}});
  p->shapes->setShapeKind(CIRCLE);
  p->shapes->setLayers(2, 3);
  p->shapes->diameter = 10;
  term_typ* via = get_via("round");
  output_capture capture;
  precheck_via_shapes(via, false);
  const std::string out = capture.out();
  ASSERT_NE(via->shape, nullptr);
  EXPECT_EQ(p->kind_summary, CIRCLE);
  EXPECT_EQ(p->size, 10);
  EXPECT_EQ(via->zlo, 2);
  EXPECT_EQ(via->zhi, 3);
  EXPECT_NE(out.find("Via round z=2, 3"), std::string::npos) << out;
  padstack_typ* none = get_padstack("empty");
  term_typ* empty = get_via("empty");
  output_capture capture2;
  precheck_via_shapes(empty, false);
  EXPECT_NE(capture2.err().find("No shapes defined for via empty"), std::string::npos);
  EXPECT_EQ(none->size, 0);
}

// -- a walk of a design's text that shares nothing with the reader ----------------

struct sexpr {
  std::string atom;
  std::vector<sexpr> items;
  bool is_list() const { return atom.empty(); }
  const std::string& head() const {
    static const std::string none;
    return items.empty() || !items[0].is_list() ? (items.empty() ? none : items[0].atom) : none;
  }
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string unquoted(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  return s;
}

// Double quotes group blanks; "(string_quote ")" names the quote itself.
sexpr parse_design_text(const std::string& raw) {
  std::string text = raw;
  for (size_t at = text.find("(string_quote"); at != std::string::npos; at = text.find("(string_quote", at + 1)) {
    const size_t close = text.find(')', at + 13);
    if (close != std::string::npos) text.replace(at, close - at + 1, "(string_quote q)");
  }
  std::vector<sexpr> stack(1);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(') {
      stack.emplace_back();
      ++i;
    } else if (c == ')') {
      if (stack.size() > 1) {
        sexpr done = std::move(stack.back());
        stack.pop_back();
        stack.back().items.push_back(std::move(done));
      }
      ++i;
    } else if (c == '#') {
      i = text.find('\n', i);
      if (i == std::string::npos) i = text.size();
    } else {
      size_t j = i;
      bool quoted = false;
      while (j < text.size() && (quoted || !(std::isspace(static_cast<unsigned char>(text[j])) || text[j] == '(' ||
                                             text[j] == ')'))) {
        if (text[j] == '"') quoted = !quoted;
        ++j;
      }
      sexpr atom;
      atom.atom = text.substr(i, j - i);
      stack.back().items.push_back(atom);
      i = j;
    }
  }
  while (stack.size() > 1) {
    sexpr done = std::move(stack.back());
    stack.pop_back();
    stack.back().items.push_back(std::move(done));
  }
  return stack[0].items.empty() ? sexpr() : stack[0].items[0];
}

// What a design's text says it holds, counted as the reader reports it.
struct design_counts {
  int components = 0, images = 0, padstacks = 0, nets = 0, terminals = 0;
  // Signal connections: one less than the pins of each routable net, less
  // the pins whose pads may overlap another pad of their net (the load joins
  // overlapping pads of one net, and pins sharing a point by a stub, not by
  // a connection).  A pad is taken as the disc about its pin that holds all
  // its copper, so that the least count is one the load cannot go below.
  int connections_most = 0, connections_least = 0;
  // Wires or vias in the wiring section: the breakup then joins islands of
  // wiring, not pins, so the pin counts bound nothing.
  bool routed = false;
};

design_counts count_design_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const sexpr design = parse_design_text(buffer.str());
  std::map<std::string, const sexpr*> sections;
  for (const sexpr& e : design.items)
    if (e.is_list() && !e.head().empty()) sections.emplace(lower(e.head()).substr(0, 4), &e);
  auto section = [&](const char* key) -> const std::vector<sexpr>& {
    static const std::vector<sexpr> none;
    auto it = sections.find(key);
    return it == sections.end() ? none : it->second->items;
  };
  design_counts n;
  struct place_at {
    std::string image;
    double x, y, rotation;
    bool back;
  };
  std::map<std::string, place_at> places;
  for (const sexpr& c : section("plac"))
    if (c.is_list() && lower(c.head()) == "component" && c.items.size() > 1)
      for (const sexpr& p : c.items)
        if (p.is_list() && lower(p.head()) == "place" && p.items.size() > 1) {
          place_at at{unquoted(c.items[1].atom), 0, 0, 0, false};
          if (p.items.size() > 5 && !p.items[2].is_list()) {
            at.x = std::atof(p.items[2].atom.c_str());
            at.y = std::atof(p.items[3].atom.c_str());
            at.back = lower(p.items[4].atom) == "back" || lower(p.items[4].atom) == "bottom";
            at.rotation = std::atof(p.items[5].atom.c_str());
          }
          places.emplace(unquoted(p.items[1].atom), at);
        }
  n.components = static_cast<int>(places.size());
  std::set<std::string> pads;
  // The radius about its point that holds all of a padstack's copper.
  std::map<std::string, double> reach;
  struct pin_at {
    double x, y;
    std::string padstack;
  };
  std::map<std::string, std::map<std::string, pin_at>> images;
  for (const sexpr& item : section("libr")) {
    if (!item.is_list() || item.items.size() < 2) continue;
    const std::string k = lower(item.head());
    if (k.rfind("pads", 0) == 0 || k.rfind("via_im", 0) == 0) {
      pads.insert(unquoted(item.items[1].atom));
      double r = 0;
      for (const sexpr& shape : item.items) {
        if (!shape.is_list() || lower(shape.head()) != "shape") continue;
        for (const sexpr& form : shape.items) {
          if (!form.is_list() || form.items.size() < 3) continue;
          std::vector<double> v;
          for (size_t i = 2; i < form.items.size(); ++i)
            if (!form.items[i].is_list()) v.push_back(std::atof(form.items[i].atom.c_str()));
          const std::string kind = lower(form.head());
          if (kind == "circle" && !v.empty()) r = std::max(r, v[0] / 2 + (v.size() >= 3 ? std::hypot(v[1], v[2]) : 0));
          const size_t first = kind == "rect" ? 0 : 1;  // a polygon or path gives its width first
          const double half = kind == "rect" || v.empty() ? 0 : v[0] / 2;
          if (kind == "rect" || kind == "polygon" || kind == "path")
            for (size_t i = first; i + 1 < v.size(); i += 2) r = std::max(r, std::hypot(v[i], v[i + 1]) + half);
        }
      }
      reach[unquoted(item.items[1].atom)] = r;
    }
    if (k.rfind("imag", 0) != 0 && k.rfind("comp", 0) != 0) continue;
    auto& pins = images[unquoted(item.items[1].atom)];
    for (const sexpr& pin : item.items) {
      if (!pin.is_list() || lower(pin.head()) != "pin" || pin.items.size() < 2) continue;
      std::vector<std::string> words;
      for (size_t i = 2; i < pin.items.size(); ++i)
        if (!pin.items[i].is_list()) words.push_back(pin.items[i].atom);
      if (words.size() >= 3)
        pins[unquoted(words[0])] = {std::atof(words[1].c_str()), std::atof(words[2].c_str()),
                                    unquoted(pin.items[1].atom)};
    }
  }
  n.images = static_cast<int>(images.size());
  n.padstacks = static_cast<int>(pads.size());
  std::set<std::string> plane_nets;
  for (const sexpr& e : section("stru"))
    if (e.is_list() && lower(e.head()) == "plane" && e.items.size() > 1) {
      plane_nets.insert(unquoted(e.items[1].atom));
      ++n.terminals;
    }
  std::set<std::string> nets, pins_taken;
  for (const sexpr& net : section("netw")) {
    if (!net.is_list() || lower(net.head()) != "net" || net.items.size() < 2) continue;
    const std::string name = unquoted(net.items[1].atom);
    nets.insert(name);
    bool fixed = false;
    struct pad_disc {
      long long x, y, r;
    };
    std::vector<pad_disc> points;
    for (const sexpr& e : net.items) {
      if (!e.is_list()) continue;
      if (lower(e.head()) == "type" && e.items.size() > 1 && lower(e.items[1].atom) == "fix") fixed = true;
      if (lower(e.head()) != "pins") continue;
      for (size_t i = 1; i < e.items.size(); ++i) {
        const std::string ref = unquoted(e.items[i].atom);
        // A pin is in the first net that names it.
        if (!pins_taken.insert(ref).second) continue;
        // The pin's point: the pin's offset turned (and on the back
        // mirrored) about its component.
        const auto dash = ref.rfind('-');
        pad_disc point{0, 0, 0};
        auto place = places.find(ref.substr(0, dash));
        if (place != places.end()) {
          const auto& image_pins = images[place->second.image];
          auto pin = image_pins.find(ref.substr(dash + 1));
          if (pin != image_pins.end()) {
            const double a = place->second.rotation * M_PI / 180.0;
            const double px = place->second.back ? -pin->second.x : pin->second.x, py = pin->second.y;
            point = {std::llround((place->second.x + px * std::cos(a) - py * std::sin(a)) * 100),
                     std::llround((place->second.y + px * std::sin(a) + py * std::cos(a)) * 100),
                     std::llround(reach[pin->second.padstack] * 100) + 1};
          }
        }
        points.push_back(point);
      }
    }
    n.terminals += static_cast<int>(points.size());
    if (fixed || plane_nets.count(name) || points.size() < 2) continue;
    const int pins = static_cast<int>(points.size());
    std::vector<size_t> up(points.size());
    std::iota(up.begin(), up.end(), 0);
    const auto root = [&](size_t i) {
      while (up[i] != i) i = up[i] = up[up[i]];
      return i;
    };
    int groups = pins;
    for (size_t i = 0; i < points.size(); ++i)
      for (size_t j = i + 1; j < points.size(); ++j) {
        const double gap = std::hypot(static_cast<double>(points[i].x - points[j].x),
                                      static_cast<double>(points[i].y - points[j].y));
        if (gap <= static_cast<double>(points[i].r + points[j].r) && root(i) != root(j)) {
          up[root(i)] = root(j);
          --groups;
        }
      }
    n.connections_most += pins - 1;
    n.connections_least += groups - 1;
  }
  // A via of the wiring is a terminal of its net; a second via of the same
  // padstack at the same point of the same net is the first one again.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> vias;
  for (const sexpr& e : section("wiri")) {
    if (!e.is_list()) continue;
    const std::string k = lower(e.head());
    if (k == "wire" || k == "via") n.routed = true;
    if (k != "via" || e.items.size() < 4 || e.items[2].is_list()) continue;
    for (const sexpr& f : e.items)
      if (f.is_list() && lower(f.head()) == "net" && f.items.size() > 1 && nets.count(unquoted(f.items[1].atom)))
        vias.emplace(unquoted(f.items[1].atom), unquoted(e.items[1].atom), e.items[2].atom, e.items[3].atom);
  }
  n.terminals += static_cast<int>(vias.size());
  n.nets = static_cast<int>(nets.size());
  return n;
}

int reported(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}

// Every real board either loads, with the counts its text gives, or is
// refused with the file, line and token of the refusal; none crashes or hangs.
TEST_F(LoadDesign, EveryBoardOfTheCorpus) {
  namespace fs = std::filesystem;
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".dsn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int loaded = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    std::string out;
    int code;
    const fs::path copy = scratch_copy_of_design(f);
    {
      design_builder fresh{0};
      startup.design_dir = copy.parent_path().string();
      code = load_file(copy.string(), &out);
    }
    if (code == -1) {
      ++loaded;
      EXPECT_NE(out.find("Layers Processed: Signal Layers"), std::string::npos) << out;
      // Every rule item of the board is read, none passed over.
      EXPECT_EQ(out.find("Rule item "), std::string::npos) << out;
      EXPECT_EQ(out.find("Unrecognized token"), std::string::npos) << out;
      const design_counts n = count_design_text(f.string());
      EXPECT_EQ(reported(out, "Components Placed "), n.components);
      EXPECT_EQ(reported(out, "Images Processed "), n.images);
      EXPECT_EQ(reported(out, "Padstacks Processed "), n.padstacks);
      EXPECT_EQ(reported(out, "Nets Processed "), n.nets);
      EXPECT_EQ(reported(out, "Net Terminals "), n.terminals);
      const int connections = reported(out, "Signal Connections Created ");
      if (!n.routed) {
        EXPECT_LE(connections, n.connections_most);
        EXPECT_GE(connections, n.connections_least);
      }
      continue;
    }
    EXPECT_EQ(code, 5) << out;
    EXPECT_NE(out.find("Error in file " + copy.string() + ", line "), std::string::npos) << out;
    EXPECT_NE(out.find("Input design file had a syntax error."), std::string::npos) << out;
  }
  EXPECT_GT(loaded, static_cast<int>(files.size()) * 9 / 10) << "most real boards load";
}
}  // namespace
