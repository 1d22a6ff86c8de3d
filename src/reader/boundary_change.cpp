#include "reader/boundary_change.h"

#include <vector>

#include "database/figures/design_bounds.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "reader/shape_descriptor.h"
#include "runtime/messages.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"

namespace {

// The design's boxes as they were: undo puts them back.  The outline's
// shapes have undo records of their own.
class bounds_snapshot : public state_snapshot {
 public:
  bounds_snapshot() : design_(design_bounds), signal_(signal_bounds), saved_(saved_pcb_bounds) {}
  state_snapshot* capture_live() const override { return new bounds_snapshot; }
  void restore() const override {
    design_bounds = design_;
    signal_bounds = signal_;
    saved_pcb_bounds = saved_;
  }
  const char* describe() const override { return "design boundary"; }

 private:
  design_box design_, signal_, saved_;
};

bool same_box(const design_box& a, const design_box& b) {
  return a.xlo == b.xlo && a.ylo == b.ylo && a.xhi == b.xhi && a.yhi == b.yhi;
}

// Turns the terminal's outline into the rectangle.  Its first shape stays
// the same record, repositioned, since the reader's boundary state keeps
// a pointer to it; the other path shapes take the other sides and what is
// left over goes.
void reshape_outline(term_typ* term, const design_box& r) {
  shape_typ* head = term->shape;
  const int32_t corners[5][2] = {{r.xlo, r.ylo}, {r.xlo, r.yhi}, {r.xhi, r.yhi}, {r.xhi, r.ylo}, {r.xlo, r.ylo}};
  shape_typ* side = head;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // The next path shape of the chain, dropping whatever else lies
      // between (arcs of a round outline).
      while (side->next && !side->next->isPath()) {
        shape_typ* gone = irtu_remove_next_shape(side);
        irtu_DeleteGPathShape(gone, gone->zoned(), 0);
      }
      if (side->next) {
        side = side->next;
      } else {
        // An outline of three sides gets its fourth.
        shape_typ* added = irtu_CreateShape(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1],
                                            head->diameter, false, head->zlo, 0, 0);
        if (!added) return;
        added->setLayers(head->zlo, head->zhi);
        irtu_reset_term_object_of_shape(added, term, head->objKind());
        irtu_insert_shape_after(side, added);
        if (head->zoned()) irtu_ZoneAddShape(added);
        side = added;
        continue;
      }
    }
    UPositionPath(side, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
  }
  while (side->next) {
    shape_typ* gone = irtu_remove_next_shape(side);
    irtu_DeleteGPathShape(gone, gone->zoned(), 0);
  }
}

}  // namespace

int set_design_boundary(const design_box& rectangle) {
  boundary_state& b = design_boundaries();
  std::vector<term_typ*> outlines;
  auto take = [&outlines](net_typ* net) {
    if (!net) return;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->shape && t->shape->isPath()) outlines.push_back(t);
  };
  take(b.boundary_net);
  for (net_typ* n : b.boundary_nets)
    if (n != b.boundary_net) take(n);
  if (outlines.empty()) {
    emit_message("layerNotFound", "pcb");
    return 1;
  }
  record_state_snapshot(new bounds_snapshot);
  const design_box old = design_bounds;
  for (term_typ* t : outlines) reshape_outline(t, rectangle);
  // The boxes that stood for the old boundary stand for the new one.
  design_bounds = rectangle;
  if (same_box(signal_bounds, old)) signal_bounds = rectangle;
  if (same_box(saved_pcb_bounds, old)) saved_pcb_bounds = rectangle;
  return 0;
}
