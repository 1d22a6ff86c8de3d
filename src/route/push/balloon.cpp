// Ballooning of routed wires.
#include "route/push/balloon.h"

#include <cstdio>
#include <string>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/stub_wire.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/units.h"

int balloon_wire(wire_typ* w, int value) {
  int changed = 0;
  for (shape_typ* s = w ? w->shape : nullptr; s; s = s->next) {
    // A wire's copper is a chain of paths; the width and the box grown from
    // the two points mean nothing for any other kind of shape.
    if (!s->isPath()) continue;
    const int32_t target = value > 0 ? value : 2 * layer_default_wire_width(s->zlo);
    if (target <= 0 || s->diameter == target) continue;
    const int32_t half = target / 2;
    shape_typ copy;
    copy = *s;
    copy.next = nullptr;
    copy.setZoned(false);
    copy.setDiameter(target);
    copy.set(s->xmin() - half, s->ymin() - half, s->xmax() + half, s->ymax() + half);
    copy.clearFlag14();
    if (target > s->diameter && object_has_conflict(&copy)) continue;
    const bool zoned = s->zoned();
    if (zoned) unzone_shape(s);
    s->setDiameter(target);
    s->set(copy.xlo, copy.ylo, copy.xhi, copy.yhi);
    s->clearFlag14();
    if (zoned) zone_add_shape(s);
    ++changed;
  }
  return changed;
}

int balloon_wires() {
  const int value = get_ctrl_value("balloon");
  if (value == 0) {
    emit_message("balloonZero");
    return 0;
  }
  int changed = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) changed += balloon_wire(w, value);
  // No width (or a negative one) widens each segment to twice its layer's
  // wire width: the value itself is no width to show.
  if (value < 0) {
    emit_message("balloonWidthsDoubled", std::to_string(changed).c_str());
    if (changed > 0) repaint_view(2);
    return changed;
  }
  double width = 0.0;
  to_user_units_d(value, &width);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%7.3f", width);
  emit_message("balloonWidths", std::to_string(changed).c_str(), shown);
  if (changed > 0) repaint_view(2);
  return changed;
}
