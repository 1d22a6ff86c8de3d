// The design's rule regions: made with a name or a generated one, forgotten,
// asked whether a shape or a point lies in them or on their edges, and the
// rule in force at a point (the region rule alone or over the layer's rule).
// The design asks for the rule at a point as region_rule_at (rules.h), which
// combined_region_rule_at answers once the hooks are installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/rules.h"

struct box_typ;

// The region with that name (exact case), or none.
rule_region* find_region(const char* name);
// A new region at the end of the design's list, with the next creation
// number; with no name it is named as new_auto_region names it.
rule_region* new_region(const char* name);
// A new region named "AutoRegion" and a number: 1 for the first, and one
// more than the last generated number while the list holds any region.
rule_region* new_auto_region();
// Unlinks nothing: destroys the region's rule, unzones and frees its shapes
// and frees the record.
void delete_region(rule_region* region);
// one: forgets the region of that name (case ignored); an unknown name
// reports and returns 1.  Otherwise asks whether to delete every region:
// "No" returns -1 and keeps them; "Yes" deletes them all and switches
// region rules off.  0 when done.
int forget_region(const char* name, bool one);

// Regions for undo.  A region that a command forgets or deletes while its
// changes are recorded leaves the list but stays alive, so that "undo" can
// link it in again; the snapshot holds the list as it is now with each
// region's fields, shapes and rule.  An undo puts them back; regions made
// since leave the list the same way.
class state_snapshot;
state_snapshot* capture_regions();

// Enters the region's shapes in the region index.
void enter_region_index(rule_region* region);
// Whether the shape (its box, on its layers) meets one of the region's shapes.
bool overlaps_region_shape(const shape_typ* shape, const rule_region* region);
// Whether some rule region holds the shape.
bool overlaps_any_region(const shape_typ* shape);
// Whether the shape reaches over the edge of a region shape on its first
// layer: a region box it meets does not hold it wholly.
bool shape_crosses_region_edge(const shape_typ* shape, bool snap);
// Whether the point lies on a side of a region shape on the layer, of its
// plain or of its snapped box.
bool point_on_region_edge(int32_t x, int32_t y, int layer);
// The box of a region shape; with snap its sides move out to the layer's
// wire grid.
box_typ region_box(const shape_typ* region_shape, int layer, bool snap);

// region_rule_at's answer (see rules.h): the regions' combined rule at the
// point for the net, or none.
rule_typ* combined_region_rule_at(int32_t x, int32_t y, int layer, const net_typ* net, bool snap);

// The rule in force at the point for the net: the layer's rule overlaid with
// the regions' combined rule there.  With with_widths the layer's current
// width, clearance, pitch and half width follow the result.  The record is
// the layer's own rule, or a scratch record valid until the next call.
const rule_typ* region_layer_rule_at(int32_t x, int32_t y, int layer, bool with_widths, const net_typ* net);

// Region rules are in force exactly while the list holds a region; every
// region shape caches its region's rule (or none).  With only_if_active
// nothing happens while region rules are off.
void refresh_region_rule_caches(bool only_if_active);
// Whether region rules are in force.
bool region_rules_active();

// Cutting wires where they cross region edges, so that each piece can take
// the width of the rule in force over it.  A cut puts a junction terminal on
// the crossing and splits the wire there; arcs, all-angle shapes and the
// wires of shields are left whole.
// The wire cut where it crosses the sides of the regions that apply to its net.
void cut_wire_at_regions(wire_typ* wire);
// The wires crossing the region's outline cut along it (nothing for a region
// without a rule, or with skip_if_done once it has been cut).
void cut_wires_at_region(rule_region* region, bool skip_if_done);
void cut_all_regions();
// Each wire cut at the regions and each of its pieces given the width of
// the rule in force at its middle (while regions exist).
void apply_region_widths(wire_typ* const* wires, int count);
// The same for one wire; the wires made of its pieces are added to made.
void apply_region_widths(wire_typ* wire, std::vector<wire_typ*>* made);

// The region tile index: one tiling per layer over the design's boundary
// box, each tile listing the regions that cover it.  A wire's rule set-up
// builds it when it is not current; any change of the regions marks it so.
// With REGION_DEBUG set at start-up the tiling is the one the space-tile
// debug view draws.
class SpaceTilePlane;
class typed_pool;
class RegionManager {
 public:
  RegionManager();
  ~RegionManager();
  RegionManager(const RegionManager&) = delete;
  RegionManager& operator=(const RegionManager&) = delete;

  void build();
  void ensure_built();
  // Marks the index not current.
  void clear() { built_ = false; }
  bool built() const { return built_; }
  // The regions the index lists over the point on the layer, each once, in
  // the order they entered its tile.
  std::vector<const rule_region*> regions_at(int32_t x, int32_t y, int layer) const;

 private:
  SpaceTilePlane* plane_ = nullptr;
  typed_pool* links_;
  bool built_ = false;
};
// The design's index, made on first use.
RegionManager& region_manager();
// Marks the index not current when it exists.
void region_index_changed();

// Forgets every region (a new design).
void reset_regions();
// Set when a region got its shapes, and when a region's rules were read.
extern bool regions_present;
extern bool region_or_image_rules_present;
