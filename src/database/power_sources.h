// The power record of a power net: the regions of the planes that feed it
// (each a chain of shapes with the plane position it lies on) and two flags.
// Records are made on first use and live until the design goes.
#pragma once

struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

struct power_region {
  power_region* next = nullptr;
  shape_typ* shapes = nullptr;  // owned by the region
  int plane_position = 0;       // the plane a shape without a layer lies on
};

struct power_record {
  power_region* regions = nullptr;
  // Island counts leave the plane island out; the main island is then the
  // one with the most terminals.
  bool count_without_plane_island = false;
  // Whether a terminal reaches the plane is decided by shapes alone.
  bool plane_by_shapes = false;
  // The terminal set (power_terms.h): built on demand.
  bool terms_built = false;
  link_typ* plane_terms = nullptr;  // the terminals on power layers, in net order
  bool no_plane_terms = true;       // none of them, and no plane names the net
  bool no_layer_terms = true;       // none of them has a layer
  term_typ* representative = nullptr;
};

// The net's record, made when asked; none for no net.
power_record* power_record_of(const net_typ* net, bool create);
// The net's list of plane regions, the record made on first use.
power_region* pwr_source_list(const net_typ* net);
// Adds a region (taking the shapes) to the net's record.
power_region* add_power_region(const net_typ* net, shape_typ* shapes, int plane_position);
// Frees every record with its regions (a new design).
void free_power_records();
