// Ports: the candidate locations a pick offers, the refusals of a second
// port too close to another, the ports at the design boundary and the undo
// of defining and deleting.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "selection/ports.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

// One net with one through pin at 1000, 1000 on three layers. The pick and define calls of most
// tests aim at that pin or close beside it.
struct Ports : ::testing::Test {
  design_builder db{3};
  net_typ* net = nullptr;
  term_typ* pin = nullptr;

  void SetUp() override {
    // The record types are set up before anything is recorded, and the history is emptied so that
    // an undo in a test reaches that test's own steps.
    init_undo_record_types();
    clear_undo_history();
    padstack_typ* pad = db.through_pad("pad", 20);
    image_typ* img = db.image("R");
    db.image_pin(img, "1", 0, 0, pad);
    place_typ* u1 = db.component("U1", img, 1000, 1000);
    net = db.net("N");
    pin = db.connect(net, u1, "1");
  }
  // TearDown runs before the builder is destroyed, so the history goes while the objects of the
  // design still exist.
  void TearDown() override { clear_undo_history(); }

  // Collects the labels of the candidates that are not hidden. A set folds equal labels into one,
  // so a test about duplicates has to walk the list itself.
  static std::set<std::string> offered() {
    std::set<std::string> labels;
    for (port_loc_typ* p = first_port_location(); p; p = p->next)
      if (!p->hidden) labels.insert(p->label);
    return labels;
  }
};

TEST_F(Ports, ThroughPinOffersEachLayerAndEachAdjacentPair) {
  pick_port_locations(1000, 1000);
  // Three layers give three single candidates and two neighbouring pairs. L1 & L3 is missing
  // because those layers are not adjacent.
  EXPECT_EQ(offered(), (std::set<std::string>{"N  L1", "N  L2", "N  L3", "N  L1 & L2", "N  L2 & L3"}));
}

TEST_F(Ports, PinCandidateWinsOverTheWireCandidateOfTheSameLabel) {
  term_typ* far = db.point(net, XYZ, 3000, 1000);
  // The wire starts at the pin's centre on layer 1, so the picked point lies on both shapes and
  // both would carry the label for L1.
  db.wire(net, pin, far, 1, 10, {{1000, 1000}, {3000, 1000}});
  pick_port_locations(1000, 1000);
  // Counts the visible candidates with this label, whatever object they belong to; exactly one may
  // be left, and it must be the pin's.
  int wire_shapes = 0;
  for (port_loc_typ* p = first_port_location(); p; p = p->next)
    if (!p->hidden && std::string(p->label) == "N  L1") {
      EXPECT_EQ(p->shape->objKind(), OBJ_TERM);
      ++wire_shapes;
    }
  EXPECT_EQ(wire_shapes, 1);
}

TEST_F(Ports, NothingUnderThePointIsReported) {
  output_capture out;
  pick_port_locations(9000, 9000);
  EXPECT_EQ(first_port_location(), nullptr);
  EXPECT_NE((out.err() + out.out()).find("No objects picked"), std::string::npos);
}

TEST_F(Ports, SecondPortNearbyIsRefusedOnTheSameLayersOrTheSameShape) {
  ASSERT_NE(define_port("A", 1000, 1000, 1, 1, net, 0, true), nullptr);
  output_capture out;
  // Within 8 pixels on the same layer.
  EXPECT_EQ(define_port("B", 1008, 992, 1, 1, net, 0, false), nullptr);
  // Another layer of the same pin shape: refused only by the shape check.
  EXPECT_EQ(define_port("C", 1005, 1005, 2, 2, net, 0, true), nullptr);
  // The same place and layers as the refused C: with the last argument false the shape check is
  // off, and layer 2 does not clash with port A on layer 1. That leaves A and D, hence the count
  // of 2.
  EXPECT_NE(define_port("D", 1005, 1005, 2, 2, net, 0, false), nullptr);
  const std::string text = out.out() + out.err();
  EXPECT_NE(text.find("port already defined in the given location"), std::string::npos);
  EXPECT_NE(text.find("port already defined for given shape"), std::string::npos);
  EXPECT_EQ(port_count(), 2);
}

TEST_F(Ports, DefiningAndDeletingAreUndone) {
  ASSERT_NE(define_port("A", 1000, 1000, 1, 2, net, 1, true), nullptr);
  EXPECT_TRUE(net_has_ports(net));
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(net_ports(net), nullptr);
  EXPECT_FALSE(net_has_ports(net));
  ASSERT_EQ(redo_last_command(), 0);
  // The port is read from the net again after the redo, not through a pointer kept from before the
  // undo.
  ASSERT_NE(net_ports(net), nullptr);
  EXPECT_STREQ(net_ports(net)->name, "A");

  port_typ* p = net_ports(net);
  // The port is taken off the net's list by hand before it is deleted, and its next pointer is
  // read while it still exists.
  net->ports = p->next;
  delete_port(p, net, true);
  EXPECT_EQ(port_count(), 0);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_NE(net_ports(net), nullptr);
  EXPECT_STREQ(net_ports(net)->name, "A");
  EXPECT_EQ(net_ports(net)->zhi, 2);
}

TEST_F(Ports, BoundaryPortsFollowTheNearestSide) {
  // The bounds are global, so they are emptied again at the end. The last segment runs along y =
  // 4000 to x = 4900, which is 100 from the right side but 1000 from the top, so the right side is
  // nearest.
  design_bounds = {0, 0, 5000, 5000};
  term_typ* a = db.point(net, XYZ, 1000, 4000);
  db.wire(net, pin, a, 2, 10, {{1000, 1000}, {1000, 4000}, {4900, 4000}});
  // An empty list defines nothing and succeeds.
  EXPECT_EQ(run_after_command_word("port_net )", define_net_ports), 0);
  EXPECT_EQ(net_ports(net), nullptr);
  EXPECT_EQ(run_after_command_word("port_net N )", define_net_ports), 0);
  port_typ* p = net_ports(net);
  ASSERT_NE(p, nullptr);
  // The horizontal segment ends 100 from the right side: the port is at its
  // right extreme on the wire's layer.
  EXPECT_STREQ(p->name, "N");
  EXPECT_EQ(p->y, 4000);
  EXPECT_GE(p->x, 4900);
  EXPECT_EQ(p->zlo, 2);
  // An unknown net name is an error with its own result of -2, unlike the empty list, which gives
  // 0.
  EXPECT_EQ(run_after_command_word("port_net NOSUCH )", define_net_ports), -2);
  design_bounds = {};
}

}  // namespace
