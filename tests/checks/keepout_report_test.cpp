// The keepout report: which shapes of the special nets it lists and how a
// keepout's name shows, and the note for a design without keepouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reports/region_reports.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

class KeepoutReport : public ::testing::Test {
 protected:
  void TearDown() override { reset_keepout_reader(); }
  std::string report() {
    {
      output_capture quiet;
      EXPECT_EQ(report_keepouts(""), 0);
    }
    return out.file("keepouts.rpt");
  }
  // A special net carrying one AREA terminal with a rectangle of the owner
  // kind at x.
  static net_typ* keepout_net(const char* name, int owner_kind, int32_t x) {
    net_typ* n = new_special_net(name, true, true, false);
    term_typ* t = design_builder::point(n, AREA, x, 0);
    t->shape = rectangle(owner_kind, x);
    return n;
  }
  static shape_typ* rectangle(int owner_kind, int32_t x) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setObjKind(owner_kind);
    s->setLayers(1, 1);
    s->xlo = x, s->ylo = 0, s->xhi = x + 1000, s->yhi = 1000;
    return s;
  }
  static size_t line_of(const std::string& text, const std::string& type) {
    std::string head = type;
    head.resize(14, ' ');
    return text.find("\n" + head + "Rectangle   ");
  }

  scratch_output_directory out;
  design_builder db{2};
};

TEST_F(KeepoutReport, NoKeepoutsIsFramedWithoutColumnTitles) {
  // A special net whose only shape is no keepout leaves the report empty.
  keepout_net("PIN_LIKE", OBJ_TERM, 0);
  const std::string text = report();
  EXPECT_NE(text.find("**  No Keepouts Currently Defined on Top Level(<structure_descriptor>) **\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Keepout Type"), std::string::npos) << text;
}

TEST_F(KeepoutReport, OwnerKindNamesTheTypeAndOthersAreLeftOut) {
  struct kind_case {
    int owner_kind;
    const char* type;  // null: not listed
  };
  const kind_case cases[] = {
      {OBJ_KEEPOUT, "Keepout"},          {OBJ_BEND_KEEPOUT, "Bend Keepout"},
      {OBJ_VIA_KEEPOUT, "Via Keepout"},  {OBJ_WIRE_KEEPOUT, "Wire Keepout"},
      {OBJ_H_KEEPOUT, "Horiz Keepout"},  {OBJ_V_KEEPOUT, "Vert Keepout"},
      {OBJ_PLACE_KEEPOUT, "Place Keepout"}, {OBJ_ELONGATE_KEEPOUT_2, "Elong Keepout"},
      {OBJ_ELONGATE_KEEPOUT, nullptr},   {OBJ_REGION, nullptr},
  };
  int32_t x = 0;
  for (const kind_case& c : cases) {
    keepout_net(c.type ? c.type : "OTHER", c.owner_kind, x);
    x += 2000;
  }
  const std::string text = report();
  ASSERT_NE(text.find("Keepout Type  Shape Type  Layers  Coordinate List\n"), std::string::npos) << text;
  int listed = 0;
  for (size_t at = text.find("Rectangle   "); at != std::string::npos; at = text.find("Rectangle   ", at + 1)) ++listed;
  EXPECT_EQ(listed, 8) << text;
  for (const kind_case& c : cases) {
    if (!c.type) continue;
    EXPECT_NE(line_of(text, c.type), std::string::npos) << c.type << "\n" << text;
  }
  EXPECT_EQ(text.find("No Keepouts"), std::string::npos) << text;
}

TEST_F(KeepoutReport, PathsAreNotListed) {
  net_typ* n = keepout_net("K", OBJ_KEEPOUT, 0);
  shape_typ* path = rectangle(OBJ_KEEPOUT, 9000);
  path->setShapeKind(PATH);
  n->first_term->shape->next = path;
  const std::string text = report();
  const size_t first = line_of(text, "Keepout");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("Rectangle", first + 20), std::string::npos) << text;
  EXPECT_EQ(text.find("Path"), std::string::npos) << text;
}

// Zoning puts a polygon's area pieces in front of its border and marks the
// first piece as the polygon's start too; the pieces' fields are slab boxes,
// not outline points, so the listing must not change with zoning.
TEST_F(KeepoutReport, ZonedPolygonListsTheSameOutline) {
  // A 1000 x 500 outline with a slot across its middle, as a window leaves.
  const int32_t corners[4][2] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}};
  const int32_t slabs[2][4] = {{0, 0, 1000, 200}, {0, 300, 1000, 500}};
  struct form {
    const char* net;
    bool zoned;
  };
  const form forms[] = {{"BORDER", false}, {"ZONED", true}};
  for (const form& f : forms) {
    net_typ* n = new_special_net(f.net, true, true, false);
    term_typ* t = design_builder::point(n, AREA, 0, 0);
    shape_typ* head = nullptr;
    shape_typ** link = &head;
    if (f.zoned) {
      for (const auto& b : slabs) {
        PolygonPart* piece = polygon_part_rect(t, OBJ_KEEPOUT, b[0], b[1], b[2], b[3], 1, 1);
        piece->setPolygonShape(true);
        piece->setPolygonStart(head == nullptr);
        *link = piece;
        link = &piece->next;
      }
    }
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      PolygonPart* edge = plain_border_edge(f.zoned ? PATH : POLYGON, OBJ_KEEPOUT, corners[i][0], corners[i][1],
                                            corners[j][0], corners[j][1], 1, 1, 0, i == 0);
      edge->setOwner(t, OBJ_KEEPOUT);
      *link = edge;
      link = &edge->next;
    }
    t->shape = head;
  }
  const std::string text = report();
  const std::string head = "\nKeepout       Polygon     ";
  const size_t border = text.find(head);
  ASSERT_NE(border, std::string::npos) << text;
  const size_t zoned = text.find(head, border + 1);
  ASSERT_NE(zoned, std::string::npos) << text;
  const std::string border_block = text.substr(border, zoned - border);
  const std::string zoned_block = text.substr(zoned, text.find("\n=", zoned) + 1 - zoned);
  EXPECT_EQ(zoned_block, border_block) << text;
  // Four corners and the closing one: the first line and two more.
  EXPECT_EQ(std::count(border_block.begin(), border_block.end(), '\n'), 4) << border_block;
  // The pieces themselves are not listed.
  EXPECT_EQ(text.find("\nKeepout", zoned + 1), std::string::npos) << text;
}

TEST_F(KeepoutReport, NamedKeepoutsComeFirstWithTheirName) {
  keepout_net("ANON", OBJ_WIRE_KEEPOUT, 0);
  net_typ* named = keepout_net("VK1", OBJ_VIA_KEEPOUT, 4000);
  design_keepout record;
  record.net = named;
  record.owner_kind = OBJ_VIA_KEEPOUT;
  set_design_keepouts({record});
  const std::string text = report();
  const size_t via = line_of(text, "Via Keepout");
  const size_t wire = line_of(text, "Wire Keepout");
  ASSERT_NE(via, std::string::npos) << text;
  ASSERT_NE(wire, std::string::npos) << text;
  EXPECT_LT(via, wire) << text;
  const std::string via_line = text.substr(via + 1, text.find('\n', via + 1) - via - 1);
  const std::string wire_line = text.substr(wire + 1, text.find('\n', wire + 1) - wire - 1);
  EXPECT_EQ(via_line.substr(via_line.size() - 10), " (ID: VK1)") << via_line;
  EXPECT_EQ(wire_line.find("(ID:"), std::string::npos) << wire_line;
}

}  // namespace
