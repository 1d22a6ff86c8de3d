#include "place/model/place_grid_checks.h"

#include <cmath>
#include <cstdio>

#include "database/component.h"
#include "database/library.h"
#include "place/model/place_model.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/shell_state.h"
#include "runtime/units.h"

namespace {

// How many cells of the value fit across the placement boundary, and how
// many of them lie inside its ring of border cells.
struct boundary_cells {
  int32_t extent_a = 0, extent_b = 0;
  int32_t cells_a = 0, cells_b = 0;
  double border = 0.0, interior = 0.0;
};

boundary_cells cells_of(int32_t value) {
  boundary_cells c;
  // Without a placement boundary the board is the area to fill: a zero
  // extent would refuse every value.
  const design_box area = plc_placement_area();
  c.extent_a = area.xhi - area.xlo;
  c.extent_b = area.yhi - area.ylo;
  c.cells_a = c.extent_a / value;
  c.cells_b = c.extent_b / value;
  c.border = 2.0 * (static_cast<double>(c.cells_a) + c.cells_b) - 4.0;
  c.interior = static_cast<double>(c.cells_a) * c.cells_b - c.border;
  return c;
}

bool room_for_sizable(const boundary_cells& c) {
  return c.border > 0 && plc_sizable_components < c.interior;
}

// The largest value that would leave room for count components, measured
// along the extent with fewer cells.
double recommended_value(const boundary_cells& c, int count) {
  int32_t extent = c.cells_a < c.cells_b ? c.extent_a : c.extent_b;
  return to_user_units(extent) / (std::sqrt(static_cast<double>(count)) + 3.0);
}

// True when the user answers that the value is to be dropped.
bool user_drops_value(int32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.4f", to_user_units(value));
  return ask_message(true, "okToResetPlcGrid", text, current_unit_name(), "large") == 0;
}

}  // namespace

int check_plc_grid_large(int32_t grid, int ask) {
  if (grid == 0) return 0;
  boundary_cells c = cells_of(grid);
  if (room_for_sizable(c)) return 0;
  if (ask == 1) {
    char text[64];
    std::snprintf(text, sizeof text, c.cells_a < c.cells_b ? "%7.4f" : "%8.4f",
                  recommended_value(c, plc_sizable_components));
    emit_message("gridTooLarge", text, current_unit_name());
  }
  if (do_file_depth > 0) return 0;
  if (ask != 1) return 1;
  return user_drops_value(grid) ? 1 : 0;
}

int check_plc_grid_cells(int32_t grid) {
  if (grid == 0) return 0;
  boundary_cells c = cells_of(grid);
  return c.cells_a <= 2 || c.cells_b <= 2 ? 1 : 0;
}

int check_image_site_large(int32_t site, const link_typ* images, int) {
  if (site == 0) return 0;
  boundary_cells c = cells_of(site);
  if (room_for_sizable(c)) return 0;
  for (const link_typ* l = images; l; l = l->next) {
    const auto* image = static_cast<const image_typ*>(l->item);
    int count = 0;
    for (const place_typ* p = place_typ::firstPlace(); p; p = p->next)
      if (base_image(p->pimage) == image) ++count;
    if (c.interior > count) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%8.4f", recommended_value(c, count));
    emit_message("siteTooLarge", text, current_unit_name(), image->name);
    if (do_file_depth > 0) return 0;
    if (user_drops_value(site)) return 1;
  }
  return 0;
}

int check_plc_clearance_large(int32_t clearance) {
  if (clearance == 0) return 0;
  // Without a placement boundary the board outline's box stands in for it.
  design_box box = plc_boundary;
  if (!plc_boundary_set()) {
    box = pcb_boundary;
    if (box.xlo == 0 && box.ylo == 0 && box.xhi == 0 && box.yhi == 0) return 0;
  }
  int32_t cells_a = (box.xhi - box.xlo) / clearance;
  double cells = static_cast<double>((box.yhi - box.ylo) / clearance) * cells_a;
  if (cells > 4.0 * plc_sizable_components) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%7.4f", to_user_units(clearance));
  emit_message("clrTooLarge", text, current_unit_name());
  return cells <= 1 || cells < plc_sizable_components / 32 - 1 ? 1 : 0;
}
