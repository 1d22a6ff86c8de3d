// The Shell sort of the ordering code, the wiring length profile, the net
// order of the network report and the chain length of connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checks/connection_order.h"
#include "checks/wiring_profile.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Counts every occurrence of the text, not only those at the start of a line. The search resumes
// one character after each hit, so the caller's string must be distinctive enough to appear once
// per line.
int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = 0; (at = text.find(start, at)) != std::string::npos; ++at) ++n;
  return n;
}

// 200 connections on one net, of lengths 1 to 200 (in shuffled order).
std::vector<wire_typ*> make_connections(design_builder& db) {
  // Each connection is horizontal, so its Manhattan length is exactly the x difference. The
  // lengths sum to 200 * 201 / 2 = 20100, the total the summary test expects.
  net_typ* n = db.net("N");
  std::vector<int> lengths(200);
  for (int i = 0; i < 200; ++i) lengths[i] = i + 1;
  std::shuffle(lengths.begin(), lengths.end(), std::mt19937(3));
  std::vector<wire_typ*> wires;
  int y = 0;
  for (int length : lengths) {
    term_typ* a = design_builder::point(n, PIN, 1000, 1000 + y);
    term_typ* b = design_builder::point(n, PIN, 1000 + length, 1000 + y);
    wires.push_back(db.connection(n, a, b));
    y += 10;
  }
  return wires;
}

}  // namespace

TEST(ShellSort, SortsKeysWithTheirItemsAscendingOrDescending) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> value(-50, 50);
  for (int count : {0, 1, 2, 13, 14, 41, 300}) {
    SCOPED_TRACE(count);
    // The sort works on elements 1 to count, so both arrays have one more slot and slot 0 stays
    // unused. A count of 0 therefore still gives valid pointers.
    std::vector<double> keys(count + 1);
    std::vector<void*> items(count + 1);
    // Each item remembers the key it came with.
    static double tags[301];
    // The items point into tags, which has room for indexes up to 300. A count above 300 in the
    // list needs a larger array.
    for (int i = 1; i <= count; ++i) {
      keys[i] = tags[i] = value(rng);
      items[i] = &tags[i];
    }
    std::vector<double> down = keys;
    std::vector<void*> down_items = items;
    shell_sort_values(false, count, keys.data(), items.data());
    for (int i = 2; i <= count; ++i) EXPECT_LE(keys[i - 1], keys[i]);
    // The values are compared, not the pointers: 300 keys drawn from 101 possible values must
    // repeat, and the order among equal keys is left open.
    for (int i = 1; i <= count; ++i) EXPECT_EQ(*static_cast<double*>(items[i]), keys[i]);
    // The descending sort leaves the keys negated. Keys 3, -1, 7 come back as -7, -3, 1 with the
    // items for 7, 3, -1, so the keys ascend while the items descend.
    shell_sort_values(true, count, down.data(), down_items.data());
    for (int i = 2; i <= count; ++i) EXPECT_LE(down[i - 1], down[i]) << "negated keys ascend";
    for (int i = 1; i <= count; ++i) EXPECT_EQ(*static_cast<double*>(down_items[i]), -down[i]);
  }
}

TEST(WiringProfile, PercentLinesAndTheLongestConnections) {
  design_builder db{2};
  {
    output_capture quiet;
    reset_units();
    set_master_unit("MIL", 1);
  }
  const std::vector<wire_typ*> wires = make_connections(db);
  {
    output_capture capture;
    wiring_completion_summary(0, -1);
    const std::string out = capture.out();
    // Searching backwards from position 0 can match only there, so this checks that the output
    // begins with the total.
    EXPECT_EQ(out.rfind("# Total wires=200, Manhattan length= 20100.000\n", 0), 0u) << out.substr(0, 200);
    EXPECT_EQ(count_lines(out, "# Percent wires="), 100);
    EXPECT_NE(out.find("# Percent wires=100, length=100 Total wires=200, length=20100.000\n"), std::string::npos);
    for (wire_typ* w : wires) EXPECT_FALSE(w->isSelected());
  }
  {
    output_capture capture;
    // The ten longest sum to 10 * 195.5 = 1955, which is 9.7 percent of 20100 and is printed as 9.
    // The 190 that stay are 95 percent of 200.
    wiring_completion_summary(10, 0);
    const std::string out = capture.out();
    // The ten longest (191 .. 200) hold 1955 of 20100: 9 percent.
    EXPECT_NE(out.find("# Deletion of the 10 longest wires will:\n"
                       "#    Remove 9 percent manhattan wire length=1955.000 \n"
                       "#    Allow a 95 percent wiring completion rate\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(count_lines(out, "# Percent"), 0);
  }
  int selected = 0;
  for (wire_typ* w : wires) {
    const int length = w->termTo()->x - w->termFrom()->x;
    EXPECT_EQ(w->isSelected(), length > 190) << length;
    selected += w->isSelected();
  }
  EXPECT_EQ(selected, 10);
  {
    output_capture quiet;
    // This depends on the selection left by the previous call: the same ten connections are picked
    // again and flipped back.
    wiring_completion_summary(10, 2);  // toggled off again
  }
  for (wire_typ* w : wires) EXPECT_FALSE(w->isSelected());
  // The units are global state, so they are put back for the tests that follow.
  reset_units();
}

TEST(WiringProfile, NoConnectionsPrintsOnlyTheTotal) {
  design_builder db{2};
  output_capture capture;
  wiring_completion_summary(0, -1);
  wiring_completion_summary(5, 0);
  EXPECT_EQ(capture.out(), "# Total wires=0, Manhattan length=     0.000\n# Total wires=0, Manhattan length=     0.000\n");
}

TEST(WiringProfile, ChainLengthAndNetOrder) {
  design_builder db{2};
  net_typ* n = db.net("A");
  struct seg {
    int dx, dy;
    long long length;
  };
  // Lengths are straight-line and whole: 100,100 gives 141 (from 141.42), not the Manhattan 200,
  // and 10,3 gives 10 (from 10.44). The signs of dx and dy do not matter.
  const seg segs[] = {{100, 100, 141}, {30, 40, 50}, {0, 7, 7}, {-9, 0, 9}, {10, 3, 10}};
  guide_typ* chain = nullptr;
  // Points at the link to fill next, so the first guide needs no special case and the chain keeps
  // the order of the table.
  guide_typ** tail = &chain;
  long long total = 0;
  for (const seg& s : segs) {
    guide_typ* g = new_guide(nullptr);
    g->from = design_builder::point(n, PIN, 0, 0);
    g->to = design_builder::point(n, PIN, s.dx, s.dy);
    // A copy cut off from any successor measures this segment alone and leaves the real guide free
    // to be chained.
    guide_typ one = *g;
    one.next = nullptr;
    EXPECT_EQ(guide_chain_length(&one), s.length) << s.dx << "," << s.dy;
    total += s.length;
    *tail = g;
    tail = &g->next;
  }
  EXPECT_EQ(guide_chain_length(chain), total);
  while (chain) {
    // The successor must be read before the guide is freed.
    guide_typ* next = chain->next;
    free_guide(chain);
    chain = next;
  }

  // By name the nets keep the net list's order; by pin count the net with
  // the fewest terminals comes first.
  net_typ* b = db.net("B");
  net_typ* c = db.net("C");
  for (int i = 0; i < 3; ++i) design_builder::point(b, PIN, i, 0);
  design_builder::point(c, PIN, 0, 0);
  std::vector<net_typ*> listed;
  // The expected order is read from the net list itself, so the test does not assume where a new
  // net is inserted.
  for (net_typ* x = net_typ::firstNet(); x; x = x->next) listed.push_back(x);
  EXPECT_EQ(sort_nets_for_network(NET_SORT_BY_NAME), 3);
  EXPECT_EQ(network_net_order(), listed);
  sort_nets_for_network(NET_SORT_BY_PINS);
  // Net A holds ten terminals from the five segments above, B three and C one.
  EXPECT_EQ(network_net_order(), (std::vector<net_typ*>{c, b, n}));
  // Only the selected nets when any is selected.
  b->flags |= net_flags::kSelected;
  EXPECT_EQ(sort_nets_for_network(NET_SORT_BY_NAME), 1);
  EXPECT_EQ(network_net_order(), std::vector<net_typ*>{b});
}
