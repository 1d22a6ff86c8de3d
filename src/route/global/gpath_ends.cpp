/*
 * Adjusts the pieces of a bundle member's path so that they meet their neighbours and the
 * terminals. gpath_fit_to_rects walks neighbouring pairs and lengthens paths over rectangles,
 * while bundle_gpath_ends handles the two outer ends and may insert new rectangles, which can
 * replace the head of the chain. Both edit the chain in place.
 */
#include "route/global/gpath_ends.h"

#include <algorithm>

#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"

namespace {

bool along_y(int dir) { return dir == DIR_N || dir == DIR_S; }
bool along_x(int dir) { return dir == DIR_E || dir == DIR_W; }

// Packs the low layer into bits 0 to 4 of gpath_word and the high layer into bits 5 to 9, leaving
// the higher bits alone. Layers 2 and 3 give 2 + 96 = 98; a layer above 31 would lose its upper
// bits.
void set_gpath_layers(gpath_typ* g, int lo, int hi) {
  g->gpath_word = (g->gpath_word & ~1023u) | (static_cast<uint32_t>(lo) & 31u) | ((static_cast<uint32_t>(hi) & 31u) << 5);
}

gpath_typ* last_of(gpath_typ* g) {
  while (g && g->nextGPath()) g = g->nextGPath();
  return g;
}

// The end at a terminal: a via gets a rectangle joining the path to the
// bundle terminal's area; a pin's end rectangle takes the pin's layers when
// it misses them.
void fit_end(gpath_typ** chain, gpath_typ* q, bool at_from, const term_typ* t, const box_typ& box, int32_t margin) {
  if (!t || !q) return;
  if (t->node() == VIA) {
    box_typ b{};
    // Nothing is added when the end piece is a path or when the areas do not meet.
    if (q->shapeKind() != RECTANGLE || !bundle_end_box_overlap(box, q, margin, &b)) return;
    gpath_typ* r = create_rect_gpath(nullptr, OBJ_WIRE, b.xlo, b.ylo, b.xhi, b.yhi, t->zlo, t->zhi);
    r->setDir(0);
    // The range is held both in the shape's own layers and in gpath_word, so the two are set
    // together.
    set_gpath_layers(r, t->zlo, t->zhi);
    if (at_from) {
      r->next = *chain;
      *chain = r;
    } else {
      r->next = q->next;
      q->next = r;
    }
    return;
  }
  // Only a complete miss is corrected. A rectangle that shares even one layer with the pin keeps
  // its range.
  if (q->shapeKind() == RECTANGLE && (q->zhi < t->zlo || q->zlo > t->zhi)) {
    q->setLayers(t->zlo, t->zhi);
    set_gpath_layers(q, t->zlo, t->zhi);
  }
}

}  // namespace

void gpath_extend_to_rect(const gpath_typ* r, gpath_typ* p) {
  const int32_t w = p->diameter;
  const int d = p->dir();
  if (along_y(d)) {
    // A rectangle running along the same axis does not stretch the path.
    if (along_y(r->dir())) return;
    // The box edge goes to the rectangle's edge, but the centre line end stops half a width short
    // of it. A path of width 10 heading north whose rectangle starts at y 0 gets ypt 5 and ylo 0.
    // Which end point is the lower one depends on the direction. The path never shrinks.
    if (r->ylo < p->ylo) {
      (d == DIR_N ? p->ypt : p->ysize) = r->ylo + w / 2;
      p->ylo = r->ylo;
    }
    if (r->yhi > p->yhi) {
      (d == DIR_N ? p->ysize : p->ypt) = r->yhi - w / 2;
      p->yhi = r->yhi;
    }
  } else if (along_x(d)) {
    if (along_x(r->dir())) return;
    if (r->xlo < p->xlo) {
      (d == DIR_E ? p->xpt : p->xsize) = r->xlo + w / 2;
      p->xlo = r->xlo;
    }
    if (r->xhi > p->xhi) {
      (d == DIR_E ? p->xsize : p->xpt) = r->xhi - w / 2;
      p->xhi = r->xhi;
    }
  }
}

void gpath_fit_to_rects(gpath_typ* first) {
  for (gpath_typ* p = first; p; p = p->nextGPath()) {
    gpath_typ* n = p->nextGPath();
    if (!n) break;
    const bool pr = p->shapeKind() == RECTANGLE, nr = n->shapeKind() == RECTANGLE;
    // Only mixed pairs matter. A path between two rectangles is stretched twice, once towards
    // each.
    if (pr && !nr) gpath_extend_to_rect(p, n);
    else if (nr && !pr) gpath_extend_to_rect(n, p);
  }
}

bool bundle_end_box_overlap(const box_typ& g, const gpath_typ* q, int32_t d, box_typ* out) {
  box_typ grown = g;
  // A box of x 0..100, y 0..10 with d = 5 grows to y -5..15. A square box grows in x.
  if (g.xhi - g.xlo > g.yhi - g.ylo) grown.ylo -= d, grown.yhi += d;
  else grown.xlo -= d, grown.xhi += d;
  // Boxes that merely share an edge still meet, so the result can have zero width. On false, out
  // is left unwritten.
  if (grown.xhi < q->xlo || q->xhi < grown.xlo || grown.yhi < q->ylo || q->yhi < grown.ylo) return false;
  out->xlo = std::max(grown.xlo, q->xlo), out->ylo = std::max(grown.ylo, q->ylo);
  out->xhi = std::min(grown.xhi, q->xhi), out->yhi = std::min(grown.yhi, q->yhi);
  return true;
}

void bundle_gpath_ends(gpath_typ** chain, const term_typ* from, const term_typ* to, const box_typ& from_box,
                       const box_typ& to_box) {
  if (!chain || !*chain) return;
  // The first path piece supplies the margin for both ends; -1 means none was found, and each end
  // then uses its own narrow side.
  int32_t width = -1;
  for (gpath_typ* g = *chain; g && width < 0; g = g->nextGPath())
    if (g->shapeKind() == PATH) width = g->diameter;
  auto margin = [width](const gpath_typ* q) {
    return width >= 0 ? width : std::min(q->xhi - q->xlo, q->yhi - q->ylo);
  };
  gpath_typ* first = *chain;
  fit_end(chain, first, true, from, from_box, margin(first));
  // Looked up again from *chain, since the from end may have put a new rectangle in front. In a
  // chain of one piece, that piece serves as both ends.
  gpath_typ* last = last_of(*chain);
  fit_end(chain, last, false, to, to_box, margin(last));
}
