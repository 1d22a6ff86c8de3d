// The small boards of the net topology tests: pins as one-pin components on
// a four-layer board with a pseudo inch of 10,000 database units, and the
// questions the tests ask of a net's connections.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "support/pin_board.h"

struct breakup_board : ::testing::Test, pin_board {
  padstack_typ* top_pad = b.smd_pad("top", 10);
  image_typ* one_smd = nullptr;
  std::map<std::string, image_typ*> range_images;
  int32_t saved_inch = pseudo_inch;
  design_box saved_bounds = design_bounds;

  breakup_board() {
    pseudo_inch = 10000;
    design_bounds = design_box{-1000000, -1000000, 1000000, 1000000};
    breakup_connections_made = 0;
  }
  ~breakup_board() override {
    pseudo_inch = saved_inch;
    design_bounds = saved_bounds;
  }

  // A surface pad on layer 1.
  term_typ* smd_at(net_typ* n, int32_t x, int32_t y) {
    if (!one_smd) {
      one_smd = b.image("SMD");
      b.image_pin(one_smd, "1", 0, 0, top_pad);
    }
    const std::string name = "S" + std::to_string(++components);
    return b.connect(n, b.component(name.c_str(), one_smd, x, y), "1");
  }
  // A pad on layers lo to hi, one image for each range.
  term_typ* pad_at(net_typ* n, int lo, int hi, int32_t x, int32_t y) {
    const std::string range = std::to_string(lo) + "_" + std::to_string(hi);
    image_typ*& image = range_images[range];
    if (!image) {
      image = b.image(("PAD" + range).c_str());
      b.image_pin(image, "1", 0, 0, b.padstack(("pad" + range).c_str(), 10, {{lo, hi}}));
    }
    const std::string name = "R" + std::to_string(++components);
    return b.connect(n, b.component(name.c_str(), image, x, y), "1");
  }
  term_typ* via_at(net_typ* n, int32_t x, int32_t y) {
    term_typ* v = b.via(n, x, y, via_pad);
    v->zlo = 1;
    v->zhi = static_cast<uint8_t>(b.layers());
    return v;
  }

  static std::vector<wire_typ*> live_wires(const net_typ* n) {
    std::vector<wire_typ*> out;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) out.push_back(w);
    return out;
  }
  // Connections the routers still have to route.
  static std::vector<wire_typ*> open_connections(const net_typ* n) {
    std::vector<wire_typ*> out;
    for (wire_typ* w : live_wires(n))
      if (w->isUnrouted()) out.push_back(w);
    return out;
  }
  static int64_t length_of(const std::vector<wire_typ*>& wires) {
    int64_t sum = 0;
    for (const wire_typ* w : wires) sum += manhattan_distance(w->termFrom(), w->termTo());
    return sum;
  }
  // How many connections end at the terminal.
  static int ends_at(const net_typ* n, const term_typ* t) {
    int count = 0;
    for (const wire_typ* w : live_wires(n)) count += (w->termFrom() == t) + (w->termTo() == t);
    return count;
  }
  static std::vector<term_typ*> terms_of(const net_typ* n) {
    std::vector<term_typ*> out;
    for (term_typ* t = n->first_term; t; t = t->pterm) out.push_back(t);
    return out;
  }
  // The length of a minimum spanning tree of the terminals (Manhattan).
  static int64_t mst_length(const std::vector<term_typ*>& terms) {
    const size_t n = terms.size();
    if (n < 2) return 0;
    std::vector<int64_t> dist(n, INT64_MAX);
    std::vector<bool> in(n, false);
    dist[0] = 0;
    int64_t total = 0;
    for (size_t step = 0; step < n; ++step) {
      size_t best = n;
      for (size_t i = 0; i < n; ++i)
        if (!in[i] && (best == n || dist[i] < dist[best])) best = i;
      in[best] = true;
      total += dist[best];
      for (size_t i = 0; i < n; ++i)
        if (!in[i]) dist[i] = std::min(dist[i], manhattan_distance(terms[best], terms[i]));
    }
    return total;
  }
};
