// The report of connections still to route: which guides count as owed, and
// how the lines of several nets are framed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "reports/route_reports.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

class UnconnectionReport : public ::testing::Test {
 protected:
  // A net of two bare pins at (x, 0) and (x + 1000, 0) and the guide between.
  wire_typ* guide(const char* name, int32_t x) {
    net_typ* n = db.net(name);
    term_typ* a = design_builder::point(n, PIN, x, 0);
    term_typ* b = design_builder::point(n, PIN, x + 1000, 0);
    return db.connection(n, a, b);
  }
  std::string report() {
    {
      output_capture quiet;
      EXPECT_EQ(report_unconn(nullptr), 0);
    }
    std::ifstream in(output_dir.path() + "/unconn.rpt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  design_builder db{2};
  scratch_output_directory output_dir;
};

}  // namespace

TEST_F(UnconnectionReport, ListsOnlyTheGuidesRoutingStillOwes) {
  guide("owed", 0);
  guide("protected", 10000)->setProtectedMark(true);
  guide("deleted", 20000)->setType(WIRE_DELETED);
  guide("fixed_net", 30000)->net()->flags |= net_flags::kFixed;
  {
    net_typ* n = db.net("self_link");
    term_typ* a = design_builder::point(n, PIN, 40000, 0);
    db.connection(n, a, a);
  }
  {
    net_typ* n = db.net("routed");
    term_typ* a = design_builder::point(n, PIN, 50000, 0);
    term_typ* b = design_builder::point(n, PIN, 51000, 0);
    db.wire(n, a, b, 1, 10, {{50000, 0}, {51000, 0}});
  }

  {
    // A guide already drawn as an escape is no connection still owed.
    net_typ* n = db.net("escape");
    term_typ* a = design_builder::point(n, PIN, 60000, 0);
    term_typ* b = design_builder::point(n, PIN, 61000, 0);
    db.connection(n, a, b)->attributes |= wire_attr::kFanout;
  }

  // A pin's guide to itself is a power anchor, owed its way to the plane:
  // listed as the routing summary counts it.
  const std::string text = report();
  EXPECT_TRUE(has(text, "\n 2 unrouted connections\n\n")) << text;
  EXPECT_TRUE(has(text, "  Net owed :\n")) << text;
  EXPECT_TRUE(has(text, "  Net self_link :\n")) << text;
  for (const char* skipped : {"protected", "deleted", "fixed_net", "routed", "escape"})
    EXPECT_FALSE(has(text, std::string("Net ") + skipped + " :")) << skipped << "\n" << text;
}

TEST_F(UnconnectionReport, SeparatesNetsAndClosesEachFrame) {
  wire_typ* first = guide("A", 0);
  db.connection(first->net(), first->to, design_builder::point(first->net(), PIN, 3000, 0));
  guide("B", 10000);

  const std::string rule = "----------------------------------------\n";
  const std::string text = report();
  const size_t a = text.find("  Net A :\n");
  const size_t b = text.find("  Net B :\n");
  ASSERT_NE(a, std::string::npos) << text;
  ASSERT_NE(b, std::string::npos) << text;
  EXPECT_EQ(text.find("  Net A :\n", a + 1), std::string::npos) << "net A is named once\n" << text;
  EXPECT_TRUE(has(text, "\n 3 unrouted connections\n\n" + rule + "  Net A :\n")) << text;
  EXPECT_EQ(text.compare(b - rule.size(), rule.size(), rule), 0) << "a rule before the second net\n" << text;
  EXPECT_TRUE(has(text, "\n" + rule + "===========================================================\n")) << text;

  // Once nothing is owed the count gives way to the starred note.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->flags |= net_flags::kFixed;
  const std::string none = report();
  EXPECT_TRUE(has(none, "** No unrouted connections *\n")) << none;
  EXPECT_FALSE(has(none, "unrouted connections\n\n")) << none;
}
