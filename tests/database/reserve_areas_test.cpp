// Reserve areas beside the pad rows of fine-pitch components: which rows get
// one, and where it lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/reserve_areas.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "support/design_builder.h"

namespace {

struct reserve_board : ::testing::Test {
  design_builder b{2};
  padstack_typ* top_pad = b.smd_pad("top", 4);
  padstack_typ* bottom_pad = b.padstack("bottom", 4, {{2, 2}});
  padstack_typ* via = b.through_pad("via", 15);
  net_typ* holder = b.net("holder");

  reserve_board() {
    design_builder::zone_test_board();
    top_pad->zlo = top_pad->zhi = 1;
    bottom_pad->zlo = bottom_pad->zhi = 2;
  }
  // A component of pads at the offsets, on the first layer unless listed
  // as on the second.
  place_typ* part(const char* name, const std::vector<std::pair<int32_t, int32_t>>& offsets,
                  const std::vector<int>& second_layer = {}) {
    image_typ* image = b.image(name);
    for (size_t i = 0; i < offsets.size(); ++i) {
      const bool second = std::find(second_layer.begin(), second_layer.end(), static_cast<int>(i)) != second_layer.end();
      b.image_pin(image, std::to_string(i + 1).c_str(), offsets[i].first, offsets[i].second,
                  second ? bottom_pad : top_pad);
    }
    return b.component(name, image, 1000, 1000);
  }
  std::vector<std::vector<int32_t>> areas() const {
    std::vector<std::vector<int32_t>> out;
    for (const term_typ* t = holder->first_term; t; t = t->pterm)
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (s->objKind() == OBJ_RESERVE_AREA) out.push_back({s->xlo, s->ylo, s->xhi, s->yhi, s->dir(), s->zlo});
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(reserve_board, RowsOfMoreThanThreePadsGetAnAreaOneUnitOffTheirCopper) {
  // Four pads above, four below: rows, and the columns at their ends have
  // only two pads each.
  part("U1", {{-30, 40}, {-10, 40}, {10, 40}, {30, 40}, {-30, -40}, {-10, -40}, {10, -40}, {30, -40}});
  EXPECT_EQ(build_via_reserve_areas(via, 46, 50, holder), 2);
  // Pads reach 4 either side of their centres.
  EXPECT_EQ(areas(), (std::vector<std::vector<int32_t>>{{966, 909, 1034, 955, 3, 1}, {966, 1045, 1034, 1091, 3, 1}}));
}

TEST_F(reserve_board, ColumnsGetAreasBesideThem) {
  part("U1", {{50, -15}, {50, -5}, {50, 5}, {50, 15}, {-50, -15}, {-50, -5}, {-50, 5}, {-50, 15}});
  EXPECT_EQ(build_via_reserve_areas(via, 46, 50, holder), 2);
  EXPECT_EQ(areas(), (std::vector<std::vector<int32_t>>{{895, 981, 945, 1019, 1, 1}, {1055, 981, 1105, 1019, 1, 1}}));
}

TEST_F(reserve_board, PartsThatDoNotQualifyGetNone) {
  // Eight pads over two layers; seven pads on one; eight with only three in
  // each row.
  part("TWO", {{-30, 40}, {-10, 40}, {10, 40}, {30, 40}, {-30, -40}, {-10, -40}, {10, -40}, {30, -40}}, {4, 5, 6, 7});
  part("SEVEN", {{-30, 40}, {-10, 40}, {10, 40}, {30, 40}, {-30, -40}, {-10, -40}, {10, -40}});
  part("THREES", {{-20, 40}, {0, 40}, {20, 40}, {-20, -40}, {0, -40}, {20, -40}, {-40, 0}, {40, 0}});
  EXPECT_EQ(build_via_reserve_areas(via, 46, 50, holder), 0);
  EXPECT_TRUE(areas().empty());
}

}  // namespace
