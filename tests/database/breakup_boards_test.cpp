// The connections that breakup makes on generated boards, recorded once and
// compared on every run: a change that makes the kernels faster must leave
// every connection where it was, in the same order, with the same marks.
// Each board mixes what the breakup weighs (layer ranges, avoided and
// excluded terminals, ties on a coarse grid, coincident terminals, routed
// and fixed islands, nets of both methods, daisy orders, weak joins), and
// its result is the text of every net's connections and guides, kept as a
// checksum.  When a row fails on purpose (a change of behaviour), the new
// value is in the failure message.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "breakup_fixture.h"
#include "database/comp_order.h"
#include "runtime/controls.h"
#include "database/guide.h"
#include "database/term_create.h"
#include "database/rules.h"
#include "database/zones/zone.h"

namespace {

// One board of the table: a fresh database with a pseudo inch of 10,000.
struct generated_board : pin_board {
  padstack_typ* top_pad = b.smd_pad("top", 10);
  padstack_typ* bottom_pad = b.padstack("bottom", 10, {{4, 4}});
  padstack_typ* inner_pad = b.padstack("inner", 10, {{2, 3}});
  image_typ* top_smd = nullptr;
  image_typ* bottom_smd = nullptr;
  image_typ* inner_smd = nullptr;
  std::mt19937 random;
  int32_t saved_inch = pseudo_inch;
  design_box saved_bounds = design_bounds;

  explicit generated_board(unsigned seed) : random(seed) {
    // The stubs the breakup draws take the rules' width: a rule another
    // test left must not decide which copper touches.
    design_default_rule() = rule_typ();
    pseudo_inch = 10000;
    design_bounds = design_box{-1000000, -1000000, 1000000, 1000000};
    // The zone indexes keep the cells of the board that first used them,
    // and the order a search meets shapes in follows the cells: the board
    // is indexed over its own bounds, whatever test ran before it.  The
    // builder has freed every shape the old cells held.
    for (ZoneIndex* z = ZoneIndex::firstIndex(); z; z = z->nextIndex()) z->destroy();
  }
  ~generated_board() {
    set_ctrl_value("use_gwc", -1);
    set_ctrl_value("use_cwc", -1);
    design_default_rule() = rule_typ();
    pseudo_inch = saved_inch;
    design_bounds = saved_bounds;
  }

  term_typ* pad_on(net_typ* n, image_typ*& image, padstack_typ* pad, const char* name, int32_t x, int32_t y) {
    if (!image) {
      image = b.image(name);
      b.image_pin(image, "1", 0, 0, pad);
    }
    const std::string comp = "P" + std::to_string(++components);
    return b.connect(n, b.component(comp.c_str(), image, x, y), "1");
  }

  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  int32_t on_grid(int cells, int32_t step) { return static_cast<int32_t>(pick(cells)) * step; }

  // A terminal of a kind drawn at random: through pins most often, then pads
  // on the top, bottom and inner layers, and vias.
  term_typ* any_terminal(net_typ* n, int32_t x, int32_t y) {
    const int k = pick(20);
    if (k < 10) return pin_at(n, x, y);
    if (k < 14) return pad_on(n, top_smd, top_pad, "TOP", x, y);
    if (k < 16) return pad_on(n, bottom_smd, bottom_pad, "BOT", x, y);
    if (k < 17) return pad_on(n, inner_smd, inner_pad, "INNER", x, y);
    term_typ* v = via_at(n, x, y);
    if (pick(2)) v->setFixedFlag(true);  // loose vias that are not fixed go as dangling
    return v;
  }

  // Routed wires between random pairs of the net, a few of them fixed.
  void route_some(net_typ* n, const std::vector<term_typ*>& terms, int count) {
    for (int i = 0; i < count && terms.size() > 1; ++i) {
      term_typ* a = terms[static_cast<size_t>(pick(static_cast<int>(terms.size())))];
      term_typ* c = terms[static_cast<size_t>(pick(static_cast<int>(terms.size())))];
      if (a == c) continue;
      wire_typ* w = b.wire(n, a, c, 1 + pick(4), 10, {{a->x, a->y}, {c->x, c->y}});
      if (!w) continue;
      if (pick(3) == 0) w->setProtectedMark(true);
      if (pick(3) == 0) w->attributes |= wire_attr::kProtect;  // a via at its end is a preferred end of the tree
    }
  }

  void small_nets(int nets) {
    for (int k = 0; k < nets; ++k) {
      net_typ* n = b.net(("s" + std::to_string(k)).c_str());
      const int count = 2 + pick(k % 10 == 0 ? 40 : 17);
      std::vector<term_typ*> terms;
      const int cells = 4 + pick(30);
      for (int i = 0; i < count; ++i) {
        term_typ* t = any_terminal(n, on_grid(cells, 2500), on_grid(cells, 2500));
        if (pick(25) == 0) t->ttype |= term_type::kFix;
        if (pick(30) == 0) t->flags2 |= breakup_term::kTreeExcluded;
        terms.push_back(t);
      }
      if (pick(4) == 0) route_some(n, terms, 1 + pick(3));
      if (pick(8) == 0) n->flags2 |= net_flags::kTopology;
      if (pick(10) == 0) n->flags |= net_flags::kSelected;
    }
  }

  void large_nets() {
    struct shape {
      int terms, cells;
      int32_t step;
      int routed;
    } shapes[] = {{520, 40, 3000, 0}, {560, 200, 4000, 0}, {700, 60, 2500, 40}, {499, 50, 3000, 10}};
    int k = 0;
    for (const shape& s : shapes) {
      net_typ* n = b.net(("L" + std::to_string(k++)).c_str());
      std::vector<term_typ*> terms;
      for (int i = 0; i < s.terms; ++i) {
        term_typ* t = i % 5 ? pin_at(n, on_grid(s.cells, s.step), on_grid(s.cells, s.step))
                            : any_terminal(n, on_grid(s.cells, s.step), on_grid(s.cells, s.step));
        if (pick(50) == 0) t->ttype |= term_type::kConductor;
        terms.push_back(t);
      }
      route_some(n, terms, s.routed);
    }
  }

  void daisy_nets(int nets) {
    for (int k = 0; k < nets; ++k) {
      net_typ* n = b.net(("d" + std::to_string(k)).c_str());
      const int sources = pick(3), terminators = pick(4), loads = pick(12);
      const uint8_t roles[] = {term_pin_type::kSource, term_pin_type::kLoad, term_pin_type::kTerminator};
      const int counts[] = {sources, loads, terminators};
      std::vector<term_typ*> terms;
      for (int r = 0; r < 3; ++r)
        for (int i = 0; i < counts[r]; ++i) {
          term_typ* t = any_terminal(n, on_grid(20, 3000), on_grid(20, 3000));
          t->pin_type = roles[r];
          terms.push_back(t);
        }
      for (int i = pick(3); i > 0; --i) terms.push_back(pin_at(n, on_grid(20, 3000), on_grid(20, 3000)));
      if (pick(3) == 0) route_some(n, terms, 1 + pick(2));
      set_net_daisy(n, true, pick(3), false);
    }
  }

  void weak_nets(int nets) {
    for (int k = 0; k < nets; ++k) {
      net_typ* n = b.net(("w" + std::to_string(k)).c_str());
      std::vector<term_typ*> terms;
      for (int group = 0, groups = 1 + pick(3); group < groups; ++group) {
        const int32_t x = on_grid(10, 8000), y = on_grid(10, 8000);
        std::vector<term_typ*> members;
        for (int i = 0, size = 2 + pick(3); i < size; ++i) members.push_back(pin_at(n, x + 200 * i, y + 100 * pick(3)));
        for (size_t i = 0; i + 1 < members.size(); ++i) {
          const int type = pick(4) ? JOIN_WEAK : (pick(2) ? JOIN_STRONG : MUST_JOIN);
          b.wire(n, members[i], members[i + 1], 1, 10, {{members[i]->x, members[i]->y}, {members[i + 1]->x, members[i + 1]->y}})
              ->setJoinType(type);
        }
        terms.insert(terms.end(), members.begin(), members.end());
      }
      for (int i = 0, outside = 2 + pick(6); i < outside; ++i) terms.push_back(pin_at(n, on_grid(40, 2000), on_grid(40, 2000)));
      n->collectCliques();
    }
  }

  // Every net broken up afresh, as a rebuild does.
  static void break_up_all() {
    clear_net_marks();
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) breakup_net(n, 0, false);
  }

  // The text of every net's connections (ends as positions in the net's
  // terminal list, in the net's wire order) and guides, folded to 64 bits.
  static uint64_t fingerprint() {
    std::string text;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      std::map<const term_typ*, int> at;
      int i = 0;
      for (term_typ* t = n->first_term; t; t = t->pterm) at[t] = i++;
      auto end = [&](const term_typ* t) { return t && at.count(t) ? at[t] : -1; };
      text += std::string(n->name) + ":" + std::to_string(i) + " c" + std::to_string(n->connection_count) + " l" +
              std::to_string(n->manhattan_length) + " f" + std::to_string(n->flags & 0x1f000u) + "\n";
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        text += " w" + std::to_string(end(w->termFrom())) + "-" + std::to_string(end(w->termTo())) + " s" +
                std::to_string(w->state()) + " j" + std::to_string(w->joinType()) + " m" + std::to_string(w->marks) +
                " k" + std::to_string((w->kind & kWireRealisedByFixed) != 0) + " z" + std::to_string(w->shape != nullptr) +
                " L" + std::to_string(w->layer) + "\n";
      for (guide_typ* g = n->first_guides; g; g = g->next)
        text += " g" + std::to_string(end(g->from)) + "-" + std::to_string(end(g->to)) + "\n";
    }
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
  }
};

TEST(BreakupBoards, ConnectionsStayAsRecorded) {
  struct row {
    const char* board;
    unsigned seed;
    int made;
    uint64_t fingerprint;
  } rows[] = {
      // The generated wires run on any layer: one that ends at a pad with
      // no copper on its layer joins nothing there, and a fixed one that
      // passes over a routed via of its net joins it.
      // A via that lands at the centre of a pad it is tied to hands its
      // connections to the pad; a pin whose wiring ends at a via or point
      // with nothing beyond hands its connections to that terminal.
      {"small nets", 11, 2514, 0xde982aea87d211cdull},
      {"small nets", 12, 2610, 0xc36ad5ba50968c8eull},
      {"large nets", 21, 1958, 0xaea976a44dcac854ull},
      {"daisy nets", 31, 425, 0x9412d102be8f9428ull},
      {"weak joins", 41, 333, 0xffb71e2ab2b97d95ull},
      {"weak joins, fixed groups", 42, 339, 0xb6138034d247facull},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.board << " seed " << r.seed);
    generated_board g(r.seed);
    const std::string board = r.board;
    if (board == "small nets") g.small_nets(300);
    else if (board == "large nets") g.large_nets();
    else if (board == "daisy nets") g.daisy_nets(60);
    else {
      set_ctrl_value("use_gwc", board == "weak joins" ? -1 : 1);
      set_ctrl_value("use_cwc", board == "weak joins" ? -1 : 0);
      g.weak_nets(60);
    }
    breakup_connections_made = 0;
    generated_board::break_up_all();
    EXPECT_EQ(breakup_connections_made, r.made);
    const uint64_t got = generated_board::fingerprint();
    EXPECT_EQ(got, r.fingerprint) << "0x" << std::hex << got << "ull";
  }
}

}  // namespace
