#include "geometry/tiling/space_layer_facts.h"

// Stand-in until the layer records carry the wire width, the two clearance
// values, the blank flag and the visibility that the tiling reads: they are
// kept here per layer, zero (and visible) unless set.

#include <map>

namespace {

struct facts {
  int32_t width = 0;
  int32_t clearance[2] = {0, 0};
  bool blank = false;
  bool visible = true;
};

std::map<int, facts>& table() {
  static std::map<int, facts>* t = new std::map<int, facts>;
  return *t;
}

facts of(int layer) {
  auto it = table().find(layer);
  return it == table().end() ? facts() : it->second;
}

}  // namespace

int32_t space_layer_wire_width(int layer) { return of(layer).width; }
int32_t space_layer_clearance(int layer, int which) { return of(layer).clearance[which ? 1 : 0]; }
bool space_layer_blank_flag(int layer) { return of(layer).blank; }
bool space_layer_visible(int layer) { return of(layer).visible; }

void set_space_layer_facts(int layer, int32_t wire_width, int32_t clearance1, int32_t clearance2, bool blank_flag,
                           bool visible) {
  facts f;
  f.width = wire_width;
  f.clearance[0] = clearance1;
  f.clearance[1] = clearance2;
  f.blank = blank_flag;
  f.visible = visible;
  table()[layer] = f;
}

void clear_space_layer_facts() { table().clear(); }
