// Selection by filter: every form of "select" by layer, via, class, group,
// group set, bundle, pairs, length errors, shield nets, ports and unroute filters picks
// exactly the objects a plain scan of the design picks, and "undo" gives
// the selection back.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "database/rule_holders.h"
#include "gui/shell/listvar.h"
#include "database/routing/pair_rules.h"
#include "database/rule_record.h"
#include "runtime/memory_groups.h"
#include "rules/select/select_filters.h"
#include "selection/selection.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

constexpr uint16_t kLengthError = 1u << 10;

// Six nets, N0 to N5, with routed wires, connections without shapes, polygon or port terminals, a
// class, two fromto groups, a group set, a bundle and a pair. The commands run on this design,
// selection() records what they marked, and scan_wires() works out the same answer from the plain
// data. The two dp groups and their member arrays belong to the fixture, so they must be
// unregistered before it goes.
struct SelectFilters : ::testing::Test {
  design_builder db{4};
  std::vector<net_typ*> nets;
  std::vector<guide_typ*> guides;
  net_typ* bus_members[2] = {nullptr, nullptr};
  net_typ* pair_members[2] = {nullptr, nullptr};
  dp_group_typ bus{nullptr, "BUS", 1, 2, bus_members};
  dp_group_typ pair{nullptr, nullptr, 0, 2, pair_members};
  fromto_group_typ* g1 = nullptr;
  fromto_group_typ* g2 = nullptr;

  void SetUp() override {
    // Commands stay registered across tests, so they are registered only when "select" is not yet
    // known.
    if (!find_command("select")) register_all_commands();
    init_undo_record_types();
    clear_undo_history();
    last_selected_net = nullptr;
    // The digit in the name is used later: expected sets read name[1] to tell which net a wire
    // belongs to, which works while there are at most ten nets.
    for (int i = 0; i < 6; ++i) nets.push_back(db.net(("N" + std::to_string(i)).c_str()));
    // Routed wires on every layer, unroutes of several angles and lengths.
    for (int i = 0; i < 6; ++i) {
      net_typ* n = nets[static_cast<size_t>(i)];
      const int32_t x = i * 1000;
      for (int k = 0; k < 3; ++k) {
        term_typ* p = design_builder::point(n, XYZ, x + k * 100, 0);
        term_typ* q = design_builder::point(n, XYZ, x + k * 100, 500);
        // The layer moves on with both net and wire, so no layer belongs to a single net: N0 gets
        // layers 1, 2 and 3, N3 gets 4, 1 and 2.
        wire_typ* w = db.wire(n, p, q, (i + k) % 4 + 1, 10, {{x + k * 100, 0}, {x + k * 100, 500}});
        // For each net exactly one of the three values of k makes the sum divisible by 3, for
        // example k = 2 for N1. Every net therefore has one erring wire.
        if ((i + k) % 3 == 0) w->attributes |= kLengthError;
        // The guide has to be set before add_path, which reaches the path list through it.
        w->guide = add_guide(n, p, q);
        add_path(w);
      }
      term_typ* a = design_builder::point(n, XYZ, x, 1000);
      // The second point varies the angle and the length. N0 gives a connection of zero length, N1
      // one of 300 by 200 or about 361 long, N2 one of 600 by 400 or about 721, and N3 a
      // horizontal one of 900. The connection to the third point is about 2000 long in each net.
      term_typ* b = design_builder::point(n, XYZ, x + 300 * i, 1000 + 200 * (i % 3));
      term_typ* c = design_builder::point(n, XYZ, x + 5, 3000);
      db.connection(n, a, b);
      db.connection(n, a, c);
      // A polygon wire and an IO port.
      term_typ* poly = design_builder::point(n, METAL, x, 4000);
      // Odd nets get a port and even nets a wire terminal, so "select all io_ports" should find
      // one terminal each in N1, N3 and N5.
      poly->flags2 |= (i % 2) ? term_flags2::kPort : term_flags2::kWireTerm;
    }
    net_class_typ* clk = get_class("CLK", 1);
    push_link(&clk->nets, nets[0]);
    push_link(&clk->nets, nets[1]);
    get_class("PWR", 2);
    named_record_new("G1", &g1);
    named_record_new("G2", &g2);
    add_fromto_to_group(g1, nets[0]->first_guides);
    add_fromto_to_group(g1, nets[3]->first_guides);
    add_fromto_to_group(g2, nets[2]->first_guides);
    g2->flags |= 1u << 2;  // a kind bit: left out of "all group"
    push_link(&make_group_set("S1")->groups, g1);
    // A named bundle and an unnamed pair, each with paired connections.
    bus_members[0] = nets[4], bus_members[1] = nets[5];
    // The member arrays are filled before the groups are registered, as the groups hold the
    // arrays' addresses.
    pair_members[0] = nets[2], pair_members[1] = nets[3];
    dp_register_group(&bus);
    dp_register_group(&pair);
    for (auto [x, y] : {std::pair{4, 5}, std::pair{2, 3}}) {
      // The first guide of one net is paired with the first guide of the other, so only part of
      // each net's wiring belongs to a pair. The bundle and pair cases rely on that difference.
      guide_typ* g[2] = {nets[static_cast<size_t>(x)]->first_guides, nets[static_cast<size_t>(y)]->first_guides};
      dp_make_pair(g, 2);
    }
  }
  void TearDown() override {
    clear_undo_history();
    // The guide pairs are taken apart and the groups unregistered here, while the nets and the
    // groups' storage still exist.
    for (net_typ* n : nets)
      for (guide_typ* g = n->first_guides; g; g = g->next) dp_destroy_guide_pair(g);
    dp_unregister_group(&bus);
    dp_unregister_group(&pair);
    last_selected_net = nullptr;
  }

  static void add_path(wire_typ* w) { push_link(&w->guide->path, w); }

  // Every object's selection state, as lines.
  std::set<std::string> selection() const {
    // Each object is named by its place in its net's list, such as "wire N2#0". The counter moves
    // on for unselected objects too, so the numbers agree with those of scan_wires(). Layers are
    // listed when they are not selected, which makes the empty set mean the untouched state.
    std::set<std::string> out;
    for (net_typ* n : nets) {
      if (n->flags & net_flags::kSelected) out.insert(std::string("net ") + n->name);
      int i = 0;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net, ++i)
        if (w->isSelected()) out.insert(std::string("wire ") + n->name + "#" + std::to_string(i));
      i = 0;
      for (term_typ* t = n->first_term; t; t = t->pterm, ++i)
        if (t->isSelected()) out.insert(std::string("term ") + n->name + "#" + std::to_string(i));
    }
    for (int z = 1; z <= design_layer_count; ++z)
      if (!layer_selected_for_routing(layer_record(z))) out.insert("unselected layer " + std::to_string(z));
    return out;
  }

  // The wires a predicate picks, with their terminals unless asked.
  std::set<std::string> scan_wires(const std::function<bool(const net_typ*, const wire_typ*)>& pick,
                                   bool with_ends = true) const {
    std::set<std::string> out;
    for (net_typ* n : nets) {
      int i = 0;
      // Two picked connections can share a terminal, as the two of each net do here. The set of
      // ends keeps that terminal once, and the walk below turns it into its number in the net's
      // list.
      std::set<const term_typ*> ends;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net, ++i)
        if (pick(n, w)) {
          out.insert(std::string("wire ") + n->name + "#" + std::to_string(i));
          ends.insert(w->from), ends.insert(w->to);
        }
      i = 0;
      for (term_typ* t = n->first_term; t; t = t->pterm, ++i)
        if (with_ends && ends.count(t)) out.insert(std::string("term ") + n->name + "#" + std::to_string(i));
    }
    return out;
  }

  // A group lists member records, each naming a fromto, and a wire belongs to the group when it is
  // on the path of one of them. The wires in question are those that add_path linked.
  static bool on_paths_of(const fromto_group_typ* g, const wire_typ* w) {
    for (link_typ* l = g->members; l; l = l->next)
      for (link_typ* p = static_cast<const group_member_typ*>(l->item)->fromto->path; p; p = p->next)
        if (p->item == w) return true;
    return false;
  }
};

TEST_F(SelectFilters, EachFormPicksWhatAScanPicks) {
  struct filter_case {
    const char* command;
    // The expected set is a function, so it is worked out from the design after the command has
    // run. The scans read layers, shapes, attributes and positions, not the selection marks under
    // test.
    std::function<std::set<std::string>()> expected;
  };
  auto in_nets = [this](std::initializer_list<int> which) {
    std::set<std::string> out;
    for (int i : which) out.insert(std::string("net ") + nets[static_cast<size_t>(i)]->name);
    return out;
  };
  // The first set is taken by value, so the caller's own set is not changed by the merge.
  auto merge = [](std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  auto whole_nets = [this, in_nets, merge](std::initializer_list<int> which) {
    // The chosen nets are captured by value in the scan below. Terminals are then added from the
    // nets' own lists, because a scan by wires would miss the polygon and port terminals that no
    // wire ends on.
    std::set<const net_typ*> chosen;
    for (int i : which) chosen.insert(nets[static_cast<size_t>(i)]);
    std::set<std::string> wires =
        scan_wires([chosen](const net_typ* n, const wire_typ*) { return chosen.count(n) > 0; });
    // A whole net selects its terminals too, wired or not.
    for (const net_typ* n : chosen) {
      int i = 0;
      for (term_typ* t = n->first_term; t; t = t->pterm, ++i)
        wires.insert(std::string("term ") + n->name + "#" + std::to_string(i));
    }
    return merge(wires, in_nets(which));
  };
  const std::vector<filter_case> cases = {
      // The wires on a layer come without their terminals.
      {"select layer_wires L2",
       [&] { return scan_wires([](const net_typ*, const wire_typ* w) { return w->shape && w->layer == 2; }, false); }},
      {"select layer_wires L*",
       [&] { return scan_wires([](const net_typ*, const wire_typ* w) { return w->shape != nullptr; }, false); }},
      {"select group G1", [&] { return scan_wires([&](const net_typ*, const wire_typ* w) { return on_paths_of(g1, w); }); }},
      {"select all group", [&] { return scan_wires([&](const net_typ*, const wire_typ* w) { return on_paths_of(g1, w); }); }},
      {"select group_set S1",
       [&] { return scan_wires([&](const net_typ*, const wire_typ* w) { return on_paths_of(g1, w); }); }},
      {"select bundles BUS",
       [&] {
         // Both nets are marked as a whole, but of their wires just those whose guide is paired
         // are expected, together with their terminals.
         return merge(in_nets({4, 5}), scan_wires([](const net_typ*, const wire_typ* w) {
                        return w->guide && w->guide->pair && (w->net()->name[1] == '4' || w->net()->name[1] == '5');
                      }));
       }},
      {"select all pairs",
       [&] {
         // The named bundle does not count among the pairs: N4 and N5 are paired as well but are
         // absent here.
         return merge(in_nets({2, 3}), scan_wires([](const net_typ*, const wire_typ* w) {
                        return w->guide && w->guide->pair && (w->net()->name[1] == '2' || w->net()->name[1] == '3');
                      }));
       }},
      {"select all length_error",
       [&] {
         // One wire with the error brings in its entire net. By the layout in SetUp each net has
         // one, so all six nets are expected whole.
         std::set<const net_typ*> erring;
         for (net_typ* n : nets)
           for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
             if (w->attributes & kLengthError) erring.insert(n);
         std::set<std::string> out;
         for (const net_typ* n : erring) {
           const int i = n->name[1] - '0';
           out = merge(out, whole_nets({i}));
         }
         return out;
       }},
      {"select class CLK", [&] { return whole_nets({0, 1}); }},
      {"select all shields", [&] { return whole_nets({0, 1}); }},
      {"select fromto (degree 0 0)",
       [&] {
         // A connection of zero length counts as horizontal here. Equal heights are found in N0,
         // whose two points coincide, and in N3, whose points are 900 apart.
         return scan_wires([](const net_typ*, const wire_typ* w) { return !w->shape && w->from->y == w->to->y; });
       }},
      {"select fromto (length 0 700)",
       [&] {
         return scan_wires([](const net_typ*, const wire_typ* w) {
           // Of the connections between the first two points, N0 with 0 and N1 with about 361
           // pass, while N2 with about 721 is just too long.
           const double dx = w->to->x - w->from->x, dy = w->to->y - w->from->y;
           return !w->shape && dx * dx + dy * dy <= 700.0 * 700.0;
         });
       }},
      {"select fromto (area -10 900 2100 1500)",
       [&] {
         return scan_wires([](const net_typ*, const wire_typ* w) {
           // Both ends must lie in the box. N0 and N1 pass; in N2 the first end at x = 2000 is
           // inside but the other at x = 2600 is not. The connections up to y = 3000 fail in each
           // net.
           auto in = [](const term_typ* t) { return t->x >= -10 && t->x <= 2100 && t->y >= 900 && t->y <= 1500; };
           return !w->shape && in(w->from) && in(w->to);
         });
       }},
      {"select all io_ports",
       [&] {
         std::set<std::string> out;
         for (net_typ* n : nets) {
           int i = 0;
           for (term_typ* t = n->first_term; t; t = t->pterm, ++i)
             if (t->flags2 & term_flags2::kPort) out.insert(std::string("term ") + n->name + "#" + std::to_string(i));
         }
         return out;
       }},
      {"unselect all layers",
       [&] {
         std::set<std::string> out;
         for (int z = 1; z <= 4; ++z) out.insert("unselected layer " + std::to_string(z));
         return out;
       }},
  };
  // Shielding levels (a selected net brings its pair partner, so the pairs
  // stay out): N0 by its own rule, N1 by its class under an own rule that
  // sets no level; N3's own level 1 turns its class's request off.
  rule_typ* shielding_class = clone_rule(nullptr);
  shielding_class->shield = 3;
  nets[0]->own_rule = clone_rule(nullptr);
  nets[0]->own_rule->shield = 2;
  nets[1]->own_rule = clone_rule(nullptr);
  nets[3]->own_rule = clone_rule(nullptr);
  nets[3]->own_rule->shield = 1;
  // N1 and N3 share this one rule, so it may be destroyed only after both have let go of it.
  for (int i : {1, 3}) nets[static_cast<size_t>(i)]->class_rule = shielding_class;
  // Dimensions in database units.
  set_master_unit("UM", 1);
  set_unit("UM");
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each round needs a clean start. If the undo of the round before left a mark, the loop stops
    // here instead of blaming the next command.
    ASSERT_EQ(selection(), std::set<std::string>{});
    int result = 0;
    std::string text;
    {
      // The capture covers the command alone, and its text is read before the block ends, so a
      // failure message can show what was printed.
      output_capture out;
      result = execute_command_string(c.command);
      text = out.err() + out.out();
    }
    EXPECT_EQ(result, 0) << text;
    EXPECT_EQ(selection(), c.expected());
    // One undo must take back the whole command, nets, wires and terminals together.
    ASSERT_EQ(undo_last_command(), 0);
    // The layers are turned on again explicitly, so this case leaves them selected whether or not
    // the undo covers them.
    if (std::string(c.command) == "unselect all layers") select_layers(nullptr, SELECT_ON, true);
  }
  reset_units();
  // The class rule is cleared on the nets first, so none is left pointing at it once it is
  // destroyed.
  for (net_typ* n : nets) n->class_rule = nullptr;
  destroy_rule(shielding_class);
}

TEST_F(SelectFilters, VariousFormsNotFound) {
  struct miss_case {
    const char* command;
    // Only the name that was not found is looked for in the output, so the wording of the message
    // is free to change. The result of the command is not checked.
    const char* message;
  };
  const miss_case cases[] = {
      {"select layer_wires L9", "L9"},
      {"select group NOGROUP", "NOGROUP"},
      {"select group_set NOSET", "NOSET"},
      {"select bundles NOBUS", "NOBUS"},
      {"select class NOCLASS", "NOCLASS"},
      {"select vias NOVIA", "NOVIA"},
  };
  for (const miss_case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string text;
    {
      output_capture out;
      execute_command_string(c.command);
      text = out.err() + out.out();
    }
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(selection(), std::set<std::string>{});
  }
}

TEST_F(SelectFilters, ClassAndViaMarksFollowTheMode) {
  padstack_typ* pad = db.through_pad("VIA1", 5);
  (void)pad;
  term_typ* usable = get_via("VIA1");
  get_padstack("VIA2");
  term_typ* unusable = get_via("VIA2");
  set_via_usable(unusable, false);
  // The pattern fits both vias. The unusable one is passed over without turning the result into an
  // error.
  EXPECT_EQ(select_vias("VIA*", SELECT_ON, false), 0);
  EXPECT_TRUE(usable->isSelected());
  EXPECT_FALSE(unusable->isSelected()) << "a via that may not be used is never selected";
  // Toggle turns off a via that is selected, and with the last argument true no name is needed.
  EXPECT_EQ(select_vias(nullptr, SELECT_TOGGLE, true), 0);
  EXPECT_FALSE(usable->isSelected());

  execute_command_string("select class CLK");
  // Entry 0 of the class list must gain and lose its mark as CLK is selected and unselected. PWR
  // is not touched by either command.
  EXPECT_TRUE(gui_listvar_has_attribute("class", "select", 0));
  execute_command_string("unselect class CLK");
  EXPECT_FALSE(gui_listvar_has_attribute("class", "select", 0));
}

TEST_F(SelectFilters, LayerModeTwoUnselectsAndReportsInteractiveLayers) {
  output_capture out;
  // The layer starts selected, so toggle turns it off, and the change has to be reported because
  // interactive routing uses L1.
  EXPECT_EQ(select_layers("L1", SELECT_TOGGLE, false), 0);
  EXPECT_FALSE(layer_selected_for_routing(layer_record(1)));
  EXPECT_NE((out.err() + out.out()).find("L1"), std::string::npos) << "L1 is the routing layer of interactive routing";
  // The layer is selected again so that the change does not outlast the test.
  select_layers("L1", SELECT_ON, false);
}

TEST(UnrouteFilters, DegreeLengthAreaAndCross) {
  struct filter_case {
    const char* name;
    unroute_filters f;
    int32_t x1, y1, x2, y2;
    bool passes;
  };
  // Sets the angle limits and leaves the other filters at their defaults, so a case tests one
  // filter at a time. The two helpers below do the same for the box and the length.
  auto degree = [](int lo, int hi) {
    unroute_filters f;
    f.degree_lo = lo, f.degree_hi = hi;
    return f;
  };
  // The box is given by two opposite corners, and a connection passes when it meets the border.
  // From 50, 50 to 150, 50 it crosses the side at x = 100, while 10, 10 to 20, 20 stays inside and
  // fails. A zero-length connection inside passes all the same. A box without width acts as a
  // line, met here at 50, 0.
  auto cross = [](int32_t a, int32_t b, int32_t c, int32_t d) {
    unroute_filters f;
    f.cross[0] = a, f.cross[1] = b, f.cross[2] = c, f.cross[3] = d;
    return f;
  };
  auto length = [](double lo, double hi) {
    unroute_filters f;
    f.length_min = lo, f.length_max = hi;
    return f;
  };
  // Angles are compared in whole degrees. A rise of 1 over 100 is about 0.6 degrees and still
  // counts as 0, while 1 across and 100 up is about 89.4 and misses 90. For -100, 100 the slope
  // gives -45, and adding 180 makes 135. Lengths are measured straight: 120 by 90 gives 150, which
  // lies between 100 and 200.
  const filter_case cases[] = {
      {"horizontal at 0 to 0", degree(0, 0), 0, 0, 100, 0, true},
      {"less than a degree off horizontal", degree(0, 0), 0, 0, 100, 1, true},
      {"just below horizontal", degree(0, 0), 0, 1, 100, 0, true},
      {"vertical only exactly", degree(90, 90), 0, 0, 0, 100, true},
      {"just off vertical", degree(90, 90), 0, 0, 1, 100, false},
      {"45 degrees", degree(40, 50), 0, 0, 100, 100, true},
      {"135 degrees by the 180 turn", degree(130, 140), 0, 0, -100, 100, true},
      {"inside the cross box", cross(0, 0, 100, 100), 10, 10, 20, 20, false},
      {"crossing an edge", cross(0, 0, 100, 100), 50, 50, 150, 50, true},
      {"a point in the box", cross(0, 0, 100, 100), 50, 50, 50, 50, true},
      {"meeting a line box", cross(50, -10, 50, 10), 0, 0, 100, 0, true},
      {"length within", length(100, 200), 0, 0, 120, 90, true},
      {"length beyond", length(100, 200), 0, 0, 300, 0, false},
  };
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unroute_passes(c.x1, c.y1, c.x2, c.y2, c.f), c.passes);
  }
}

}  // namespace

namespace {

// A shielded wire whose loop is tied down to a pin of the shield net
// through a via.
struct TieDowns : ::testing::Test {
  design_builder db{2};
  net_typ* signal = nullptr;
  net_typ* ground = nullptr;
  wire_typ* inner = nullptr;
  wire_typ* loop = nullptr;
  wire_typ* tie = nullptr;
  wire_typ* elsewhere = nullptr;

  void SetUp() override {
    init_undo_record_types();
    signal = db.net("SIG");
    ground = db.net("GND");
    term_typ* a = design_builder::point(signal, METAL, 0, 0);
    term_typ* b = design_builder::point(signal, METAL, 1000, 0);
    inner = db.wire(signal, a, b, 1, 10, {{0, 0}, {1000, 0}});
    term_typ* v1 = design_builder::point(ground, VIA, 0, 100);
    term_typ* v2 = design_builder::point(ground, VIA, 1000, 100);
    term_typ* pin = design_builder::point(ground, METAL, 0, 500);
    term_typ* other = design_builder::point(ground, METAL, 3000, 500);
    loop = db.wire(ground, v1, v2, 1, 10, {{0, 100}, {1000, 100}});
    // The tie shares its via with the loop and ends on the pin at 0, 500. The next wire starts
    // from that same pin, so it stays unselected only if the walk stops at the pin.
    tie = db.wire(ground, v1, pin, 1, 10, {{0, 100}, {0, 500}});
    elsewhere = db.wire(ground, pin, other, 1, 10, {{0, 500}, {3000, 500}});
    inner->setShieldKind(InnerWire);
    loop->setShieldKind(ShieldLoop);
    // The wire and its loop point at each other, and each link is freed separately in TearDown.
    inner->shield_list = new_link_to(loop);
    loop->shield_list = new_link_to(inner);
  }
  void TearDown() override {
    free_links(inner->shield_list);
    free_links(loop->shield_list);
    inner->shield_list = loop->shield_list = nullptr;
  }
};

TEST_F(TieDowns, SwitchesPickLoopsAndTieDownsUpToThePin) {
  struct switch_case {
    // The first three are the switches passed to the call, and the last two are the marks expected
    // on the loop and on the tie.
    bool shields, unrouted, routed;
    bool loop_selected, tie_selected;
  };
  // With the shields switch off the loop stays unselected but the tie is still reached through it.
  // With the routed switch off as well, the tie drops out, since it is a routed wire.
  for (const switch_case& c : {switch_case{true, true, true, true, true}, switch_case{false, true, true, false, true},
                               switch_case{false, true, false, false, false}}) {
    // The function is called directly and not through a command, so the test opens and closes the
    // undo step itself. Without one, the undo at the end of the round would have no step to take
    // back.
    begin_undoable_command(nullptr);
    {
      output_capture out;
      select_shield_tie_downs("SIG", SELECT_ON, c.shields, c.unrouted, c.routed);
    }
    finish_undoable_command();
    EXPECT_EQ(loop->isSelected(), c.loop_selected);
    EXPECT_EQ(tie->isSelected(), c.tie_selected);
    EXPECT_FALSE(elsewhere->isSelected()) << "nothing beyond the pin";
    EXPECT_FALSE(inner->isSelected());
    ASSERT_EQ(undo_last_command(), 0);
  }
  output_capture out;
  // The net to name is the shielded one. GND carries the loop, which even links back to the inner
  // wire, yet it has no shields of its own to report.
  select_shield_tie_downs("GND", SELECT_ON, true, true, true);
  EXPECT_NE((out.err() + out.out()).find("No shields found."), std::string::npos);
}

}  // namespace
