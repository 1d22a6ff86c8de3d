// Nets: the name table and its special names, the list and the iterator,
// saturating counts and the lazy terminal links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/hash_table.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

std::vector<std::string> net_names() {
  std::vector<std::string> names;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) names.emplace_back(n->name);
  return names;
}

}  // namespace

TEST(Nets, UnusedPinsNamesOneNet) {
  design_builder b;
  net_typ* a = get_net("*UNUSED_PINS*");
  EXPECT_STREQ(a->name, "+UNUSED_PINS+");
  EXPECT_EQ(get_net("+UNUSED_PINS+"), a);
  EXPECT_EQ(find_net("*UNUSED_PINS*"), a);
  EXPECT_EQ(count_nets(), 1);
  EXPECT_EQ(current_net(), a);
}

TEST(Nets, CaseRuleDecidesWhetherNamesDiffer) {
  design_builder b;
  names_case_sensitive = false;
  net_typ* a = get_net("Clk");
  EXPECT_EQ(get_net("CLK"), a);
  EXPECT_EQ(compare_net_name(a, "clk"), 1);
  names_case_sensitive = true;
  net_typ* c = get_net("clk");
  EXPECT_NE(c, a);
  EXPECT_EQ(compare_net_name(a, "clk"), 0);
  EXPECT_EQ(count_nets(), 2);
  names_case_sensitive = false;
}

TEST(Nets, WildcardWarningOncePerRun) {
  design_builder b;
  output_capture cap;
  get_net("A*1");
  get_net("B*2");
  std::string err = cap.err() + cap.out();
  size_t first = err.find("appears in a net name");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("appears in a net name", first + 1), std::string::npos);
  EXPECT_TRUE(nets_use_wildcard_char());
}

TEST(Nets, UnlinkKeepsHeadAndTail) {
  design_builder b;
  net_typ* only = get_net("only");
  only->unlink();
  EXPECT_EQ(net_typ::firstNet(), nullptr);
  // The tail went with it: a new net becomes head and tail.
  net_typ* a = get_net("a");
  net_typ* c = get_net("c");
  EXPECT_EQ(net_names(), (std::vector<std::string>{"a", "c"}));
  c->unlink();  // the tail: the next net appends after its predecessor
  get_net("d");
  EXPECT_EQ(net_names(), (std::vector<std::string>{"a", "d"}));
  net_typ stray;
  stray.unlink();  // not in the list: nothing changes
  EXPECT_EQ(net_names(), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(a->release(true, false));
  EXPECT_FALSE(a->release(true, false));  // no longer in the table
  EXPECT_EQ(find_net("a"), nullptr);
}

TEST(Nets, SortByNameRebuildsTheTable) {
  design_builder b;
  for (const char* n : {"n10", "n2", "N1"}) get_net(n);
  sort_nets_by_name();
  EXPECT_EQ(net_names(), (std::vector<std::string>{"N1", "n2", "n10"}));
  get_net("n3");  // the tail moved with the sort
  EXPECT_EQ(net_names().back(), "n3");
  EXPECT_NE(find_net("n10"), nullptr);
}

TEST(Nets, IteratorJoinsTheSpecialNets) {
  design_builder b;
  new_special_net("sp_net1", true, false, false);  // special but not unassigned: skipped
  net_typ* s2 = new_special_net("sp_net2", true, false, true);
  net_iter it;
  EXPECT_EQ(it.first(false), nullptr);
  EXPECT_EQ(it.first(true), s2);
  EXPECT_EQ(it.next(), nullptr);
  net_typ* a = get_net("a");
  std::vector<net_typ*> seen;
  for (net_typ* n = it.first(true); n; n = it.next()) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<net_typ*>{a, s2}));
  EXPECT_FALSE(net_typ::isSpecialNet(nullptr));
}

TEST(Nets, PinCountSaturates) {
  design_builder b;
  net_typ* n = get_net("big");
  std::vector<term_typ*> pins;
  for (int i = 0; i < 32768; ++i) {
    pins.push_back(make_terminal(i % 2 ? PIN : SMD));
    n->addTerm(pins.back());
  }
  EXPECT_EQ(n->pinCount(), 32767);
  EXPECT_TRUE(n->hasMorePinsThan(32766));
  EXPECT_FALSE(n->hasMorePinsThan(32767));
  term_typ* via = make_terminal(VIA);
  net_typ* other = get_net("other");
  other->addTerm(via);
  EXPECT_EQ(other->pinCount(), 0);  // vias are not pins
  EXPECT_EQ(other->staleTerms(), 1);
}

TEST(Nets, StaleTerminalCountSaturatesAndRebuilds) {
  design_builder b;
  padstack_typ* pad = b.through_pad("p", 10);
  net_typ* n = b.net("n");
  term_typ* v[4];
  for (int i = 0; i < 4; ++i) v[i] = b.via(n, 100 * i, 0, pad);
  EXPECT_EQ(n->staleTerms(), 3);
  n->flags2 |= net_flags::kCliquesValid;
  v[0]->setLinksStale(true, true);  // at 3 nothing moves
  EXPECT_EQ(n->staleTerms(), 3);
  EXPECT_TRUE(n->flags2 & net_flags::kCliquesValid);
  wire_typ* w = add_wire(v[0], v[1], 0, 0, n, nullptr, nullptr, false);
  n->rebuildTermLinks();
  EXPECT_EQ(n->staleTerms(), 0);
  EXPECT_EQ(v[0]->wireLinks()->item, w);
  EXPECT_EQ(v[1]->wireLinks()->item, w);
  EXPECT_FALSE(v[1]->linksStale());
  // A set counter over current terminals is only cleared.
  n->setStaleTerms(2);
  n->rebuildTermLinks();
  EXPECT_EQ(n->staleTerms(), 0);
  EXPECT_EQ(v[0]->linkCount(), 1);
}

TEST(Nets, AddWireSaturatesAndMarks) {
  design_builder b;
  net_typ* n = b.net("n");
  n->flags |= net_flags::kFixed | net_flags::kSuperValid;
  n->connection_count = 32766;
  term_typ* a = b.via(n, 0, 0, nullptr);
  term_typ* c = b.via(n, 10, 0, nullptr);
  net_changed_flag = design_modified_flag = false;
  wire_typ* w1 = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  EXPECT_EQ(n->connection_count, 32767);
  EXPECT_TRUE(w1->fixed());  // a fixed net protects its wires
  EXPECT_FALSE(n->flags & net_flags::kSuperValid);
  EXPECT_TRUE(n->flags & net_flags::kChanged);
  EXPECT_TRUE(net_changed_flag && design_modified_flag);
  trace_output_on = true;
  output_capture cap;
  add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  trace_output_on = false;
  const std::string out = cap.out();
  EXPECT_EQ(n->connection_count, 32767);
  // One warning until an addition below the limit arms it again.
  size_t at = out.find("Exceeded max number of wires for net n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.find("Exceeded", at + 1), std::string::npos);
  EXPECT_EQ(count_net_wires(n), 3);
}

TEST(Nets, TermBoxSkipsPowerNets) {
  design_builder b;
  net_typ* n = b.net("n");
  n->updateTermBox();
  EXPECT_EQ(n->box_xlo, 2147483647);
  EXPECT_EQ(n->box_xhi, -2147483647);
  b.via(n, -5, 7, nullptr);
  b.via(n, 20, -3, nullptr);
  n->updateTermBox();
  EXPECT_EQ(n->box_xlo, -5);
  EXPECT_EQ(n->box_ylo, -3);
  EXPECT_EQ(n->box_xhi, 20);
  EXPECT_EQ(n->box_yhi, 7);
  net_typ* p = b.net("gnd");
  p->flags |= net_flags::kPowerNet;
  b.via(p, 1, 1, nullptr);
  p->updateTermBox();
  EXPECT_EQ(p->box_xlo, 0);  // untouched
}

TEST(Nets, VerifyLinkReportsBrokenLinks) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* a = b.via(n, 0, 0, nullptr);
  term_typ* c = b.via(n, 10, 0, nullptr);
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, false);
  n->rebuildTermLinks();
  trace_output_on = true;
  {
    output_capture cap;
    verify_link(n);
    EXPECT_EQ(cap.out(), "");
  }
  a->removeLink(w);
  {
    output_capture cap;
    verify_link(n);
    EXPECT_NE(cap.out().find("Didn't find wire"), std::string::npos);
  }
  trace_output_on = false;
  // The marks are cleared again.
  EXPECT_EQ(c->wireLinks()->item, w);
}
