// Power ring construction: the spacing of the ring nets of a band and the
// rings laid around the components on the primary layers.
#pragma once

#include <cstdint>
#include <vector>

struct layer_typ;
struct net_typ;
struct place_typ;
struct wire_typ;

struct ring_net {
  net_typ* net = nullptr;
  int32_t width = 0;
  int32_t offset = 0;  // to the previous net's ring; not set for the first
  int32_t pitch = 0;   // the pitch term of the last spacing
  int32_t via_reach = -1;
  std::vector<wire_typ*> horizontal;
  std::vector<wire_typ*> vertical;
};

// Set while a ring request runs.
extern bool power_routing_active;

// Fills the widths, pitch terms and offsets of the ring nets on the layer
// (with the via between low and high); the band spread, and the half-size
// by which obstacles grow for the band.
int32_t ring_spacing(std::vector<ring_net>& nets, int layer, int low, int high, int32_t* half_size);
// Checks the primary layers and builds the rings; 0.
int route_power_rings(std::vector<ring_net>& nets, const std::vector<place_typ*>& components,
                      const std::vector<layer_typ*>& primary, const std::vector<layer_typ*>& jumper, int low, int high);
// Lays the rings of every net around the components: horizontal sides on
// layer lh, vertical sides on lv, joined at the corners.
void build_rings(std::vector<ring_net>& nets, const std::vector<place_typ*>& components, int l1, int d1, int l2, int d2,
                 int low, int high, int jumper_layer);
