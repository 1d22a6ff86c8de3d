#include "database/routing/stub_wire.h"

#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/zones/zone.h"

int layer_default_wire_width(int layer) {
  const layer_typ* record = layer_record(layer);
  if (record && record->layer_rule && record->layer_rule->width > 0) return record->layer_rule->width;
  if (pcb_design_rule && pcb_design_rule->width > 0) return pcb_design_rule->width;
  return 0;
}

int add_stub_wire_at_term(wire_typ* wire, int layer, const term_typ* at) {
  layer &= 0xFF;
  if (!wire || !wire->termFrom()) return layer;
  if (!at) at = wire->termFrom();
  const int32_t x = at->x;
  const int32_t y = at->y;
  const int32_t width = layer_default_wire_width(layer);
  // The stub starts a chain of its own: nothing the builder holds may follow it.
  reset_current_chain();
  set_current_layer(layer);
  shape_typ* stub = create_shape(PATH, OBJ_WIRE, DIR_NONE, x, y, x, y, width, x, y, x, y, wire);
  reset_current_chain();
  stub->setLayer(layer);
  stub->setFixed(true);
  // Replaced, not appended to: a chain the wire had would no longer be owned.
  if (wire->shape) release_owned_shape(wire, true);
  zone_add_shape(stub);
  wire->shape = stub;
  wire->layer = static_cast<uint8_t>(layer);
  wire->width = width;
  return layer;
}
