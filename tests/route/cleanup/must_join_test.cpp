// Identical pins of a component put into one net and bridged by their
// group's join type, and the nets made up for pins that have none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/identical.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/properties.h"
#include "place/commands/same_name_join.h"
#include "route/cleanup/must_join.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// U1..U4 show one image of four pads in a row.  U1's pads P1-P3 are on N1,
// U2's P1 on N1 and P2 on N2, U3's on no net, U4's P1-P3 on N3.
std::string board(const std::string& extra_nets) {
  return R"((pcb quad.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component QUAD
      (place U1 500 300 front 0)
      (place U2 500 700 front 0)
      (place U3 500 1100 front 0)
      (place U4 500 1500 front 0)
    )
  )
  (library
    (image QUAD
      (pin pad P1 -150 0)
      (pin pad P2 -50 0)
      (pin pad P3 50 0)
      (pin pad P4 150 0)
    )
    (padstack pad (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net N1 (pins U1-P1 U1-P2 U1-P3 U2-P1))
    (net N2 (pins U2-P2))
    (net N3 (pins U4-P1 U4-P2 U4-P3))
)" + extra_nets + R"(  )
))";
}

class must_join : public ::testing::Test {
 protected:
  void load(const std::string& extra_nets = "") {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(board(extra_nets), "kv_must_join_"));
    // Only the bridges made here are left without shapes.
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->dropUnroutedWires(true);
    reset_must_join_nets(true);
  }
  void TearDown() override {
    reset_must_join_nets(true);
    reset_same_name_joins();
    fresh.reset();
  }

  static term_typ* pin(const char* component, const char* name) {
    return find_component_pin(find_component(component), name);
  }
  // One group of the image, its members in the order given.
  static void group(int type, const std::vector<const char*>& members) {
    image_typ* image = find_image("QUAD");
    identical_typ* g = new_identical();
    g->key = static_cast<uint8_t>(type);
    link_typ** tail = &g->members;
    for (const char* m : members) {
      term_typ* p = image->pins;
      while (p && std::string(p->name()) != m) p = p->next_in_list;
      *tail = new_link_to(p);
      tail = &(*tail)->next;
    }
    g->next = image->identical_groups;
    image->identical_groups = g;
  }
  // "A>B:type" for each live shapeless wire of the component's nets, in
  // the nets' wire order (newest first), pin names only.
  static std::string bridges(const char* component) {
    std::string out;
    std::vector<const net_typ*> seen;
    for (term_typ* p = find_component(component)->pins; p; p = p->next_in_list) {
      if (!p->pnet || std::find(seen.begin(), seen.end(), p->pnet) != seen.end()) continue;
      seen.push_back(p->pnet);
      for (const wire_typ* w = p->pnet->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || w->shape || w->from->component() != find_component(component)) continue;
        if (!out.empty()) out += " ";
        out += std::string(w->from->name()) + ">" + w->to->name() + ":" + std::to_string(w->joinType()) +
               (w->fixed() ? "p" : "");
      }
    }
    return out;
  }

  std::unique_ptr<design_builder> fresh;
};

TEST_F(must_join, PinsOfOneNetAreBridgedByTheirGroupsType) {
  struct row {
    const char* name;
    int type;
    const char* bridges;  // newest first
  };
  const row rows[] = {
      // Each pin to the next; the last one's follower, the first, is
      // joined already.
      {"strong chains", 2, "P2>P3:2p P1>P2:2p"},
      {"weak chains", 3, "P2>P3:3p P1>P2:3p"},
      // A plain group passes over the second pin and closes on the first.
      {"plain closes the ring", 0, "P3>P1:0 P1>P2:0"},
      {"must-join only shares the net", 1, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load();
    group(r.type, {"P1", "P2", "P3"});
    assign_must_join_nets();
    EXPECT_EQ(bridges("U1"), r.bridges);
    EXPECT_STREQ(net_name(pin("U1", "P3")->pnet), "N1");
    // Run again (a placement change, a session that brings its groups
    // bridged): the pins are joined already and no bridge is doubled.
    reset_must_join_nets(false);
    assign_must_join_nets();
    EXPECT_EQ(bridges("U1"), r.bridges);
  }
}

// Each design loaded counts its made-up nets from 1, though nothing but the
// load resets the assignment between them.
TEST_F(must_join, TheNextDesignLoadedCountsItsMadeUpNetsAfresh) {
  for (int design = 1; design <= 2; ++design) {
    SCOPED_TRACE(design);
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(board(""), "kv_must_join_"));
    group(1, {"P1", "P2"});
    // As a placement change does: the assignment runs again.
    reset_must_join_nets(false);
    assign_must_join_nets();
    EXPECT_STREQ(net_name(pin("U3", "P1")->pnet), "must_join_pin_net_1");
  }
}

TEST_F(must_join, SameNamePinsOfANetThatPlacementJoinsAsMustJoinAreNotBridged) {
  struct row {
    const char* name;
    same_name_join_lists lists;
    const char* bridges;
  };
  const row rows[] = {
      {"net not listed", {}, "P3>P3:2p"},
      {"net listed as must-join", {{1, {"N1"}}}, ""},
      {"net listed as strong", {{2, {"N1"}}}, "P3>P3:2p"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load();
    set_same_name_joins(r.lists);
    // U1's netless P4 takes P3's name: the two share a name.
    pin("U1", "P4")->pname = pin("U1", "P3")->pname;
    group(2, {"P3", "P4"});
    assign_must_join_nets();
    EXPECT_EQ(bridges("U1"), r.bridges);
    term_typ* second = find_component("U1")->pins;
    while (second->next_in_list) second = second->next_in_list;
    EXPECT_STREQ(net_name(second->pnet), "N1");
  }
}

TEST_F(must_join, AMadeUpNetMergedIntoANetPlacementJoinsLeavesItsSameNameBridgesPlain) {
  struct row {
    const char* name;
    same_name_join_lists lists;
    const char* bridges;  // U2's, newest first
  };
  const row rows[] = {
      {"target not listed", {}, "P3>P1:2p P3>P3:2p"},
      {"target listed", {{2, {"N1"}}}, "P3>P1:2p P3>P3:0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load();
    set_same_name_joins(r.lists);
    // U2's netless P4 takes P3's name.  Groups run in list order: P3 and
    // P4 get a made-up net and their bridge first; P4 then meets P1's N1,
    // into which the made-up net goes.
    pin("U2", "P4")->pname = pin("U2", "P3")->pname;
    group(2, {"P4", "P1"});
    group(2, {"P3", "P4"});
    assign_must_join_nets();
    EXPECT_EQ(bridges("U2"), r.bridges);
    EXPECT_STREQ(net_name(pin("U2", "P3")->pnet), "N1");
  }
}

TEST_F(must_join, PinsOfTwoDeclaredNetsAreReportedOnceAndKeepTheirNets) {
  load();
  group(2, {"P1", "P2"});
  output_capture capture;
  assign_must_join_nets();
  const std::string err = capture.err();
  // U1's pair shares N1; U2's pair is split between N1 and N2; U3's has no
  // net and U4's one net.
  EXPECT_NE(err.find("Identical pins QUAD-P2, QUAD-P1 not in the same net!"), std::string::npos) << err;
  EXPECT_EQ(err.find("not in the same net!"), err.rfind("not in the same net!")) << err;
  EXPECT_STREQ(net_name(pin("U2", "P1")->pnet), "N1");
  EXPECT_STREQ(net_name(pin("U2", "P2")->pnet), "N2");
  EXPECT_EQ(bridges("U2"), "");
}

TEST_F(must_join, NetlessPinsGetAMadeUpNetOnlyWhenTheGroupKeepsIt) {
  struct row {
    const char* name;
    int type;
    const char* net;  // of U3's pins afterwards
  };
  const row rows[] = {
      {"must-join keeps its net", 1, "must_join_pin_net_1"},
      // A bridged group's made-up net is a spare at the end: it goes.
      {"strong leaves them netless", 2, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load();
    group(r.type, {"P1", "P2"});
    assign_must_join_nets();
    EXPECT_STREQ(net_name(pin("U3", "P1")->pnet), r.net);
    EXPECT_STREQ(net_name(pin("U3", "P2")->pnet), r.net);
    EXPECT_EQ(find_net("must_join_pin_net_1") != nullptr, *r.net != '\0');
  }
}

TEST_F(must_join, AMadeUpNetMergesIntoTheDeclaredNetOfALaterGroup) {
  load();
  // Groups run in list order: U2's netless P3 and P4 get a net of their
  // own first, which then meets P1's N1.
  group(1, {"P3", "P1"});
  group(1, {"P3", "P4"});
  assign_must_join_nets();
  EXPECT_STREQ(net_name(pin("U2", "P3")->pnet), "N1");
  EXPECT_STREQ(net_name(pin("U2", "P4")->pnet), "N1");
  EXPECT_EQ(bridges("U2"), "");
  // U3 has no declared net: its four pins keep the made-up net.
  const net_typ* made = pin("U3", "P1")->pnet;
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(is_must_join_net(made));
  EXPECT_EQ(pin("U3", "P4")->pnet, made);
  EXPECT_EQ(pin("U3", "P2")->pnet, nullptr);
}

TEST_F(must_join, ADeclaredNetWithThePrefixLengthensIt) {
  struct row {
    const char* name;
    const char* nets;
    const char* taken;  // a net made after the load
    const char* prefix;
    const char* made;  // the first made-up name
  };
  const row rows[] = {
      {"no clash", "", nullptr, "must_join_pin_net_", "must_join_pin_net_1"},
      {"any case clashes", "    (net MUST_JOIN_PIN_NET_7)\n", nullptr, "must_join_pin_net_new_",
       "must_join_pin_net_new_1"},
      {"the prefix less its last character clashes", "    (net must_join_pin_netX)\n", nullptr,
       "must_join_pin_net_new_", "must_join_pin_net_new_1"},
      {"it grows until nothing clashes", "    (net must_join_pin_net_1)\n    (net must_join_pin_net_new_1)\n",
       nullptr, "must_join_pin_net_new_new_", "must_join_pin_net_new_new_1"},
      // A net made after the network section does not move the prefix; its
      // name is passed over.
      {"a name taken is skipped", "", "must_join_pin_net_1", "must_join_pin_net_", "must_join_pin_net_2"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load(r.nets);
    if (r.taken) get_net(r.taken);
    init_must_join_prefix();
    EXPECT_EQ(must_join_prefix(), r.prefix);
    EXPECT_STREQ(net_name(new_must_join_net()), r.made);
    EXPECT_TRUE(is_must_join_net(nullptr, r.made));
    EXPECT_FALSE(is_must_join_net(nullptr, "N1"));
    EXPECT_FALSE(is_serial_node_net(nullptr, r.made));
  }
}

TEST_F(must_join, SerialNodePinsWithoutANetGetOneEachInTheICModeOnly) {
  for (bool ic : {false, true}) {
    SCOPED_TRACE(ic ? "IC mode" : "PCB mode");
    load();
    // U1-P4 and U3-P1 have no net, U1-P1 has one.
    for (term_typ* p : {pin("U1", "P4"), pin("U3", "P1"), pin("U1", "P1")}) {
      prop_value on;
      on.int_value = 1;
      ASSERT_NE(set_object_property_value(p, PROP_COMPONENT_PIN, "serial_node", on, prop_kind::kInteger, false),
                nullptr);
    }
    ic_mode_flag = ic;
    create_serial_node_nets();
    ic_mode_flag = false;
    EXPECT_STREQ(net_name(pin("U1", "P4")->pnet), ic ? "serial_node_pin_net_1" : "");
    EXPECT_STREQ(net_name(pin("U3", "P1")->pnet), ic ? "serial_node_pin_net_2" : "");
    EXPECT_STREQ(net_name(pin("U1", "P1")->pnet), "N1");
    EXPECT_STREQ(net_name(pin("U3", "P2")->pnet), "");
  }
}

}  // namespace
