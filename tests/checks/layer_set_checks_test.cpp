// Whether every via the router may use spans the whole stack: the layer-set
// checks let a short wire between two vias off only when some via does not.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "checks/violation_display.h"
#include "database/library.h"
#include "support/design_builder.h"

namespace {

TEST(LayerSetChecks, AllViasAreThroughOnlyWhenEveryUsableViaSpansTheStack) {
  using ranges = std::vector<std::pair<int, int>>;
  struct via {
    ranges layers;
    bool usable;
  };
  struct through_case {
    const char* name;
    std::vector<via> vias;
    bool all_through;
  };
  const through_case cases[] = {
      {"no via at all", {}, true},
      {"one through via", {{{{1, 4}}, true}}, true},
      {"a through via made of pads on every layer", {{{{1, 1}, {2, 3}, {4, 4}}, true}}, true},
      {"a blind via beside a through via", {{{{1, 4}}, true}, {{{1, 2}}, true}}, false},
      {"a buried via", {{{{2, 3}}, true}}, false},
      {"a blind padstack the router may not use", {{{{1, 4}}, true}, {{{1, 2}}, false}}, true},
  };
  for (const through_case& c : cases) {
    SCOPED_TRACE(c.name);
    design_builder b(4);
    int n = 0;
    for (const via& v : c.vias) {
      const std::string name = "v" + std::to_string(++n);
      b.padstack(name.c_str(), 10, v.layers)->usable_as_via = v.usable;
    }
    EXPECT_EQ(all_vias_are_through(), c.all_through);
  }
}

}  // namespace
