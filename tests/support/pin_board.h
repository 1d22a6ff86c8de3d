// A four-layer board whose pins are one-pin components: the common ground of
// the net and wiring tests, which place pins, vias and straight wires by
// coordinates and then ask the database about them.
#pragma once

#include <cstdint>
#include <string>

#include "support/design_builder.h"

struct pin_board {
  design_builder b{4};
  padstack_typ* pad = b.through_pad("pad", 10);
  padstack_typ* via_pad = b.through_pad("via", 5);
  image_typ* one_pin = nullptr;
  int components = 0;

  // A through-hole pin of a new one-pin component at the point, on the net.
  term_typ* pin_at(net_typ* n, int32_t x, int32_t y) {
    if (!one_pin) {
      one_pin = b.image("ONE");
      b.image_pin(one_pin, "1", 0, 0, pad);
    }
    const std::string name = "U" + std::to_string(++components);
    return b.connect(n, b.component(name.c_str(), one_pin, x, y), "1");
  }
  term_typ* via_at(net_typ* n, int32_t x, int32_t y) { return b.via(n, x, y, via_pad); }
  // A straight routed wire of width 10 between the two terminals.
  wire_typ* routed(net_typ* n, term_typ* a, term_typ* c, int layer = 1) {
    return b.wire(n, a, c, layer, 10, {{a->x, a->y}, {c->x, c->y}});
  }
};
