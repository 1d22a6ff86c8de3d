// The pin data that "define" and "forget" change as a user types them: the
// join types of same-name pins with the session section that keeps them,
// and the noise tables; each change taken back by "undo".
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/same_name_join.h"
#include "route/cleanup/bridge_wires.h"
#include "route/cleanup/component_conductors.h"
#include "database/placement/identical.h"
#include "rules/noise_tables.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

struct DefinePins : ::testing::Test {
  design_builder b;
  void SetUp() override {
    clear_undo_history();
    reset_same_name_joins();
    reset_noise_model();
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) b.net(n);
  }
  void TearDown() override {
    reset_same_name_joins();
    reset_noise_model();
    clear_undo_history();
  }
  // An image IMG whose pins of these names stand 100 apart from x 0.
  image_typ* image_of_pins(std::initializer_list<const char*> names) {
    image_typ* image = b.image("IMG");
    padstack_typ* pad = b.smd_pad("pad", 10);
    int32_t x = 0;
    for (const char* n : names) b.image_pin(image, n, x, 0, pad), x += 100;
    return image;
  }
  // Components U1 at x 1000 and U2 at x 3000 of the image, every pin of U1
  // on the first net and every pin of U2 on the second.
  std::pair<net_typ*, net_typ*> two_components_on_nets(image_typ* image, const char* first, const char* second) {
    net_typ* nets[] = {b.net(first), b.net(second)};
    int32_t x = 1000;
    for (net_typ* net : nets) {
      place_typ* c = b.component(x == 1000 ? "U1" : "U2", image, x, 1000);
      for (term_typ* p = c->pins; p; p = p->next_in_list) net->addTerm(p);
      x += 2000;
    }
    return {nets[0], nets[1]};
  }
  static std::string parser_section() {
    FILE* f = std::tmpfile();
    EXPECT_EQ(write_session_parser(f), 0);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
};

TEST_F(DefinePins, SameNameJoinTypesMoveNetsBetweenListsAndAreWrittenWithTheSession) {
  EXPECT_EQ(parser_section(), "") << "no lists, no section";
  // A before any type says nothing; unknown nets are passed over.
  ASSERT_EQ(run_line("define (same_pin_name_in_net (net A) (type strong) (net A B nosuch C D E F))"), 0);
  ASSERT_EQ(run_line("define (same_pin_name_in_net (type weak) (net B))"), 0);
  EXPECT_EQ(parser_section(),
            " (parser\n"
            "  (same_pin_name_in_net(type  strong)\n"
            "   (net F E D C\n"
            "        A)\n"
            "  )\n"
            "  (same_pin_name_in_net(type  weak)\n"
            "   (net B)\n"
            "  )\n"
            " )\n");
  EXPECT_TRUE(same_name_nets_changed());
  const same_name_join_lists defined = same_name_joins();
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"define (same_pin_name_in_net (type sideways) (net A))", "Unrecognized token sideways while parsing type"},
      {"define (same_pin_name_in_net (type weak) (pins A))",
       "Unrecognized token pins while parsing same_pin_name_in_net"},
      {"define (same_pin_name_in_net (type weak x) (net A))", "Expected ( or ), saw x while parsing type"},
      {"forget same_pin_name_in_net A", "Expected ( or ), saw A while parsing forget same_pin_name_in_net"},
      {"forget same_pin_name_in_net (A", "Unexpected end of file while parsing forget same_pin_name_in_net"},
  };
  for (const auto& c : bad) {
    std::string out;
    EXPECT_EQ(run_line(c.line, &out), 1) << c.line;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    EXPECT_TRUE(same_name_joins() == defined) << c.line;
  }
  ASSERT_EQ(run_line("forget same_pin_name_in_net (B C nosuch)"), 0);
  EXPECT_FALSE(net_identical_pins_state(b.net("B"), 3));
  EXPECT_FALSE(net_identical_pins_state(b.net("C"), 2));
  EXPECT_TRUE(net_identical_pins_state(b.net("D"), 2));
  run_line("undo");
  EXPECT_TRUE(same_name_joins() == defined);
  run_line("undo");
  EXPECT_TRUE(net_identical_pins_state(b.net("B"), 2)) << "back in the strong list";
  run_line("undo");
  EXPECT_TRUE(same_name_joins().empty() || same_name_joins()[0].nets.empty());
  EXPECT_FALSE(same_name_nets_changed());
  run_line("redo");
  run_line("redo");
  EXPECT_TRUE(same_name_joins() == defined);
}

TEST_F(DefinePins, ARoutedWireOnAPinOfTheNetsRefusesTheJoinButKeepsTheType) {
  image_typ* image = b.image("IMG");
  padstack_typ* pad = b.smd_pad("pad", 10);
  b.image_pin(image, "1", 0, 0, pad);
  b.image_pin(image, "2", 100, 0, pad);
  place_typ* u1 = b.component("U1", image, 1000, 1000);
  net_typ* a = b.net("A");
  b.wire(a, b.connect(a, u1, "1"), b.connect(a, u1, "2"), 1, 10, {{1000, 1000}, {1100, 1000}});
  std::string out;
  EXPECT_EQ(run_line("define (same_pin_name_in_net (type weak) (net A))", &out), 0);
  EXPECT_NE(out.find("No processing since specified pins contain routed wires."), std::string::npos) << out;
  EXPECT_TRUE(net_identical_pins_state(a, 3));
}

TEST_F(DefinePins, ForgottenNoiseTablesComeBackWithUndo) {
  std::string out;
  ASSERT_EQ(run_line("define (noise_table (rise_fall_time 1) (gap 5) (output_resistance 5)"
                     " ((victim_net_length 10) (noise 2)))",
                     &out),
            0)
      << out;
  ASSERT_EQ(noise_table_count(), 1);
  ASSERT_EQ(run_line("forget noise"), 0);
  EXPECT_EQ(noise_table_count(), 0);
  run_line("undo");
  EXPECT_EQ(noise_table_count(), 1);
  run_line("redo");
  EXPECT_EQ(noise_table_count(), 0);
}

// "IMG: 1 2 3" for the image's groups, the type after the colon.
std::string groups_of(const image_typ* image) {
  std::string out;
  for (const identical_group& g : image_identical_groups(image)) {
    out += std::to_string(g.type) + ":";
    for (const term_typ* t : g.members) out += std::string(" ") + t->name();
    out += ";";
  }
  return out;
}

TEST_F(DefinePins, IdenticalPinGroupsComeFromPinsOfOneComponentOnOneNet) {
  image_typ* image = image_of_pins({"1", "2", "3"});
  place_typ* u1 = b.component("U1", image, 1000, 1000);
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  b.connect(a, u1, "1");
  b.connect(a, u1, "2");
  b.connect(c, u1, "3");
  std::string out;
  ASSERT_EQ(run_line("define (identical_pins IMG-1 IMG-3 nodash NOIMG-1 IMG-9 (type strong))", &out), 0);
  EXPECT_EQ(groups_of(image), "") << "pins on different nets make no group";
  for (const char* m : {"Illegal reference designator: nodash; needs '-'", "Image NOIMG not found in image list.",
                        "## Image IMG does not have pin 9."})
    EXPECT_NE(out.find(m), std::string::npos) << m << "\n" << out;
  ASSERT_EQ(run_line("define (identical_pins IMG-2 IMG-1 (type strong))", &out), 0);
  EXPECT_EQ(groups_of(image), "2: 1 2;");
  EXPECT_TRUE(image->state & image_state::kIdenticalPinsChanged);
  EXPECT_EQ(run_line("define (identical_pins (type strong x))", &out), 1);
  EXPECT_EQ(run_line("define (identical_pins (bogus on))", &out), 1);
  EXPECT_EQ(run_line("forget identical_pins (type strong)", &out), 1);
  EXPECT_EQ(groups_of(image), "2: 1 2;");
  ASSERT_EQ(run_line("forget identical_pins selected"), 0);
  EXPECT_EQ(groups_of(image), "2: 1 2;") << "nothing selected, nothing forgotten";
  ASSERT_EQ(run_line("forget identical_pins IMG-1 IMG-2", &out), 0) << out;
  EXPECT_EQ(groups_of(image), "");
  run_line("undo");
  EXPECT_EQ(groups_of(image), "2: 1 2;");
  run_line("undo");  // forget selected
  run_line("undo");
  EXPECT_EQ(groups_of(image), "");
  run_line("undo");
  EXPECT_FALSE(image->state & image_state::kIdenticalPinsChanged);
}

// The live bridges of the net: "x1-x2:type" by the x of their two pins,
// in wire order.
std::string bridges_of(const net_typ* net) {
  std::string out;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && wire_bridged(w)) {
      if (!out.empty()) out += " ";
      out += std::to_string(std::min(w->from->x, w->to->x)) + "-" + std::to_string(std::max(w->from->x, w->to->x)) +
             ":" + std::to_string(w->joinType()) + (w->isUnrouted() ? "" : " routed!");
    }
  return out;
}

// Each line, then the bridges it leaves on the two nets; undo takes each
// line back to the bridges before it, and redo makes them again.
void expect_bridge_steps(const std::vector<std::pair<const char*, std::string>>& steps, net_typ* a, net_typ* b) {
  const auto both = [&] { return bridges_of(a) + " | " + bridges_of(b); };
  std::vector<std::string> seen{both()};
  for (const auto& [line, want] : steps) {
    std::string out;
    ASSERT_EQ(run_line(line, &out), 0) << line << "\n" << out;
    EXPECT_EQ(both(), want) << line;
    seen.push_back(both());
  }
  for (size_t i = steps.size(); i > 0; --i) {
    run_line("undo");
    EXPECT_EQ(both(), seen[i - 1]) << "undo of " << steps[i - 1].first;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    run_line("redo");
    EXPECT_EQ(both(), seen[i + 1]) << "redo of " << steps[i].first;
  }
}

// Pins of one component that share a name are chained by bridges of their
// net's join type: strong and weak give bridges of that type, must_join
// none; a net forgotten goes back to the image's type (must_join here).
TEST_F(DefinePins, SameNamePinsAreBridgedWithTheJoinTypeOfTheirNet) {
  const auto [n, m] = two_components_on_nets(image_of_pins({"A", "A", "B"}), "A", "B");
  expect_bridge_steps({{"define (same_pin_name_in_net (type weak) (net A))", "1000-1100:3 | "},
                       {"define (same_pin_name_in_net (type strong) (net A B))", "1000-1100:2 | 3000-3100:2"},
                       // Already strong: left as it is, not bridged twice.
                       {"define (same_pin_name_in_net (type strong) (net A))", "1000-1100:2 | 3000-3100:2"},
                       {"define (same_pin_name_in_net (type must_join) (net A))", " | 3000-3100:2"},
                       {"define (same_pin_name_in_net (type weak) (net A) (type strong) (net B))",
                        "1000-1100:3 | 3000-3100:2"},
                       {"forget same_pin_name_in_net (B)", "1000-1100:3 | "}},
                      n, m);
}

// The joints among the pins and metal of one component on the net (the
// bridges and fixed wires), "end-end:type" with the x of each pin and M for
// the component's metal, "b" for a bridge and "f" for a fixed wire; sorted.
std::string joints_of(const net_typ* net) {
  const auto end = [](const term_typ* t) {
    return is_component_conductor(t) ? std::string("M") : std::to_string(t->x);
  };
  std::vector<std::string> joints;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->from || !w->to || !(wire_bridged(w) || w->fixed())) continue;
    if (!w->from->component() || w->from->component() != w->to->component()) continue;
    std::string first = end(w->from), second = end(w->to);
    if (second < first) std::swap(first, second);
    joints.push_back(first + "-" + second + ":" + std::to_string(w->joinType()) + (wire_bridged(w) ? "b" : "") +
                     (w->fixed() ? "f" : ""));
  }
  std::sort(joints.begin(), joints.end());
  std::string out;
  for (const std::string& j : joints) out += (out.empty() ? "" : " ") + j;
  return out;
}

// Two pins A of U1 rest on one bar of the component's metal.  Must-join pins
// are joined through the metal: when they leave a strong or weak joint they
// are tied to it by a fixed wire, and the tie goes when they are bridged
// again; the bridges to the metal take the weak type with the pins.
TEST_F(DefinePins, SameNamePinsChangingTheirJoinTypeFollowTheirMetal) {
  const struct {
    const char* name;
    bool linked;  // the metal joined to each pin by a bridge, as a load links it
    std::vector<std::pair<const char*, std::string>> steps;
  } cases[] = {
      {"linked metal",
       true,
       {{"define (same_pin_name_in_net (type weak) (net A))", "1000-1100:3bf 1000-M:3bf 1100-M:3bf"},
        {"define (same_pin_name_in_net (type must_join) (net A))", "1000-M:0bf 1100-M:0bf"},
        {"define (same_pin_name_in_net (type strong) (net A))", "1000-1100:2bf 1000-M:0bf 1100-M:0bf"}}},
      {"weakly joined pins",
       false,
       {{"define (same_pin_name_in_net (type must_join) (net A))", "1100-M:0f"},
        {"define (same_pin_name_in_net (type weak) (net A))", "1000-1100:3bf"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.clear();
    clear_undo_history();
    reset_same_name_joins();
    net_typ* a = b.net("A");
    place_typ* u1 = b.component("U1", image_of_pins({"A", "A", "B"}), 1000, 1000);
    for (term_typ* p = u1->pins; p; p = p->next_in_list) a->addTerm(p);
    term_typ* bar = make_terminal(METAL);
    bar->init(1050, 1000, 1, 1, 0.0);
    bar->buildShapes(1050, 1000, 0.0, b.padstack("bar", 60, {{1, 1}}), false, 0, nullptr, false);
    set_conductor_marks(bar, true);
    bar->setComponent(u1);
    u1->conductors = bar;
    a->addTerm(bar);
    term_typ* a1 = u1->pins;
    term_typ* a2 = a1->next_in_list;
    if (c.linked) {
      for (term_typ* p : {a1, a2}) plc_add_bridge(p, bar, JOIN_NONE, true)->setProtectedMark(true);
    } else {
      plc_add_bridge(a1, a2, JOIN_WEAK, true);
    }
    std::vector<std::string> seen{joints_of(a)};
    for (const auto& [line, want] : c.steps) {
      std::string out;
      ASSERT_EQ(run_line(line, &out), 0) << line << "\n" << out;
      EXPECT_EQ(joints_of(a), want) << line;
      seen.push_back(joints_of(a));
    }
    for (size_t i = c.steps.size(); i > 0; --i) {
      run_line("undo");
      EXPECT_EQ(joints_of(a), seen[i - 1]) << "undo of " << c.steps[i - 1].first;
    }
    u1->conductors = nullptr;
  }
}

// The identical pins of an image are bridged on every component of it, and
// lose their bridges when the group goes.
TEST_F(DefinePins, IdenticalPinGroupsAreBridgedOnEveryComponentOfTheImage) {
  const auto [a, c] = two_components_on_nets(image_of_pins({"1", "2", "3"}), "A", "C");
  expect_bridge_steps({{"define (identical_pins IMG-1 IMG-2 (type strong))", "1000-1100:2 | 3000-3100:2"},
                       {"define (identical_pins IMG-1 IMG-2 (type weak))", "1000-1100:3 | 3000-3100:3"},
                       {"define (identical_pins IMG-1 IMG-2 (type must_join))", " | "},
                       {"define (identical_pins IMG-2 IMG-1 (type strong))", "1000-1100:2 | 3000-3100:2"},
                       {"forget identical_pins IMG-1 IMG-2", " | "}},
                      a, c);
}

}  // namespace

namespace {

std::string terms_of(const net_typ* net) {
  std::string out;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    out += std::string(t->component() ? t->component()->name() : "?") + "-" + (t->name() ? t->name() : "") + " ";
  return out;
}

}  // namespace

// "forget pins" takes each pin that may go off its net with its wiring, and
// reports each one it must leave; undo puts the pins back in their order.
TEST_F(DefinePins, ForgottenPinsLeaveTheirNetsUnlessHeldAndComeBackWithUndo) {
  image_typ* image = b.image("R");
  b.image_pin(image, "1", -40, 0, b.smd_pad("P", 10));
  b.image_pin(image, "2", 40, 0, b.smd_pad("Q", 10));
  place_typ* u[3];
  for (int i = 0; i < 3; ++i) u[i] = b.component(("U" + std::to_string(i + 1)).c_str(), image, 1000 * i, 0);
  net_typ* a = b.net("A");
  net_typ* fixed = b.net("B");
  net_typ* c = b.net("C");
  for (place_typ* p : u) b.connect(a, p, "1");
  b.connect(fixed, u[0], "2");
  fixed->flags |= net_flags::kFixed;
  b.connect(c, u[1], "2");
  b.connect(c, u[2], "2");
  b.connection(a, b.pin(u[0], "1"), b.pin(u[1], "1"));
  b.wire(c, b.pin(u[1], "2"), b.pin(u[2], "2"), 1, 10, {{1040, 0}, {2040, 0}})->setProtectedMark(true);
  const std::string before = terms_of(a);
  std::string out;
  ASSERT_EQ(run_line("forget pins U2-1 U1-2 U3-2 nodash NOSUCH-1", &out), 0);
  for (const char* said : {"Pin U2-1 has been removed from net A.", "Pin U1-2 can not be removed from fixed net B.",
                           "Pin U3-2 can not be removed from net C since the pin is attached with fixed or protected wires.",
                           "Illegal reference designator: nodash; needs '-'", "Component NOSUCH not found"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  EXPECT_EQ(b.pin(u[1], "1")->pnet, nullptr);
  EXPECT_EQ(terms_of(a), "U3-1 U1-1 ");
  EXPECT_EQ(b.pin(u[0], "2")->pnet, fixed);
  EXPECT_EQ(b.pin(u[2], "2")->pnet, c);
  for (wire_typ* w = a->first_wire; w; w = w->next_in_net)
    EXPECT_TRUE(w->from != b.pin(u[1], "1") && w->to != b.pin(u[1], "1")) << "no connection stays at the pin";
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_EQ(terms_of(a), before);
  EXPECT_EQ(b.pin(u[1], "1")->pnet, a);
  ASSERT_EQ(run_line("redo"), 0);
  EXPECT_EQ(terms_of(a), "U3-1 U1-1 ");
  // Nothing selected: nothing to forget.
  ASSERT_EQ(run_line("forget pins selected", &out), 0);
  EXPECT_EQ(terms_of(a), "U3-1 U1-1 ");
}
