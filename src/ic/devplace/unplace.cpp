#include "ic/devplace/unplace.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "geometry/box.h"
#include "ic/devplace/result_reports.h"
#include "ic/devplace/rows.h"
#include "place/commands/place_ops.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/shell_commands.h"
#include "runtime/token_reader.h"

namespace {

struct stacked {
  place_typ* component;
  box_typ box;  // where it stands now
  int64_t width() const { return int64_t{box.xhi} - box.xlo; }
  int64_t height() const { return int64_t{box.yhi} - box.ylo; }
};

// Stand-in until components belong to placement groups: every device that
// is not locked is taken on its own.
std::vector<stacked> collect_devices() {
  std::vector<stacked> devices;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (plc_component_locked(c)) continue;
    stacked s{c, {}};
    if (!component_box(c, s.box)) s.box = box_typ(c->x, c->y, c->x, c->y);
    devices.push_back(s);
  }
  // Narrowest first, then the lowest; list order settles the rest so that
  // two runs stack alike.
  std::stable_sort(devices.begin(), devices.end(), [](const stacked& a, const stacked& b) {
    if (a.width() != b.width()) return a.width() < b.width();
    return a.height() < b.height();
  });
  return devices;
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Columns that grow leftwards from the design, each filled from the
// design's bottom up to the height of the design's larger side.
void stack_beside_design(const std::vector<stacked>& devices) {
  if (devices.empty()) return;
  const design_box& area = design_bounds;
  const int64_t span = std::max(int64_t{area.xhi} - area.xlo, int64_t{area.yhi} - area.ylo);
  const int64_t limit = area.ylo + span;
  int64_t right = area.xlo - 2 * devices.front().width();
  int64_t y = area.ylo;
  int64_t widest = 0;
  bool column_used = false;
  for (const stacked& d : devices) {
    if (column_used && y + d.height() > limit) {
      right -= widest;
      y = area.ylo;
      widest = 0;
      column_used = false;
    }
    place_typ* c = d.component;
    // The box moves with the origin: keep the origin's offset from it.
    const int32_t x = clamp32(right - d.width() + (int64_t{c->x} - d.box.xlo));
    const int32_t to_y = clamp32(y + (int64_t{c->y} - d.box.ylo));
    if (x != c->x || to_y != c->y) plc_place(c, x, to_y, c->rotation * 0.01, c->side, c->mirror, 0);
    y += d.height();
    widest = std::max(widest, d.width());
    column_used = true;
  }
}

}  // namespace

int dlp_unplace(bool repaint) {
  time_level(1, nullptr, nullptr);
  const std::vector<stacked> devices = collect_devices();
  stack_beside_design(devices);
  dlp_violation_list().clear();
  // No placement model stands behind the rows now, so no attachment holds.
  for (dlp_row& row : dlp_rows().rows) {
    row.attached_components.clear();
    row.attached_ports.clear();
  }
  emit_message("numUnplaced", std::to_string(devices.size()).c_str());
  if (repaint) repaint_view(2);
  msgComment("Unplace time...\n");
  time_level(-1, nullptr, nullptr);
  return 0;
}

int dlp_unplace_word(const char*) {
  skip_rest_of_line();
  return dlp_unplace(true);
}
