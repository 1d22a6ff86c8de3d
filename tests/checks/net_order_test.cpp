// The net-order checker on small nets built in code: three pins A, B, C in
// a row whose from-tos ask for A-B-C, wired in or out of that order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "checks/check_types.h"
#include "checks/net_order.h"
#include "checks/violation_display.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "support/design_builder.h"
#include "support/capture.h"

namespace {

// What the writer writes into a stream, as text.
template <typename Writer>
std::string written_by(Writer write) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  write(f);
  std::fclose(f);
  std::string out(text ? text : "");
  std::free(text);
  return out;
}

struct OrderedNet : ::testing::Test {
  design_builder db{1};
  net_typ* net = db.net("N");
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  term_typ* c = nullptr;
  image_typ* image = nullptr;

  void SetUp() override {
    padstack_typ* pad = db.smd_pad("p", 20);
    image = db.image("I");
    db.image_pin(image, "1", 0, 0, pad);
    a = pin_at("A", 0);
    b = pin_at("B", 1000);
    c = pin_at("C", 2000);
  }
  term_typ* pin_at(const char* name, int32_t x) {
    place_typ* comp = db.component(name, image, x, 0);
    return db.connect(net, comp, "1");
  }
  wire_typ* routed(term_typ* from, term_typ* to, int32_t y) {
    return db.wire(net, from, to, 1, 10, {{from->x, from->y}, {from->x, y}, {to->x, y}, {to->x, to->y}});
  }
  // A from-to of the net whose path is the given wires.
  guide_typ* fromto(term_typ* from, term_typ* to, std::vector<wire_typ*> path) {
    guide_typ* g = add_guide(net, from, to);
    g->flags |= guide_flags::kFromTo | guide_flags::kPathValid;
    link_typ** tail = &g->path;
    for (wire_typ* w : path) {
      *tail = new_link_cell(w);
      tail = &(*tail)->next;
    }
    return g;
  }
  // Wired A-C-B-D where A-B-C-D is asked for: A to C and B to D skip a pin.
  struct skipping_chain {
    wire_typ *ac, *cb, *bd;
  };
  skipping_chain wire_skipping_chain() {
    term_typ* d = pin_at("D", 3000);
    skipping_chain w{routed(a, c, 300), routed(c, b, 0), nullptr};
    w.bd = routed(b, d, -300);
    fromto(a, b, {w.ac, w.cb});
    fromto(b, c, {w.cb});
    fromto(c, d, {w.cb, w.bd});
    return w;
  }
  std::string checked_into_file(int* result) {
    return written_by([&](FILE* f) { *result = check_one_net_order(net, false, false, f, false); });
  }
};

TEST_F(OrderedNet, WiresThatSkipPinsOfTheOrderAreReportedAndMarked) {
  const auto [ac, cb, bd] = wire_skipping_chain();
  net->rebuildTermLinks();
  int found = 0;
  const std::string text = checked_into_file(&found);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(text.find("--- Order Violations for Net N"), 0u) << text;
  EXPECT_NE(text.find("Connection (A-1, C-1) out of order\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection (B-1, D-1) out of order\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Connection (C-1, B-1)"), std::string::npos) << "C to B follows the order";

  {
    output_capture quiet;
    EXPECT_EQ(check_net_order(false, true, false, nullptr), 2);
    const std::string printed = quiet.err() + quiet.out();
    EXPECT_NE(printed.find("2 Net order violations are detected"), std::string::npos) << printed;
  }
  for (const auto& [w, out] : {std::pair{ac, true}, {cb, false}, {bd, true}}) {
    EXPECT_EQ(wire_out_of_order(w), out);
    EXPECT_EQ(w->shape->stateBit(shape_state::kSelectMark), out) << "drawn as a violation";
  }
  // Counting only keeps no marks of its own but flags the wires for the router.
  ac->attributes &= ~wire_attr::kOrderViolation;
  EXPECT_EQ(check_net_order(false, false, false, nullptr), 2);
  EXPECT_TRUE(wire_out_of_order(ac));
}

TEST_F(OrderedNet, NetsWiredInOrderOrNotOrderCheckedReportNothing) {
  wire_typ* ab = routed(a, b, 0);
  wire_typ* bc = routed(b, c, 0);
  fromto(a, b, {ab});
  fromto(b, c, {bc});
  int found = -2;
  std::string text = checked_into_file(&found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(text, "");
  const std::string all = written_by([](FILE* f) { EXPECT_EQ(check_net_order(false, false, false, f), 0); });
  EXPECT_NE(all.find(" --- No Order Violations Detected ---"), std::string::npos);

  // A single pin-to-pin guide asks for no order.
  net->first_guides->next = nullptr;
  EXPECT_EQ(check_one_net_order(net, false, false, nullptr, false), -1);
}

TEST_F(OrderedNet, AnUnroutedConnectionLeavesTheNetUnchecked) {
  wire_typ* ab = routed(a, b, 0);
  wire_typ* open = db.connection(net, b, c);
  fromto(a, b, {ab});
  fromto(b, c, {open});
  EXPECT_EQ(check_one_net_order(net, false, false, nullptr, false), -1);
}

TEST_F(OrderedNet, ASingleFromToThroughAThirdPinNamesTheFarEndAndTheMiddlePin) {
  wire_typ* ac = routed(a, c, 300);
  wire_typ* cb = routed(c, b, 0);
  fromto(a, b, {ac, cb});
  // The other connection of the net is an ordinary guide.
  add_guide(net, c, b)->flags |= guide_flags::kPathValid;
  net->first_guides->path = new_link_cell(cb);
  net->rebuildTermLinks();
  int found = 0;
  const std::string text = checked_into_file(&found);
  EXPECT_EQ(found, 1);
  // A is 2000 from the middle pin C, B 1000: A is the far end.
  EXPECT_NE(text.find("Connection (A-1, C-1) out of order"), std::string::npos) << text;
}

}  // namespace

namespace {

// A pin C on a stub from via V of the chain A-V-B, its wire longer or not
// than the stub limit of the net.
struct StubNet : OrderedNet {
  term_typ* v = nullptr;
  wire_typ* stub = nullptr;
  void build(int32_t max_stub) {
    v = db.via(net, 1000, 400, db.through_pad("via", 10));
    routed(a, v, 400);
    routed(v, b, 400);
    stub = db.wire(net, v, c, 1, 10, {{1000, 400}, {2000, 400}, {2000, 0}});
    stub->kind |= wire_flags::kStub;
    net->own_rule = clone_rule(nullptr);
    net->own_rule->reorder = REORDER_DAISY;
    net->own_rule->max_stub = max_stub;
  }
  std::string reported(int* count) {
    return written_by([&](FILE* f) { *count = disp_stub_vio(false, f); });
  }
};

TEST_F(StubNet, AStubLongerThanTheLimitIsReportedOrMarked) {
  build(1000);  // the stub is 1400 long
  int count = 0;
  const std::string text = reported(&count);
  EXPECT_EQ(count, 1);
  EXPECT_NE(text.find("--- Stub Violations for Net N"), std::string::npos) << text;
  // The junction has no name: the pin comes first.
  EXPECT_NE(text.find("From C-1 ("), std::string::npos) << text;
  EXPECT_NE(text.find(",  To Junction ("), std::string::npos) << text;
  EXPECT_NE(text.find("max stub = "), std::string::npos) << text;
  output_capture quiet;
  EXPECT_EQ(disp_stub_vio(true, nullptr), 1);
  EXPECT_TRUE(stub->shape->stateBit(shape_state::kPrecheckMark)) << "the stub is drawn as a violation";
  EXPECT_NE((quiet.err() + quiet.out()).find("1 stub violations are detected"), std::string::npos);
}

TEST_F(StubNet, AStubWithinTheLimitPasses) {
  build(1400);
  int count = -1;
  EXPECT_EQ(reported(&count), "");
  EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

std::string ecl_report() { return written_by(write_net_ecl_reports); }

TEST_F(OrderedNet, TheEclReportShowsTheTreeFromTheSource) {
  a->pin_type = term_pin_type::kSource;
  c->pin_type = term_pin_type::kLoad;
  wire_typ* ab = routed(a, b, 0);
  wire_typ* bc = routed(b, c, 0);
  fromto(a, b, {ab});
  fromto(b, c, {bc});
  const std::string text = ecl_report();
  EXPECT_EQ(text.find("---  ECL Report for NET: N --------------\nTotal Length="), 0u) << text;
  EXPECT_NE(text.find(",  Max S-To-I="), std::string::npos) << "a source and a load:\n" << text;
  EXPECT_NE(text.find("\n\nA-1(S)\nB-1( ) Length "), std::string::npos) << "the tree starts at the source:\n" << text;
  EXPECT_NE(text.find("C-1(L) Length "), std::string::npos) << text;
}

TEST_F(OrderedNet, TheEclReportRefusesANetOutOfOrder) {
  wire_skipping_chain();
  EXPECT_EQ(ecl_report(), "***** Net N is out of order, no report generated.\n\n");
}

}  // namespace
