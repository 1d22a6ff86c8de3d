// A bundle member's global path fitted at its ends: path pieces stretched
// over the rectangles next to them, and the end rectangles at via and pin
// terminals.
#include <gtest/gtest.h>

#include <string>

#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/gpath_ends.h"
#include "route/global/groute_stages.h"
#include "database/net.h"
#include "database/wire.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

gpath_typ* path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int dir) {
  gpath_typ* g = create_path_gpath(nullptr, OBJ_WIRE, x1, y1, x2, y2, w, dir, 1);
  g->setDir(dir);
  return g;
}

gpath_typ* rect(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int dir, int zlo = 1, int zhi = 1) {
  gpath_typ* g = create_rect_gpath(nullptr, OBJ_WIRE, xlo, ylo, xhi, yhi, zlo, zhi);
  g->setDir(dir);
  return g;
}

TEST(global_view, TheDebugPrintOfAConnectionListsEachPieceOfItsGlobalPath) {
  design_builder db(2);
  net_typ* n = db.net("N1");
  term_typ* a = design_builder::point(n, PIN, 100, 200);
  term_typ* b = design_builder::point(n, PIN, 900, 600);
  wire_typ* conn = db.connection(n, a, b);
  // The chain from the connection's start: east, then north.
  gpath_typ* east = rect(50, 150, 950, 250, DIR_E);
  gpath_typ* north = rect(850, 150, 950, 650, DIR_N);
  east->setNext(north);
  conn->gpaths = east;
  std::string out, err;
  {
    output_capture capture;
    groute_debug_gwires(conn, "failed");
    out = capture.out();
    err = capture.err();
  }
  std::string shapes;
  for (const gpath_typ* g = conn->gpaths; g; g = g->nextGPath()) {
    output_capture one;
    groute_debug_gwire_shape(g);
    shapes += one.out();
  }
  EXPECT_NE(shapes.find('\n'), shapes.rfind('\n')) << "one line a piece: " << shapes;
  EXPECT_EQ(out.find("failed \n" + shapes), 0u) << out;
  // No one is at a terminal here, so the view's pause is answered for the
  // user and said on standard error.
  EXPECT_NE(err.find("Now hit continue!!!"), std::string::npos) << "then the connection's debug view: " << err;
  conn->gpaths = nullptr;
  delete_gpath(north);
  delete_gpath(east);
}

TEST(gpath_ends, APathPieceIsStretchedOverTheRectanglesNextToIt) {
  struct c {
    int rect_dir;
    int32_t ylo, yhi, pt_y, size_y;
  };
  // A northward piece of width 10 from y 100 to 200 beside a rectangle
  // from y 80 to 220: an eastward rectangle stretches it, a northward one
  // (the same axis) leaves it alone.
  const c cases[] = {{DIR_E, 80, 220, 85, 215}, {DIR_N, 95, 205, 100, 200}};
  for (const c& k : cases) {
    gpath_typ* p = path(50, 100, 50, 200, 10, DIR_N);
    gpath_typ* r = rect(0, 80, 100, 220, k.rect_dir);
    p->next = r;
    gpath_fit_to_rects(p);
    EXPECT_EQ(p->ylo, k.ylo);
    EXPECT_EQ(p->yhi, k.yhi);
    EXPECT_EQ(p->ypt, k.pt_y);
    EXPECT_EQ(p->ysize, k.size_y);
    delete_gpath_chain(p, false);
  }
}

TEST(gpath_ends, AViaEndGetsAJoiningRectangleAndAPinEndOnlyItsLayers) {
  design_builder fresh{4};
  net_typ* n = fresh.net("N");
  term_typ* via = design_builder::point(n, VIA, 0, 0);
  term_typ* pin = design_builder::point(n, PIN, 500, 0);
  via->zlo = 1, via->zhi = 4;
  pin->zlo = 3, pin->zhi = 3;
  gpath_typ* start = rect(-20, -20, 20, 20, DIR_E, 1, 1);
  gpath_typ* mid = path(20, 0, 480, 0, 8, DIR_E);
  gpath_typ* end = rect(480, -20, 520, 20, DIR_E, 1, 1);
  start->next = mid;
  mid->next = end;
  gpath_typ* chain = start;
  const box_typ from_box{-100, -10, 100, 10};  // wider than high: grown in y by the path's width
  const box_typ to_box{490, -5, 510, 5};
  bundle_gpath_ends(&chain, via, pin, from_box, to_box);
  ASSERT_NE(chain, start);
  EXPECT_EQ(chain->next, start);
  EXPECT_EQ(chain->shapeKind(), RECTANGLE);
  EXPECT_EQ(chain->xlo, -20);
  EXPECT_EQ(chain->ylo, -18);
  EXPECT_EQ(chain->xhi, 20);
  EXPECT_EQ(chain->yhi, 18);
  EXPECT_EQ(chain->zlo, 1);
  EXPECT_EQ(chain->zhi, 4);
  EXPECT_EQ(end->next, nullptr);  // no rectangle added at the pin
  EXPECT_EQ(end->zlo, 3);
  EXPECT_EQ(end->zhi, 3);
  delete_gpath_chain(chain, false);
}

}  // namespace
