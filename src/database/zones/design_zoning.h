// The zone index over the whole design at once: zoning a design after it
// was read, rebuilding the "route" index when rules change so that shapes
// sit on more layers or are split per layer, and finding the orphan shapes
// that no database object owns any more.
#pragma once

struct guide_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

// Set initially and whenever the rule sets are re-read or recompiled;
// cleared by the rezone.
extern bool rules_reloaded_flag;
// Set when the rules of a rule region are read; cleared by the rezone.
extern bool region_rules_read_flag;
// Set at the end of the first rezone.
extern bool rezoned_once_flag;

// Builds the indexes and zones the loaded design; with regions, components
// with a rule set of their own get an automatic rule region over their pins.
void zone_design(bool with_regions);
void zone_net_shapes();
// Enters a design keepout's shapes read after the index was built (a
// keepout file, a definition): whoever searches the index next meets them.
// Before the index is built there is nothing to do: building it zones them.
void zone_keepout_terminal(term_typ* t, const net_typ* net);
// Enters the keepout a part carries where it stands: a polygon by its area,
// through its record, any other shape as it is.
void zone_part_keepout(term_typ* t);
// Zones what a read left out of the index: the shapes of the regular nets'
// terminals and live wires, and of the component pins without a net.
void zone_unzoned_net_shapes();
// The terminals' shapes of the regular nets only: the copper areas a wires
// file brings stay out of the index until the whole design is zoned.
void zone_unzoned_net_terminals();
// The live wires of the regular nets only: a read leaves them out of the
// index, and the joins that tie read wiring to pads and to other wires of
// its net find what they join through the index.
void zone_unzoned_net_wires();
// Both of the above, everything a read may have left out of the index,
// then the stale rules compiled (else at their next use).
void zone_whole_design(bool compile_rules = true);
void zone_region_shapes();
// Zones the shape chains of the terminals read but not yet handed to their
// net (chained through next_in_list).
void zone_pending_terms(term_typ* pending);
// Zones the unzoned chains of the METAL terminals of power nets.
void zone_metal_term_shapes();
// Refreshes and zones (or unzones) the live shapes of the guide's wires.
void wire_zone_shapes(guide_typ* guide, bool zone);
// Splits the terminal's multi-layer shapes per layer where rules need it.
void split_shapes_by_layer(term_typ* term);
bool shape_needs_layer_split(const shape_typ* shape, bool reading);
// The rezone of the "route" index after the rules were recached.
void rezone_route_index();
// Mode 0: reports the first orphan and removes all from the index; 1
// reports every orphan; 2 gives them to a new AREA terminal.  The number
// of orphans.
int remove_orphan_shapes(int mode);
