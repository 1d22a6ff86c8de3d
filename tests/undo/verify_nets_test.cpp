// Consistency checks of nets and wires: engineering mode only, capped
// reports, and the cases that must or must not be reported.
#include <gtest/gtest.h>

#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/units.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "database/verify_nets.h"

namespace {

// Builds small nets with design_builder, runs the net, wire and zone checks on them and matches
// the text they print. The fixture turns view_engr on and clears the report counters around each
// test, because reports are capped and a used-up counter would hide later ones. Tests that verify
// several times in one body therefore call reset_verify_counters() in between. An output_capture
// must be alive while a check runs, and its text is read before it goes out of scope.
size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Advancing by one counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct verify_fixture : ::testing::Test {
  design_builder b{2};
  verify_fixture() {
    reset_verify_counters();
    view_engr = true;
  }
  // Sets view_engr to false rather than to its earlier value, so a test may clear the flag itself.
  ~verify_fixture() override {
    view_engr = false;
    reset_verify_counters();
  }
  static term_typ* term(net_typ* n, int kind, int32_t x, int32_t y, int lo = 1, int hi = 2) {
    term_typ* t = make_terminal(kind);
    t->init(x, y, lo, hi, 0.0);
    n->addTerm(t);
    return t;
  }
  // Only standard output is returned; text sent to the error stream does not reach the caller.
  static std::string verify(net_typ* n) {
    output_capture cap;
    irt_verify_net(n);
    return cap.out();
  }
};

// The self-wire and the lone via are both reported when view_engr is on, as later tests show, so
// the silence here comes from the flag alone.
TEST_F(verify_fixture, NothingOutsideEngineeringMode) {
  net_typ* n = b.net("N");
  term_typ* p = term(n, PIN, 0, 0);
  b.connection(n, p, p);
  term(n, VIA, 100, 100);
  view_engr = false;
  output_capture cap;
  irt_verify_net(n);
  verify_all_nets();
  irt_verify_wire(n->first_wire, false);
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
}

TEST_F(verify_fixture, ReportsAreCappedAtFive) {
  int counter = 0;
  output_capture cap;
  int allowed = 0;
  // Calls one to five return true and calls six and seven false, while the notice is printed just
  // once.
  for (int i = 0; i < 7; ++i) allowed += count_limited_message(&counter, 5) ? 1 : 0;
  EXPECT_EQ(allowed, 5);
  EXPECT_EQ(cap.out(),
            "## The following message has reached a max count of 5 and will not appear again:\n");
}

TEST_F(verify_fixture, SixDanglingViasReportFive) {
  net_typ* n = b.net("N");
  term(n, PIN, 0, 0);
  // The vias stand at x = 1000 to 6000, so none shares a place with the pin or with another via.
  for (int i = 0; i < 6; ++i) term(n, VIA, 1000 * (i + 1), 0);
  std::string out = verify(n);
  EXPECT_EQ(count_of(out, "is a dangling VIA"), 5u) << out;
  size_t notice = out.find("## The following message has reached a max count of 5");
  ASSERT_NE(notice, std::string::npos);
  // The notice stands right before the fifth report.
  EXPECT_EQ(count_of(out.substr(0, notice), "is a dangling VIA"), 4u);
}

TEST_F(verify_fixture, SelfWireReportedUnlessOrphanNet) {
  for (const char* name : {"Orphan_net", "OTHER"}) {
    SCOPED_TRACE(name);
    reset_verify_counters();
    net_typ* n = b.net(name);
    term_typ* p = term(n, PIN, 0, 0);
    b.connection(n, p, p);
    std::string out = verify(n);
    bool expected = std::string(name) != "Orphan_net";
    EXPECT_EQ(out.find("has termfrom==termto") != std::string::npos, expected) << out;
  }
}

TEST_F(verify_fixture, ZeroLengthWires) {
  struct row {
    int a, b;
    int alo, ahi, blo, bhi;
    bool reported;
  } rows[] = {
      {PIN, VIA, 1, 1, 1, 1, false},  // a via on a pin
      {VIA, VIA, 1, 1, 1, 1, true},   // two vias on one layer
      {VIA, VIA, 1, 2, 1, 2, false},  // not a single layer
      {XYZ, XYZ, 2, 2, 2, 2, true},
  };
  for (const row& r : rows) {
    // Both VIA rows give the same trace number; the layers tell them apart.
    SCOPED_TRACE(r.a * 10 + r.b);
    reset_verify_counters();
    design_builder local(2);
    net_typ* n = local.net("Z");
    term_typ* p = term(n, r.a, 50, 50, r.alo, r.ahi);
    term_typ* q = term(n, r.b, 50, 50, r.blo, r.bhi);
    local.connection(n, p, q);
    std::string out = verify(n);
    EXPECT_EQ(out.find("has zero length") != std::string::npos, r.reported) << out;
  }
}

TEST_F(verify_fixture, RedundantPowerAnchorOnce) {
  net_typ* n = b.net("GND");
  n->flags |= net_flags::kPowerNet;
  term_typ* p = term(n, PIN, 0, 0);
  b.connection(n, p, p);
  b.connection(n, p, p);
  std::string out = verify(n);
  // Two self-wires give one report: a single anchor is accepted and only the extra one is
  // redundant.
  EXPECT_EQ(count_of(out, "is redundant power anchor"), 1u) << out;
  EXPECT_EQ(out.find("has termfrom==termto"), std::string::npos) << out;
  // The net may silence it.
  reset_verify_counters();
  // Both self-wires are still in place and the counters are fresh, so only this bit can account
  // for the silence.
  n->flags2 |= 1u << 27;
  EXPECT_EQ(verify(n).find("redundant power anchor"), std::string::npos);
}

TEST_F(verify_fixture, UnreachableTerminalsAndForeignEnds) {
  net_typ* n = b.net("N");
  term_typ* p = term(n, PIN, 0, 0);
  term_typ* q = term(n, PIN, 100, 0);
  net_typ* other = b.net("M");
  term_typ* r = term(other, PIN, 200, 0);
  std::string out = verify(n);
  // Two unconnected pins give one report for the pair, not one from each side.
  EXPECT_EQ(count_of(out, "cannot be reached from term"), 1u) << out;
  wire_typ* w = b.connection(n, p, q);
  reset_verify_counters();
  out = verify(n);
  EXPECT_EQ(out.find("cannot be reached from term"), std::string::npos) << out;
  EXPECT_EQ(out.find("REAL TROUBLE"), std::string::npos) << out;
  // A wire whose end belongs to another net.
  w->setTermsRaw(p, r);
  reset_verify_counters();
  out = verify(n);
  EXPECT_NE(out.find("## REAL TROUBLE: pwire->termTo() <"), std::string::npos) << out;
  EXPECT_NE(out.find("but has termto"), std::string::npos) << out;
  w->setTermsRaw(p, q);
}

TEST_F(verify_fixture, ZonedWireShapesMustBeReachableFromTheNetList) {
  // The zone index can outlive a test, so it is built only if absent. The bounds must be set
  // before zone_first_use() and must contain the wire's coordinates.
  if (!route_zone_index()->built()) {
    design_bounds = design_box{0, 0, 100000, 100000};
    pseudo_inch = 40960;
    zone_first_use();
  }
  net_typ* n = b.net("Z");
  term_typ* p = term(n, PIN, 1000, 1000, 1, 1);
  term_typ* q = term(n, PIN, 5000, 1000, 1, 1);
  wire_typ* w = b.wire(n, p, q, 1, 100, {{1000, 1000}, {5000, 1000}});
  for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s);
  {
    output_capture cap;
    verify_all_zoned_shape_p_objects();
    EXPECT_EQ(cap.out(), "");
  }
  // The wire drops out of its net's list while its shape stays zoned.
  n->first_wire = w->next_in_net;
  {
    output_capture cap;
    verify_all_zoned_shape_p_objects();
    std::string out = cap.out();
    EXPECT_NE(out.find("### wire "), std::string::npos) << out;
    EXPECT_NE(out.find(" not found in wire list for its net "), std::string::npos) << out;
  }
  // first_wire still holds the wire that followed w, so this link must be restored first; in the
  // other order w would point to itself.
  w->next_in_net = n->first_wire;
  n->first_wire = w;
  // Takes the shapes out of the shared index, so that later zone checks do not meet them.
  for (shape_typ* s = w->shape; s; s = s->next) unzone_shape(s);
}

TEST_F(verify_fixture, ExcludedNetIsSkipped) {
  net_typ* n = b.net("N");
  term(n, VIA, 0, 0);
  // Without this bit the lone via would be reported as dangling.
  n->flags2 |= 1u;
  EXPECT_EQ(verify(n), "");
}

TEST_F(verify_fixture, TermReferenceText) {
  net_typ* n = b.net("N");
  term_typ* v = term(n, VIA, 12, -7);
  std::string text = format_term_ref(v);
  // rfind limited to position 0 tests for a prefix.
  EXPECT_EQ(text.rfind("via<0x", 0), 0u) << text;
  EXPECT_NE(text.find(">  @ (12, -7)"), std::string::npos) << text;
  // Three descriptions can stand in one report.
  const char* a = format_term_ref(v);
  // The null call must also return a pointer of its own, distinct from those before and after it.
  const char* b2 = format_term_ref(nullptr);
  const char* c = format_term_ref(v);
  EXPECT_NE(a, b2);
  EXPECT_NE(b2, c);
  EXPECT_NE(a, c);
}

}  // namespace
