#include "gui/shell/gcell_graph.h"

#include <cstdint>
#include <vector>

#include "database/layers.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/leaves.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "runtime/display_hooks.h"

namespace {

struct gcell_graph_state {
  ZORWTileView* widget = nullptr;
  int col = -1, row = -1;
};

gcell_graph_state& graph() {
  static gcell_graph_state g;
  return g;
}

// The graph goes with its form: the state must not point at it after.
class graph_view : public ZORWTileView {
 public:
  graph_view(ZORWManager* parent, int rows) : ZORWTileView(parent, rows) {
    beforePaint = refresh_gcell_graph;
    graph() = {this, -1, -1};
  }
  ~graph_view() override { graph() = {}; }
};

// The free share of a capacity: none of none, all of an unused one; a
// use above the capacity shows none free.
double free_share(int capacity, int use) {
  if (capacity == 0) return 0;
  if (use == 0) return 1;
  if (use >= capacity) return 0;
  return static_cast<double>(capacity - use) / capacity;
}

void show_cell(int col, int row) {
  ZORWTileView* w = graph().widget;
  const int n = w->rows();
  std::vector<double> v[ZORWTileView::kValueKinds];
  for (auto& a : v) a.assign(static_cast<size_t>(n), -1.0);
  for (int z = 1; z <= n; ++z) {
    const gtile_typ* t = gtile_grid.at(col, row, z);
    if (!t) continue;
    const size_t i = static_cast<size_t>(z - 1);
    v[ZORWTileView::kTop][i] = free_share(t->band_hy, t->use_hy + t->via_blk_hy);
    v[ZORWTileView::kBottom][i] = free_share(t->band_ly, t->use_ly + t->via_blk_ly);
    v[ZORWTileView::kLeft][i] = free_share(t->band_lx, t->use_lx + t->via_blk_lx);
    v[ZORWTileView::kRight][i] = free_share(t->band_hx, t->use_hx + t->via_blk_hx);
    v[ZORWTileView::kAcrossH][i] = free_share(t->cap_h, t->use_h);
    v[ZORWTileView::kAcrossV][i] = free_share(t->cap_v, t->use_v);
    v[ZORWTileView::kVia][i] = free_share(t->via_cap, t->via_use);
  }
  w->showValues(v[0].data(), v[1].data(), v[2].data(), v[3].data(), v[4].data(), v[5].data(), v[6].data());
  graph().col = col, graph().row = row;
}

// The column (or row) of a coordinate, 0 outside the grid.
int gcell_index(int32_t at, int32_t low, int count) {
  const int32_t size = groute.tile_size;
  if (size <= 0 || at < low || at >= low + int64_t{size} * count) return 0;
  return static_cast<int>((at - low) / size) + 1;
}

}  // namespace

ZORWFormObject* create_gcell_graph(gui_form*, ZORWManager* parent) {
  if (graph().widget) return nullptr;
  return new graph_view(parent, design_layer_count);
}

void show_gcell_at(int x, int y, bool force) {
  if (!graph().widget || !gtile_grid.exists()) return;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  gcell_box(1, 1, &xlo, &ylo, &xhi, &yhi);
  const int col = gcell_index(x, xlo, gtile_grid.cols), row = gcell_index(y, ylo, gtile_grid.rows);
  if (col == 0 || row == 0) return;
  if (!force && col == graph().col && row == graph().row) return;
  show_cell(col, row);
  repaint_form_windows();
}

void refresh_gcell_graph() {
  gcell_graph_state& g = graph();
  if (!g.widget) return;
  // A grid rebuilt or gone since: the cell is shown from it as it is now.
  if (gtile_grid.exists() && g.col > 0) show_cell(g.col, g.row);
  else g.widget->clearValues();
}

void install_gcell_graph() {
  set_tile_view_widget_builder(create_gcell_graph);
  display_hooks.gcell_info_show = show_gcell_at;
}
