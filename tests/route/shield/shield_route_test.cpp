// Shields of a routed net: the router gives a shielded connection parallel
// shield wires of its shield net at the rule's gap and ties them to that
// net; the gap is measured on the wires as the wires file writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/shapes/shape_chains.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/links.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/shield/shield_driver.h"
#include "route/shield/shield_finish.h"
#include "route/shield/shield_geometry.h"
#include "route/shield/shield_stubs.h"
#include "database/rule_record.h"
#include "rules/select/highlight.h"
#include "rules/shield_cells.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A one-layer board in um (10 units a um): the signal net S1-S2 runs
// straight across, ground pins lie above and below both of its ends.
std::string board(const std::string& signal_rules, const std::string& extra_nets = "") {
  return R"((pcb case.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal))
    (boundary (rect pcb 0 0 40000 20000))
    (rule (width 250) (clearance 250))
  )
  (placement
    (component PAD
      (place S1 8000 10000 front 0) (place S2 32000 10000 front 0)
      (place G1 8000 4000 front 0) (place G2 32000 4000 front 0)
      (place G3 8000 16000 front 0) (place G4 32000 16000 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect top_layer -300 -300 300 300)) (attach off))
  )
  (network
    (net GND (pins G1-1 G2-1 G3-1 G4-1))
)" + extra_nets + R"(
    (net SIG (pins S1-1 S2-1) )" + signal_rules + R"()
  )
))";
}

// Two connectors J1 and J2 whose pins 1, 2 and 3 are on NA, SIG and NB, the
// signal net shielded as asked, on a one-layer board 40 mm square (in um)
// with the structure and library entries given added.
std::string connector_board(const std::string& structure, const std::string& pins, const std::string& placements,
                            const std::string& shield, const std::string& library = "") {
  return R"((pcb coax.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal)))" + structure + R"(
    (boundary (rect pcb 0 0 40000 40000))
    (rule (width 250) (clearance 200))
  )
  (placement (component CONN )" + placements + R"())
  (library
    (image CONN )" + pins + R"()
    (padstack smd (shape (rect top_layer -300 -300 300 300)) (attach off)))" + library + R"(
  )
  (network
    (net NA (pins J1-1 J2-1))
    (net NB (pins J1-3 J2-3))
    (net SIG (pins J1-2 J2-2)
      (circuit (shield on )" + shield + R"())
      (rule (shield_gap 200) (shield_width 200)))
  )
))";
}

// One wire record of a wires file: its points, width, net and the net it
// shields (empty for an ordinary wire).
struct written_wire {
  std::vector<std::pair<long, long>> points;
  long width = 0;
  std::string layer, net, shields;
};

std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back(word), word.clear();
  };
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '#') continue;
    for (char c : line) {
      if (c == '(' || c == ')') {
        flush();
        out.push_back(std::string(1, c));
      } else if (c == ' ' || c == '\t') {
        flush();
      } else {
        word += c;
      }
    }
    flush();
  }
  return out;
}

std::vector<written_wire> read_wires(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<std::string> t = tokens_of(text.str());
  std::vector<written_wire> wires;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == "wire" && t[i + 1] == "(" && i + 2 < t.size() && t[i + 2] == "path") {
      written_wire w;
      w.layer = t[i + 3];
      size_t k = i + 4;
      w.width = std::atol(t[k++].c_str());
      while (k + 1 < t.size() && t[k] != ")") {
        w.points.emplace_back(std::atol(t[k].c_str()), std::atol(t[k + 1].c_str()));
        k += 2;
      }
      wires.push_back(w);
    } else if (!wires.empty() && t[i] == "net" && wires.back().net.empty()) {
      wires.back().net = t[i + 1];
    } else if (!wires.empty() && t[i] == "shield") {
      wires.back().shields = t[i + 1];
    }
  }
  return wires;
}

// The via records of a wires file's text, in the order written.
std::vector<std::pair<long, long>> written_vias(const std::string& text) {
  std::vector<std::pair<long, long>> vias;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string open, name;
    long x = 0, y = 0;
    if (in >> open >> name >> x >> y && open == "(via") vias.emplace_back(x, y);
  }
  return vias;
}

// Stretches of copper a net lays twice: two segments of its wires on one
// layer, on one line, overlapping over more than a point.
int laid_twice(const std::vector<written_wire>& wires) {
  struct segment {
    const written_wire* w;
    std::pair<long, long> a, b;
  };
  std::vector<segment> all;
  for (const written_wire& w : wires)
    for (size_t i = 0; i + 1 < w.points.size(); ++i) all.push_back({&w, w.points[i], w.points[i + 1]});
  int twice = 0;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const segment &p = all[i], &q = all[j];
      if (p.w->net != q.w->net || p.w->layer != q.w->layer) continue;
      const bool ph = p.a.second == p.b.second, qh = q.a.second == q.b.second;
      const bool pv = p.a.first == p.b.first, qv = q.a.first == q.b.first;
      long lo1, hi1, lo2, hi2;
      if (ph && qh && p.a.second == q.a.second) {
        lo1 = std::min(p.a.first, p.b.first), hi1 = std::max(p.a.first, p.b.first);
        lo2 = std::min(q.a.first, q.b.first), hi2 = std::max(q.a.first, q.b.first);
      } else if (pv && qv && p.a.first == q.a.first) {
        lo1 = std::min(p.a.second, p.b.second), hi1 = std::max(p.a.second, p.b.second);
        lo2 = std::min(q.a.second, q.b.second), hi2 = std::max(q.a.second, q.b.second);
      } else {
        continue;
      }
      twice += std::min(hi1, hi2) > std::max(lo1, lo2);
    }
  return twice;
}

// The edge-to-edge distance between two parallel segments that overlap
// along their direction, or -1.
long parallel_gap(std::pair<long, long> a1, std::pair<long, long> a2, long wa, std::pair<long, long> b1,
                  std::pair<long, long> b2, long wb) {
  const bool ha = a1.second == a2.second, hb = b1.second == b2.second;
  const bool va = a1.first == a2.first, vb = b1.first == b2.first;
  auto overlap = [](long p, long q, long r, long s) {
    return std::max(std::min(p, q), std::min(r, s)) < std::min(std::max(p, q), std::max(r, s));
  };
  long centre = -1;
  if (ha && hb && overlap(a1.first, a2.first, b1.first, b2.first)) centre = std::labs(a1.second - b1.second);
  if (va && vb && overlap(a1.second, a2.second, b1.second, b2.second)) centre = std::labs(a1.first - b1.first);
  return centre < 0 ? -1 : centre - wa / 2 - (wb + 1) / 2;
}

class shield_route_test : public testing::Test {
 protected:
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
    rule_mask &= ~rule_mask_bits::kShielding;
  }

  // Loads the board, runs the command line and writes the wires: their
  // records, the file's text through written, and the conflicts a check
  // finds afterwards through conflicts.
  std::vector<written_wire> run_and_write(const std::string& text, const std::string& command,
                                          std::string* written = nullptr) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(text, "kv_shield_");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    output = run_command_line(command.c_str());
    run_command_line("write wire out.w");
    std::ifstream in(dir / "out.w");
    std::stringstream file;
    file << in.rdbuf();
    if (written) *written = file.str();
    std::vector<written_wire> wires = read_wires(dir / "out.w");
    fs::current_path(here);
    fs::remove_all(dir);
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    conflicts = conflict_cross_total + conflict_clear_total;
    return wires;
  }

  // Routes the board and gives the wires written afterwards.
  std::vector<written_wire> route(const std::string& text) {
    std::vector<written_wire> wires = run_and_write(text, "route 10");
    unrouted = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && !w->shape && w->from != w->to) ++unrouted;
    return wires;
  }

  // The one-layer board with a parallel shield rule on SIG, loaded but not
  // routed, for fixtures that lay the signal's wires themselves.
  void load_parallel_board() {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(
        board("(circuit (shield on (type parallel) (use_net GND))) (rule (shield_gap 400) (shield_width 200))"),
        "kv_shield_");
    fs::remove_all(dir);
  }
  static bool signal_pins(term_typ** s1, term_typ** s2) {
    net_typ* sig = find_net("SIG");
    for (term_typ* t = sig ? sig->first_term : nullptr; t; t = t->pterm)
      if (t->node() == SMD || t->node() == PIN) *(t->x < 200000 ? s1 : s2) = t;
    return *s1 && *s2;
  }
  // Lays a routed wire of SIG along the points, zoned as the router leaves it.
  wire_typ* lay(term_typ* from, term_typ* to, std::vector<std::pair<int32_t, int32_t>> points) {
    wire_typ* w = fresh->wire(find_net("SIG"), from, to, 1, 2500, std::move(points));
    if (w) zone_shape_chain(w->shape);
    return w;
  }


  std::unique_ptr<design_builder> fresh;
  std::string output;
  int conflicts = 0;
  int unrouted = 0;
};

TEST_F(shield_route_test, ShieldWiresRunBesideTheNetAtTheRuleGapAndAreTiedToTheShieldNet) {
  struct gap_case {
    const char* name;
    std::string rules;
    long gap, width;  // database units
    bool open;        // the layer keeps its shields open: a loop each side
  } cases[] = {
      {"gap 400, shield width 200", "(circuit (shield on (type parallel) (use_net GND))) "
                                    "(rule (shield_gap 400) (shield_width 200))",
       4000, 2000, false},
      {"parallel by default, gap 600", "(circuit (shield on (use_net GND))) "
                                       "(rule (shield_gap 600) (shield_width 300))",
       6000, 3000, false},
      {"open loops", "(circuit (shield on (type parallel) (use_net GND))) "
                     "(rule (shield_gap 400) (shield_width 200))",
       4000, 2000, true},
  };
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = board(c.rules);
    if (c.open) text.replace(text.find("(clearance 250))"), 16, "(clearance 250) (shield_loop open))");
    const std::vector<written_wire> wires = route(text);
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(unrouted, 0);
    std::vector<const written_wire*> signal, shields, ground;
    for (const written_wire& w : wires) {
      if (w.net == "SIG") signal.push_back(&w);
      else if (w.shields == "SIG") shields.push_back(&w);
      else if (w.net == "GND") ground.push_back(&w);
    }
    // Open, one shield on each side; else one ring that closes round both
    // signal pins (at 8000 and 32000 um, pads 300 um across each way).
    ASSERT_EQ(shields.size(), c.open ? 2u : 1u);
    bool above = false, below = false;
    for (const written_wire* s : shields) {
      EXPECT_EQ(s->net, "GND");
      EXPECT_EQ(s->width, c.width);
      if (!c.open) {
        EXPECT_EQ(s->points.front(), s->points.back()) << "the ring is closed";
        long xlo = s->points.front().first, xhi = xlo;
        for (const auto& p : s->points) xlo = std::min(xlo, p.first), xhi = std::max(xhi, p.first);
        EXPECT_LT(xlo, 80000 - 3000 - c.gap);
        EXPECT_GT(xhi, 320000 + 3000 + c.gap);
      }
      // Each shield segment that runs along a signal segment (not round
      // its ends) against the nearest such one.
      const auto along = [](std::pair<long, long> a1, std::pair<long, long> a2, std::pair<long, long> b1,
                            std::pair<long, long> b2) {
        const auto inside = [](long p, long q, long r, long t) {
          return std::min(p, q) >= std::min(r, t) && std::max(p, q) <= std::max(r, t);
        };
        if (a1.second == a2.second && b1.second == b2.second) return inside(a1.first, a2.first, b1.first, b2.first);
        return a1.first == a2.first && b1.first == b2.first && inside(a1.second, a2.second, b1.second, b2.second);
      };
      int measured = 0;
      for (size_t i = 0; i + 1 < s->points.size(); ++i) {
        long nearest = -1;
        bool is_above = false;
        for (const written_wire* g : signal)
          for (size_t j = 0; j + 1 < g->points.size(); ++j) {
            if (!along(s->points[i], s->points[i + 1], g->points[j], g->points[j + 1])) continue;
            const long gap = parallel_gap(s->points[i], s->points[i + 1], s->width, g->points[j], g->points[j + 1],
                                          g->width);
            if (gap >= 0 && (nearest < 0 || gap < nearest))
              nearest = gap, is_above = s->points[i].second > g->points[j].second;
          }
        if (nearest < 0) continue;
        EXPECT_EQ(nearest, c.gap);
        ++measured;
        (is_above ? above : below) = true;
      }
      EXPECT_GT(measured, 0) << "a shield runs along the signal wire";
      // Tied down: some ground wire ends where the shield ends.
      bool tied = false;
      for (const written_wire* g : ground)
        for (const auto& p : {g->points.front(), g->points.back()})
          tied = tied || p == s->points.front() || p == s->points.back();
      EXPECT_TRUE(tied);
    }
    EXPECT_TRUE(above && below);
  }
}

TEST_F(shield_route_test, NoShieldIsBuiltWithoutAUsableShieldNet) {
  struct plain_case {
    const char* name;
    std::string rules, extra_nets;
    bool invalid_message;
  } cases[] = {
      {"no shield rule", "(rule (shield_gap 400))", "", false},
      {"shielding switched off", "(circuit (shield off))", "", false},
      // A signal net without pins cannot be tied down.
      {"a shield net without pins", "(circuit (shield on (use_net NOPINS))) (rule (shield_gap 400))",
       "(net NOPINS)", true},
  };
  for (const plain_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<written_wire> wires = route(board(c.rules, c.extra_nets));
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(unrouted, 0);
    for (const written_wire& w : wires) EXPECT_TRUE(w.shields.empty());
    EXPECT_EQ(output.find("No shield will be added") != std::string::npos, c.invalid_message) << output;
  }
}

// Two layers with through pins: a tandem shield lies under the signal wire
// on the other layer, as wide as the wire and an overhang on each side.
std::string two_layer_board(const std::string& signal_rules, const std::string& top_layer_rule) {
  return R"((pcb case.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal) )" + top_layer_rule + R"()
    (layer bottom_layer (type signal))
    (boundary (rect pcb 0 0 40000 20000))
    (via via600)
    (rule (width 250) (clearance 250))
  )
  (placement
    (component PAD
      (place S1 8000 10000 front 0) (place S2 32000 10000 front 0)
      (place G1 8000 4000 front 0) (place G2 32000 4000 front 0)
    )
  )
  (library
    (image PAD (pin th 1 0 0))
    (padstack th (shape (rect top_layer -300 -300 300 300)) (shape (rect bottom_layer -300 -300 300 300))
      (attach off))
    (padstack via600 (shape (circle top_layer 600)) (shape (circle bottom_layer 600)) (attach off))
  )
  (network
    (net GND (pins G1-1 G2-1))
    (net SIG (pins S1-1 S2-1) )" + signal_rules + R"()
  )
))";
}

TEST_F(shield_route_test, ATandemShieldRunsAlongTheWireOnTheNeighbouringLayer) {
  const std::string rules = "(circuit (shield on (type tandem) (use_net GND)) (use_layer top_layer))";
  struct tandem_case {
    const char* name;
    std::string top_layer_rule;
    long width;  // database units
  } cases[] = {
      {"overhang unset: the layer width", "", 2500 + 2 * 2500},
      {"overhang 100 on the wire's layer", "(rule (tandem_shield_overhang 100))", 2500 + 2 * 1000},
  };
  for (const tandem_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<written_wire> wires = route(two_layer_board(rules, c.top_layer_rule));
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(unrouted, 0);
    const written_wire* signal = nullptr;
    std::vector<const written_wire*> shields;
    for (const written_wire& w : wires) {
      if (w.net == "SIG") signal = &w;
      if (w.shields == "SIG") shields.push_back(&w);
    }
    ASSERT_TRUE(signal);
    ASSERT_EQ(signal->layer, "top_layer");
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0]->layer, "bottom_layer");
    EXPECT_EQ(shields[0]->width, c.width);
    // On the signal wire's centre line.
    for (const auto& p : shields[0]->points) EXPECT_EQ(p.second, signal->points.front().second);
  }
}

// Two signal nets of different classes run side by side on one layer;
// ground pins beyond their ends lie on the line between them.
std::string class_pair_board(const std::string& class_rule, const std::string& pair_rule) {
  return R"((pcb case.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal))
    (boundary (rect pcb 0 0 40000 20000))
    (rule (width 250) (clearance 250))
  )
  (placement
    (component PAD
      (place A1 8000 10000 front 0) (place A2 32000 10000 front 0)
      (place B1 8000 11500 front 0) (place B2 32000 11500 front 0)
      (place G1 4000 10750 front 0) (place G2 36000 10750 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect top_layer -300 -300 300 300)) (attach off))
  )
  (network
    (net GND (pins G1-1 G2-1))
    (net SA (pins A1-1 A2-1))
    (net SB (pins B1-1 B2-1))
    (class CA SA (rule (width 250) )" + class_rule + R"())
    (class CB SB (rule (width 250) )" + class_rule + R"())
    (class_class (classes CA CB) )" + pair_rule + R"()
  )
))";
}

TEST_F(shield_route_test, AClassPairShieldRunsOnlyBetweenTheNetsOfThePair) {
  const std::string shielded = "(circuit (shield on (type parallel) (use_net GND)))";
  struct pair_case {
    const char* name;
    std::string class_rule, pair_rule;
    bool shield;
  } cases[] = {
      {"neighbour within the separation", "(shield_gap 400) (shield_width 200) (shield_min_separation 2000)",
       shielded, true},
      // The nets' facing edges lie 1250 apart.
      {"neighbour beyond the separation", "(shield_gap 400) (shield_width 200) (shield_min_separation 500)",
       shielded, false},
      {"a class pair without shielding", "(shield_gap 400) (shield_width 200) (shield_min_separation 2000)",
       "(rule (clearance 250))", false},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<written_wire> wires = route(class_pair_board(c.class_rule, c.pair_rule));
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(unrouted, 0);
    std::vector<const written_wire*> signal, shields;
    for (const written_wire& w : wires) {
      if (w.net == "SA" || w.net == "SB") signal.push_back(&w);
      else if (!w.shields.empty()) shields.push_back(&w);
    }
    if (!c.shield) {
      EXPECT_TRUE(shields.empty());
      continue;
    }
    ASSERT_FALSE(shields.empty());
    long shield_length = 0;
    for (const written_wire* s : shields) {
      EXPECT_EQ(s->net, "GND");
      EXPECT_EQ(s->width, 2000);
      for (size_t i = 0; i + 1 < s->points.size(); ++i) {
        const auto p = s->points[i], q = s->points[i + 1];
        if (p.second != q.second) continue;
        // Between the two nets, never on their far sides.
        EXPECT_GT(p.second, 100000);
        EXPECT_LT(p.second, 115000);
        shield_length += std::labs(q.first - p.first);
        long nearest = -1;
        for (const written_wire* g : signal)
          for (size_t j = 0; j + 1 < g->points.size(); ++j) {
            const long gap = parallel_gap(p, q, s->width, g->points[j], g->points[j + 1], g->width);
            if (gap >= 0 && (nearest < 0 || gap < nearest)) nearest = gap;
          }
        EXPECT_EQ(nearest, 4000);
      }
    }
    // Along most of the stretch where the nets face each other.
    EXPECT_GT(shield_length, 150000);
  }
}

TEST(shield_sizes, OffsetAndSectionLength) {
  // Gap, half the shield width rounded up and half the inner width.
  EXPECT_EQ(parallel_shield_offset(5, 4, 6), 10);
  EXPECT_EQ(parallel_shield_offset(5, 3, 6), 10);
  EXPECT_EQ(parallel_shield_offset(400, 200, 250), 625);
  struct section_case {
    int32_t interval, pitch, grid, length;
  } cases[] = {
      {1600, 20, 10, 1400},  // cut back by a sixteenth at each end
      {100, 20, 10, 60},     // the track pitch is the larger cut
      {30, 20, 10, 40},      // never below two track pitches
      {0, 20, 10, 0},        // no interval: no sections
      {-1, 20, 10, 0},
  };
  for (const section_case& c : cases)
    EXPECT_EQ(shield_section_length(c.interval, c.pitch, c.grid), c.length) << c.interval;
}

}  // namespace

// Deferred shields of two nets crossing on neighbouring layers: the shield
// word builds the loops of both and ties them down with a via at each of
// the four points where loops of the shield net cross; routing afterwards
// joins the tied loops to the ground pins.  A second shield word finds the
// loops tied and adds nothing.
TEST_F(shield_route_test, DeferredLoopsCrossingOnNeighbouringLayersAreTiedDownWithVias) {
  const std::string text = R"((pcb cross.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal))
    (layer bottom_layer (type signal))
    (boundary (rect pcb 0 0 40000 40000))
    (via via600)
    (rule (width 250) (clearance 250) (defer_shield on))
  )
  (placement
    (component PAD
      (place S1 8000 20000 front 0) (place S2 32000 20000 front 0)
      (place T1 20000 8000 front 0) (place T2 20000 32000 front 0)
      (place G1 4000 4000 front 0) (place G2 36000 36000 front 0)
    )
  )
  (library
    (image PAD (pin th 1 0 0))
    (padstack th (shape (rect top_layer -300 -300 300 300)) (shape (rect bottom_layer -300 -300 300 300)) (attach off))
    (padstack via600 (shape (circle top_layer 600)) (shape (circle bottom_layer 600)) (attach off))
  )
  (network
    (net GND (pins G1-1 G2-1))
    (net SIG (pins S1-1 S2-1) (circuit (shield on (type parallel) (use_net GND)))
      (rule (shield_gap 600) (shield_width 300)))
    (net SIG2 (pins T1-1 T2-1) (circuit (shield on (type parallel) (use_net GND)))
      (rule (shield_gap 600) (shield_width 300)))
  )
  (wiring
    (wire (path top_layer 250 8000 20000 32000 20000) (net SIG))
    (wire (path bottom_layer 250 20000 8000 20000 32000) (net SIG2))
  )
))";
  fresh = std::make_unique<design_builder>(0);
  const fs::path dir = load_design_text(text, "kv_shield_");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::string log = run_command_line("shield");
  run_command_line("write wire shielded.w");
  log += run_command_line("shield");
  run_command_line("write wire again.w");
  auto file = [&](const char* name) {
    std::ifstream in(dir / name);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  const std::string shielded = file("shielded.w"), again = file("again.w");
  const std::vector<written_wire> wires = read_wires(dir / "shielded.w");
  {
    output_capture quiet;
    check_all_conflicts(-1);
  }
  EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << log;
  // The vias, in database units: where the loops 875 um (600 + 150 + 125)
  // either side of both signal wires cross.
  std::vector<std::pair<long, long>> vias = written_vias(shielded);
  std::sort(vias.begin(), vias.end());
  const std::vector<std::pair<long, long>> crossings{
      {191250, 191250}, {191250, 208750}, {208750, 191250}, {208750, 208750}};
  EXPECT_EQ(vias, crossings) << shielded;
  // Every loop piece runs at the rule's gap and ends at a via on one side
  // at least: no loop is left floating.
  int loops = 0;
  for (const written_wire& w : wires) {
    if (w.shields.empty()) continue;
    ++loops;
    EXPECT_EQ(w.net, "GND");
    bool tied = false;
    for (const auto& p : {w.points.front(), w.points.back()})
      tied |= std::find(crossings.begin(), crossings.end(), p) != crossings.end();
    EXPECT_TRUE(tied) << w.points.front().first << " " << w.points.front().second;
    const long across = w.points.front().second == w.points.back().second ? w.points.front().second
                                                                          : w.points.front().first;
    EXPECT_EQ(std::labs(across - 200000), 8750);
  }
  EXPECT_EQ(loops, 12) << "each of the four loops cut by its two vias";
  EXPECT_EQ(again, shielded) << log;
  // Routing joins the tied loops to the ground pins.
  log += run_command_line("route 5");
  fs::current_path(here);
  fs::remove_all(dir);
  {
    output_capture quiet;
    check_all_conflicts(-1);
  }
  EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << log;
  int open = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape && w->from != w->to) ++open;
  EXPECT_EQ(open, 0) << log;
}

// A deferred shield over the plane of its power net on the layer below: the
// shield word ties both loops down with vias onto the plane, one at the
// middle of each loop, or one every power_via_spacing from 2 shield widths
// inside its ends.  A via on the plane copper joins it there, with no wire
// across the plane; one whose spot would crowd the signal moves outward,
// staying on the loop's copper.
TEST_F(shield_route_test, DeferredPowerLoopsAreTiedDownToThePlaneBelow) {
  const std::string text = R"((pcb plane.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal))
    (layer gnd_layer (type mixed))
    (boundary (rect pcb 0 0 40000 20000))
    (plane GND (rect gnd_layer 1000 1000 39000 19000))
    (via via600)
    (rule (width 250) (clearance 250) (defer_shield on))
  )
  (placement (component PAD (place S1 8000 10000 front 0) (place S2 32000 10000 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect top_layer -300 -300 300 300)) (attach off))
    (padstack via600 (shape (circle top_layer 600)) (shape (circle gnd_layer 600)) (attach off))
  )
  (network
    (net GND)
    (net SIG (pins S1-1 S2-1) (circuit (shield on (type parallel) (use_net GND)))
      (rule (shield_gap 400) (shield_width 200)))
  )
  (wiring (wire (path top_layer 250 8000 10000 32000 10000) (net SIG)))
))";
  struct spacing_case {
    const char* word;
    std::vector<long> xs;  // of the vias along each loop
  } cases[] = {
      {"shield", {200000}},
      // The loops run 94000..306000; 2 widths in: 98000..302000.
      {"shield (power_via_spacing 6000)", {98000, 158000, 218000, 278000}},
  };
  for (const spacing_case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string written;
    const std::vector<written_wire> wires = run_and_write(text, c.word, &written);
    EXPECT_EQ(conflicts, 0) << output;
    std::vector<std::pair<long, long>> vias = written_vias(written);
    // Without a via grid the via moves off the loop's centre line (93750
    // and 106250) by the farthest it may and still stand on the loop's
    // copper: half the shield width, to the loop's outer edge.
    std::vector<std::pair<long, long>> wanted;
    for (const long y : {92750L, 107250L})
      for (const long x : c.xs) wanted.emplace_back(x, y);
    std::sort(vias.begin(), vias.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(vias, wanted) << written;
    // Every loop piece runs at the gap (400 + 100 + 125 um) and has an end
    // on a tie to a via; nothing is laid on the plane's layer.
    auto tied = [&](std::pair<long, long> p) {
      return std::any_of(wires.begin(), wires.end(), [&](const written_wire& t) {
        return t.shields.empty() && t.net == "GND" && t.points.front() == p &&
               std::find(vias.begin(), vias.end(), t.points.back()) != vias.end();
      });
    };
    int loops = 0;
    for (const written_wire& w : wires) {
      EXPECT_NE(w.layer, "gnd_layer");
      if (w.shields.empty()) continue;
      ++loops;
      EXPECT_EQ(std::labs(w.points.front().second - 100000), 6250);
      EXPECT_TRUE(tied(w.points.front()) || tied(w.points.back())) << w.points.front().first;
    }
    EXPECT_EQ(loops, 2 * static_cast<int>(c.xs.size() + 1));
  }
}

// Which layers a power tie-down may join across a four-layer stack: a via
// may pass a layer only where vias stack, and never take more vias than the
// design's via-stack limit.
TEST_F(shield_route_test, ATieDownViaStackPassesOnlyLayersWhereViasStack) {
  struct stack_case {
    const char* rule;
    bool one_two, one_three, one_four;
  } cases[] = {
      {"", true, false, false},
      {"(stack_via on)", true, true, true},
      {"(stack_via on) (stack_via_depth 2)", true, true, false},
  };
  for (const stack_case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string text = board("");
    text.replace(text.find("    (layer top_layer (type signal))"), 35,
                 "    (layer top_layer (type signal)) (layer in1 (type signal)) (layer in2 (type signal))"
                 " (layer bottom_layer (type signal))");
    text.replace(text.find("(clearance 250))"), 16, std::string("(clearance 250) ") + c.rule + ")");
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(text, "kv_shield_");
    fs::remove_all(dir);
    EXPECT_EQ(layer_path_allowed(1, 2), c.one_two);
    EXPECT_EQ(layer_path_allowed(3, 1), c.one_three);
    EXPECT_EQ(layer_path_allowed(1, 4), c.one_four);
  }
}

// A deferred shield whose upper loop ends short of a ground wire running
// above it: the shield word pulls that loop end onto the ground wire (the
// way straight on leads into the signal pad's keep-clear box), and nothing
// conflicts.  The lower loop has no ground wiring near and stays as built.
TEST_F(shield_route_test, ADanglingDeferredLoopEndIsPulledOntoNearbyWiringOfItsNet) {
  std::string text = board("(circuit (shield on (type parallel) (use_net GND))) "
                           "(rule (shield_gap 400) (shield_width 200))");
  text.replace(text.find("(clearance 250))"), 16, "(clearance 250) (defer_shield on))");
  text.insert(text.rfind(')'), R"(  (wiring
    (wire (path top_layer 250 8000 10000 32000 10000) (net SIG))
    (wire (path top_layer 250 8000 16000 12000 16000 12000 11200 9000 11200) (net GND))
  )
)");
  const std::vector<written_wire> wires = run_and_write(text, "shield");
  EXPECT_EQ(conflicts, 0) << output;
  int joined = 0, loops = 0;
  for (const written_wire& s : wires) {
    if (s.shields != "SIG") continue;
    ++loops;
    EXPECT_EQ(s.net, "GND");
    // An end counts once, whether the ground wire was split there or not.
    for (const auto& p : {s.points.front(), s.points.back()})
      joined += std::any_of(wires.begin(), wires.end(), [&](const written_wire& g) {
        return g.net == "GND" && g.shields.empty() && std::find(g.points.begin(), g.points.end(), p) != g.points.end();
      });
  }
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(joined, 1) << "the upper loop ends on the ground wire";
  EXPECT_EQ(laid_twice(wires), 0) << "the pulled end lands on the ground wire, not along it";
}

// The tie-down highlight marks the loops still waiting for a tie-down: the
// loops of a shield pass, tied to nothing yet, and none of the loops whose
// stubs the router has routed.
TEST_F(shield_route_test, TheTieDownHighlightMarksTheLoopsNotYetTied) {
  const std::string rules = "(circuit (shield on (type parallel) (use_net GND))) "
                            "(rule (shield_gap 400) (shield_width 200))";
  struct highlight_case {
    const char* name;
    bool deferred;
    const char* commands;
    int loops;   // a loop each side when deferred, else one ring
    int marked;  // loops highlighted
  } cases[] = {
      {"a shield pass ties no loop", true, "shield", 2, 2},
      {"routed stubs tie every loop", false, "route 10", 1, 0},
  };
  for (const highlight_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = board(rules);
    if (c.deferred) {
      text.replace(text.find("(clearance 250))"), 16, "(clearance 250) (defer_shield on))");
      text.insert(text.rfind(')'), "  (wiring (wire (path top_layer 250 8000 10000 32000 10000) (net SIG)))\n");
    }
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(text, "kv_shield_");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    const std::string log = run_command_line(c.commands);
    run_command_line("highlight shield_tie_down_interval_overrun");
    fs::current_path(here);
    fs::remove_all(dir);
    int loops = 0, marked = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || w->shieldKind() != ShieldLoop || !w->shape) continue;
        ++loops;
        bool all = true;
        for (const shape_typ* s = w->shape; s; s = s->next) all &= shape_highlighted(s);
        marked += all;
      }
    EXPECT_EQ(loops, c.loops) << log;
    EXPECT_EQ(marked, c.marked) << log;
  }
}

// Coax over two shield nets: the signal pin of each connector sits between a
// pin of each shield net, and each loop takes the net of the pin on its side
// of the wire, so that it meets a pin of its own net; the connectors' pins
// run across the wire (a column for a wire along x, a row for one along y).
TEST_F(shield_route_test, CoaxOverTwoNetsTakesTheNetOfThePinOnEachSide) {
  struct coax_case {
    const char* name;
    const char* pins;        // the image's three pins: NA's, SIG's, NB's
    const char* placements;  // J1 and J2
    bool wire_along_y;
  } cases[] = {
      {"pins in a column, wire along x", "(pin smd 1 0 -1500) (pin smd 2 0 0) (pin smd 3 0 1500)",
       "(place J1 8000 10000 front 0) (place J2 32000 10000 front 0)", false},
      {"pins in a row, wire along y", "(pin smd 1 -1500 0) (pin smd 2 0 0) (pin smd 3 1500 0)",
       "(place J1 20000 4000 front 0) (place J2 20000 36000 front 0)", true},
  };
  for (const coax_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = connector_board("", c.pins, c.placements, "(type coax) (use_net NA NB)");
    const std::vector<written_wire> wires = route(text);
    EXPECT_EQ(conflicts, 0) << output;
    const written_wire* sig = nullptr;
    for (const written_wire& w : wires)
      if (w.net == "SIG" && w.shields.empty()) sig = &w;
    ASSERT_NE(sig, nullptr) << output;
    // Where a wire crosses the line 1.5 mm in from J1 (file units): its
    // coordinate across the wire's way.
    const long at = c.wire_along_y ? 55000 : 95000;
    auto across = [&](const written_wire& w) {
      for (size_t i = 0; i + 1 < w.points.size(); ++i) {
        const auto p = w.points[i], q = w.points[i + 1];
        if (c.wire_along_y && p.first == q.first && std::min(p.second, q.second) <= at &&
            at <= std::max(p.second, q.second))
          return p.first;
        if (!c.wire_along_y && p.second == q.second && std::min(p.first, q.first) <= at &&
            at <= std::max(p.first, q.first))
          return p.second;
      }
      return -1L;
    };
    const long signal = across(*sig);
    ASSERT_GE(signal, 0) << output;
    int loops = 0;
    for (const written_wire& w : wires) {
      if (w.shields != "SIG" || across(w) < 0) continue;
      ++loops;
      EXPECT_EQ(w.net, across(w) < signal ? "NA" : "NB") << "loop at " << across(w) << ", signal at " << signal;
    }
    EXPECT_EQ(loops, 2) << output;
  }
}

// Shields over power nets are tied by stubs the router completes.  Coax over
// two power nets ties each loop at both ends to the connector pin of its net
// beside the signal pin; a single power net leaves the stubs to reach power
// alone, and no connector pin is wired.
TEST_F(shield_route_test, CoaxOverTwoPowerNetsTiesTheLoopsBesideTheSignalPins) {
  struct power_case {
    const char* name;
    const char* shield;
    bool pins_wired;
  } cases[] = {
      {"coax over two power nets", "(type coax) (use_net NA NB)", true},
      {"parallel over one power net", "(type parallel) (use_net NA)", false},
  };
  for (const power_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = connector_board(R"(
    (layer pwr (type power))
    (plane NA (rect pwr 0 0 40000 19000))
    (plane NB (rect pwr 0 21000 40000 40000))
    (via via600))",
                                             "(pin smd 1 0 -1500) (pin smd 2 0 0) (pin smd 3 0 1500)",
                                             "(place J1 8000 20000 front 0) (place J2 32000 20000 front 0)", c.shield,
                                             "(padstack via600 (shape (circle top_layer 600)) (shape (circle pwr 600)))");
    const std::vector<written_wire> wires = route(text);
    int loops = 0;
    for (const written_wire& w : wires) loops += w.shields == "SIG";
    EXPECT_GE(loops, 2) << output;
    // Every wire's copper starts and ends on its terminals.
    auto on_term = [](const term_typ* t, int32_t x, int32_t y) {
      int32_t xlo, ylo, xhi, yhi;
      t->bbox(&xlo, &ylo, &xhi, &yhi);
      return (x == t->x && y == t->y) || (xlo <= x && x <= xhi && ylo <= y && y <= yhi);
    };
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || !w->shape) continue;
        const shape_typ* last = w->shape;
        while (last->next) last = last->next;
        EXPECT_TRUE(on_term(w->from, w->shape->xpt, w->shape->ypt) && on_term(w->to, last->xsize, last->ysize))
            << n->name << " wire from " << w->from->x << "," << w->from->y << " to " << w->to->x << "," << w->to->y
            << " runs " << w->shape->xpt << "," << w->shape->ypt << " to " << last->xsize << "," << last->ysize;
      }
    // The shield nets' pins of J1 and J2 (database units).
    const std::pair<int32_t, int32_t> pins[] = {{80000, 185000}, {320000, 185000}, {80000, 215000}, {320000, 215000}};
    for (const auto& [x, y] : pins) {
      auto is_pin = [&](const term_typ* t) { return t && t->isMetalPinOrSmd() && t->x == x && t->y == y; };
      bool wired = false;
      for (net_typ* n = net_typ::firstNet(); n; n = n->next)
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          wired |= w->state() != WIRE_DELETED && w->shape && (is_pin(w->from) || is_pin(w->to));
      EXPECT_EQ(wired, c.pins_wired) << x << "," << y << "\n" << output;
    }
  }
}

// Coax over two power nets, the stub from the loop of a net on the wire
// shielded before to the next loop of that net joins the pair of their ends
// that lie nearest; on equal distances the earlier pairing of from-from,
// from-to, to-from, to-to wins.
TEST_F(shield_route_test, ALoopIsTiedToThePreviousLoopOfItsNetAtTheirNearestEnds) {
  struct ends_case {
    const char* name;
    std::pair<int32_t, int32_t> loop_from, loop_to, previous_from, previous_to;
    bool previous_end_is_from, loop_end_is_from;
  } cases[] = {
      {"from to from", {0, 0}, {1000, 0}, {0, 100}, {-1000, 100}, true, true},
      {"previous to to loop from", {0, 0}, {1000, 0}, {-1000, 100}, {0, 100}, false, true},
      {"previous from to loop to", {0, 0}, {1000, 0}, {1000, 100}, {2000, 100}, true, false},
      {"to to to", {0, 0}, {1000, 0}, {2000, 100}, {1000, 100}, false, false},
      {"equal distances take from to from", {0, 0}, {1000, 0}, {0, 100}, {1000, 100}, true, true},
  };
  for (const ends_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh.reset();
    fresh = std::make_unique<design_builder>(2);
    net_typ* n = fresh->net("NA");
    auto at = [&](std::pair<int32_t, int32_t> p) { return design_builder::point(n, XYZ, p.first, p.second); };
    wire_typ* loop = fresh->connection(n, at(c.loop_from), at(c.loop_to));
    wire_typ* previous = fresh->connection(n, at(c.previous_from), at(c.previous_to));
    term_typ* previous_end = nullptr;
    term_typ* loop_end = nullptr;
    ASSERT_TRUE(coax_loop_stub_ends(loop, previous, &previous_end, &loop_end));
    EXPECT_EQ(previous_end, c.previous_end_is_from ? previous->from : previous->to);
    EXPECT_EQ(loop_end, c.loop_end_is_from ? loop->from : loop->to);
  }
}

// A routed chain whose wires the router laid against each other: the
// shielding takes the chain's ends from its first and last wires, so the
// chain is turned head to tail before its shields are built.
TEST_F(shield_route_test, AChainLaidAgainstItselfIsTurnedHeadToTailAndShielded) {
  struct chain_case {
    const char* name;
    bool first_reversed, second_reversed;
  } cases[] = {
      {"second wire laid from the far pin", false, true},
      {"first wire laid from the junction", true, false},
      {"both laid towards the junction's far side", true, true},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.name);
    load_parallel_board();
    net_typ* sig = find_net("SIG");
    term_typ* s1 = nullptr;
    term_typ* s2 = nullptr;
    ASSERT_TRUE(signal_pins(&s1, &s2));
    term_typ* junction = design_builder::point(sig, XYZ, 200000, 100000);
    junction->zlo = junction->zhi = 1;
    const std::pair<int32_t, int32_t> a{80000, 100000}, m{200000, 100000}, b{320000, 100000};
    wire_typ* first = c.first_reversed ? lay(junction, s1, {m, a}) : lay(s1, junction, {a, m});
    wire_typ* second = c.second_reversed ? lay(s2, junction, {b, m}) : lay(junction, s2, {m, b});
    ASSERT_TRUE(first && second);
    first->run_link = second;
    const shielded_route route = begin_shielded_route(first);
    ASSERT_EQ(route.code, 1);
    second->setShieldKind(InnerWire);
    end_shielded_route(route, first);
    // The chain runs from one pin through the junction to the other, each
    // wire's shapes starting at its from-end.
    EXPECT_EQ(first->from, s1);
    EXPECT_EQ(first->to, junction);
    EXPECT_EQ(second->from, junction);
    EXPECT_EQ(second->to, s2);
    for (const wire_typ* w : {first, second}) {
      ASSERT_TRUE(w->shape && w->from);
      EXPECT_EQ(w->shape->xpt, w->from->x);
      int loops = 0;
      for (const link_typ* l = w->shield_list; l; l = l->next) ++loops;
      EXPECT_EQ(loops, 2) << "a loop on each side";
    }
  }
}

// Late in the passes a chain that ends on a junction has the wires already
// shielded there built again; their stubs, still to be routed, are kept and
// taken by the new loops instead of being made afresh.
TEST_F(shield_route_test, ALateJunctionReshieldKeepsTheStubsOfTheLoopsItRebuilds) {
  struct attack_case {
    const char* name;
    int attack_level;
    bool kept;
  } cases[] = {
      {"early passes make new stubs", 0, false},
      {"late passes keep the stubs", 90, true},
  };
  for (const attack_case& c : cases) {
    SCOPED_TRACE(c.name);
    load_parallel_board();
    net_typ* sig = find_net("SIG");
    net_typ* gnd = find_net("GND");
    term_typ* s1 = nullptr;
    term_typ* s2 = nullptr;
    ASSERT_TRUE(signal_pins(&s1, &s2));
    term_typ* junction = design_builder::point(sig, XYZ, 200000, 100000);
    term_typ* branch_end = design_builder::point(sig, XYZ, 200000, 160000);
    junction->zlo = junction->zhi = branch_end->zlo = branch_end->zhi = 1;
    wire_typ* left = lay(s1, junction, {{80000, 100000}, {200000, 100000}});
    wire_typ* right = lay(junction, s2, {{200000, 100000}, {320000, 100000}});
    ASSERT_TRUE(left && right);
    left->run_link = right;
    shielded_route route = begin_shielded_route(left);
    right->setShieldKind(InnerWire);
    end_shielded_route(route, left);
    // The stubs waiting for the router at the ends of the two wires' loops.
    auto waiting_stubs = [&] {
      std::vector<wire_typ*> stubs;
      for (wire_typ* w = gnd->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED && w->shieldKind() == StubWire && !w->shape) stubs.push_back(w);
      return stubs;
    };
    const std::vector<wire_typ*> before = waiting_stubs();
    ASSERT_FALSE(before.empty());
    std::vector<std::pair<int32_t, int32_t>> starts;
    for (const wire_typ* w : before) starts.emplace_back(w->from->x, w->from->y);

    route_attempt.attack_level = c.attack_level;
    wire_typ* branch = lay(junction, branch_end, {{200000, 100000}, {200000, 160000}});
    ASSERT_TRUE(branch);
    route = begin_shielded_route(branch);
    end_shielded_route(route, branch);
    route_attempt.attack_level = 0;

    const std::vector<wire_typ*> after = waiting_stubs();
    // Every loop of the two rebuilt wires has one stub at its start, and
    // no stub is left starting off the copper of its net.
    int loops = 0;
    for (const wire_typ* inner : {left, right})
      for (const link_typ* l = inner->shield_list; l; l = l->next) {
        const auto* loop = static_cast<const wire_typ*>(l->item);
        if (loop->state() == WIRE_DELETED || loop->shieldKind() != ShieldLoop) continue;
        ++loops;
        int at_start = 0;
        for (const wire_typ* s : after) at_start += s->from == loop->from || s->to == loop->from;
        EXPECT_EQ(at_start, 1) << "loop from " << loop->from->x << " " << loop->from->y;
      }
    EXPECT_GT(loops, 0);
    for (const wire_typ* s : after) {
      int links = 0;
      for (const link_typ* l = s->from->rebuildLinks(); l; l = l->next)
        links += static_cast<const wire_typ*>(l->item)->state() != WIRE_DELETED;
      EXPECT_GE(links, 2) << "stub from " << s->from->x << " " << s->from->y;
    }
    if (c.kept) {
      // The stubs of the left wire's loops, away from the junction, are the
      // ones made before, still starting where they did.
      for (size_t i = 0; i < before.size(); ++i) {
        if (starts[i].first > 200000) continue;
        const bool still_there = std::find(after.begin(), after.end(), before[i]) != after.end();
        EXPECT_TRUE(still_there) << "stub from " << starts[i].first << " " << starts[i].second;
        if (!still_there) continue;
        EXPECT_EQ(before[i]->from->x, starts[i].first);
        EXPECT_EQ(before[i]->from->y, starts[i].second);
      }
    }
  }
}

// A ground shield chain that starts on the signal pin is shortened at its
// start: against fixed objects (the pin is one), or, given the signal net,
// against that net's terminals; the signal's own wire along the chain counts
// in neither.  A first segment lying wholly in the pin's reach goes.
TEST_F(shield_route_test, AChainStartIsClippedClearOfWhatItMeets) {
  struct clip_case {
    const char* name;
    int32_t y;                                  // the chain's line
    std::vector<std::pair<int32_t, int32_t>> xs;  // its segments along the line
    bool by_net;                                // SIG's terminals, else fixed objects
    size_t segments_left;
  } cases[] = {
      {"fixed objects", 100000, {{320000, 200000}}, false, 1},
      {"first segment inside the pin's reach", 100000, {{320000, 318000}, {318000, 200000}}, false, 1},
      {"the signal net's terminals", 100000, {{320000, 200000}}, true, 1},
  };
  for (const clip_case& c : cases) {
    SCOPED_TRACE(c.name);
    load_parallel_board();
    term_typ* pins[2] = {nullptr, nullptr};
    ASSERT_TRUE(signal_pins(&pins[0], &pins[1]));
    wire_typ* inner = lay(pins[0], pins[1], {{80000, 100000}, {320000, 100000}});
    ASSERT_TRUE(inner);
    inner->setShieldKind(InnerWire);
    wire_typ* loop = make_shield_loop_wire(inner, find_net("GND"), 2000);
    ASSERT_TRUE(loop);
    shape_typ* chain = nullptr;
    shape_typ** tail = &chain;
    for (const auto& [x1, x2] : c.xs) {
      *tail = create_path_shape(loop, OBJ_WIRE, x1, c.y, x2, c.y, 2000, DIR_W, 1);
      tail = &(*tail)->next;
    }
    chain = clip_chain_start(chain, c.by_net ? find_net("SIG") : nullptr, !c.by_net);
    ASSERT_TRUE(chain);
    size_t left = 0;
    for (const shape_typ* s = chain; s; s = s->next) ++left;
    EXPECT_EQ(left, c.segments_left);
    // The start stays on the line, short of the pad's edge (the pad reaches
    // 300 um round the pin at x 320000) by at most one and a half millimetres.
    EXPECT_EQ(chain->ypt, c.y);
    EXPECT_LT(chain->xpt, 317000);
    EXPECT_GT(chain->xpt, 302000);
    EXPECT_EQ(chain->xsize, 200000);
    // Nothing it was clipped against is met at the new start.
    shape_typ* probe = create_path_shape(loop, OBJ_WIRE, chain->xpt, c.y, chain->xpt, c.y, 2000, DIR_W, 1);
    std::vector<shape_typ*> found;
    collect_conflicting_shapes(probe, &found);
    for (const shape_typ* f : found)
      EXPECT_FALSE(f->objKind() == OBJ_TERM && f->term() && f->term()->isMetalPinOrSmd()) << "still on a pad";
    delete_shape(probe);
    delete_shape_chain(chain, false);
    detach_first_shield(inner);
  }
}

// A shield wire read from a file names only the net it shields: of that
// net's wires it belongs to the one it runs beside at about the gap, or the
// one it lies over on the neighbouring layer; two that fit it equally well
// leave it to none.  Mil, 10 units a mil; the signal wires run along x,
// 10 mil wide, the ground wire (not yet a shield) likewise.
TEST_F(shield_route_test, AShieldWireReadFromAFileFindsTheWireItRunsBeside) {
  struct find_case {
    const char* name;
    const char* signal;  // wiring of SIG: "layer y" pairs
    const char* ground;  // layer and y of the ground wire
    int32_t gap;         // database units
    int expected;        // which signal wire (in the order given), -1 none
  } cases[] = {
      // 6 mil from the first, 4 from the second: the second is at the gap.
      {"the wire at the gap wins", "TOP 100 TOP 130", "TOP 116", 40, 1},
      {"the nearer the gap wins the other way", "TOP 100 TOP 130", "TOP 116", 60, 0},
      {"two wires as near and as long tie", "TOP 100 TOP 132", "TOP 116", 60, -1},
      {"a wire under the shield on the other layer", "TOP 100", "BOTTOM 100", 40, 0},
      {"a wire beside wins over one under", "TOP 100 BOTTOM 116", "TOP 116", 60, 0},
  };
  for (const find_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream signal(c.signal), ground(c.ground);
    std::string wiring, layer;
    int y = 0;
    while (signal >> layer >> y)
      wiring += "    (wire (path " + layer + " 10 100 " + std::to_string(y) + " 900 " + std::to_string(y) +
                ") (net SIG))\n";
    ground >> layer >> y;
    wiring += "    (wire (path " + layer + " 10 300 " + std::to_string(y) + " 700 " + std::to_string(y) +
              ") (net GND))\n";
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    const fs::path dir = load_design_text(R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1000 300))
    (rule (width 10) (clearance 8))
  )
  (placement (component TAP (place J1 50 250 front 0) (place J2 950 250 front 0)))
  (library (image TAP (pin pad 1 0 0)) (padstack pad (shape (rect TOP -10 -10 10 10)) (attach off)))
  (network (net SIG (pins J1-1)) (net GND (pins J2-1)))
  (wiring
)" + wiring + R"(  )
))",
                                          "kv_shield_");
    fs::remove_all(dir);
    net_typ* sig = find_net("SIG");
    net_typ* gnd = find_net("GND");
    ASSERT_TRUE(sig && gnd);
    // The signal wires in the order given: by layer name, then y.
    std::vector<wire_typ*> signals;
    std::istringstream order(c.signal);
    while (order >> layer >> y) {
      wire_typ* found = nullptr;
      for (wire_typ* w = sig->first_wire; w; w = w->next_in_net)
        if (w->shape && w->shape->ypt == y * 10 && (w->shape->zlo == 1) == (layer == "TOP")) found = w;
      ASSERT_TRUE(found) << layer << " " << y;
      signals.push_back(found);
    }
    wire_typ* shield = nullptr;
    for (wire_typ* w = gnd->first_wire; w; w = w->next_in_net)
      if (w->shape) shield = w;
    ASSERT_TRUE(shield);
    EXPECT_EQ(find_inner_wire_of_shield(shield, c.gap, sig), c.expected < 0 ? nullptr : signals[c.expected]);
  }
}
