// What component placement does when the database builds or places a
// component, and the placing of a component the database makes for an
// image.  Placement sits above the database, so it fills this table at
// start-up (install_component_placement_hooks); callers use
// database/placement_hooks.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// A net entry's add_pin_pair: the two pins of the pair, the one or two
// pins of the net between which it goes, and the name of the net the far
// side joins (empty: a made-up name).
struct pin_pair_request {
  std::vector<term_typ*> pins, between;
  std::string new_net;
};

struct placement_hook_table {
  void (*plc_pin_placed)(term_typ*) = nullptr;
  void (*plc_component_placed)(place_typ*) = nullptr;
  bool (*plc_wants_interactive_record)(const place_typ*) = nullptr;
  void (*plc_place)(place_typ*, int32_t, int32_t, double, int, int, int) = nullptr;
  // The pins named "component-pin" go on the net (a definition's add_pins).
  int (*plc_add_pins_by_name)(net_typ*, const std::vector<std::string>&) = nullptr;
  // A session's net_pin_changes entry: pins added to the net, pins deleted
  // from it ("component-pin").
  void (*plc_apply_session_pin_changes)(net_typ*, const std::vector<std::string>&,
                                        const std::vector<std::string>&) = nullptr;
  // The body of add_pin_pair up to its ")"; 0, or 1 (the lists cleared).
  int (*plc_read_pin_pair)(pin_pair_request*) = nullptr;
  // Puts the pair into the net when the request may be performed; 0, or 1
  // after the report.
  int (*plc_add_pin_pair)(net_typ*, pin_pair_request*) = nullptr;
  // A coordinate (axis 0 x, 1 y) of the component on its placement grid.
  int32_t (*plc_snap_nearest)(const place_typ*, int32_t, int) = nullptr;
  // The same up (mode 1) or down (-1) onto the grid.
  int32_t (*plc_snap_coord)(const place_typ*, int32_t, int, int) = nullptr;
  // The spacing the place rules ask between the objects of two shapes on a
  // layer (plc_get_clear).
  int32_t (*plc_get_clear)(const shape_typ*, const shape_typ*, int) = nullptr;
  // The placement check of every component (the selected ones with the
  // flag), reporting what each breaks; the number with errors.
  int (*plc_check)(bool, bool) = nullptr;
  // A component conductor that took a net: the component's terminals its
  // copper touches join the net (the flag: pairs a wire already joins are
  // passed over).
  void (*join_component_conductors)(term_typ*, bool) = nullptr;
  // The placement lines of a component's measure report: its part data,
  // memberships and where it stands.
  void (*component_report_lines)(const place_typ*) = nullptr;
  // Fits the view to the placement extent, once a change of the design's
  // size may have left it partly out of sight.
  int (*plc_fit_view)() = nullptr;
  // A keepout polygon about to go (its first shape): a keepout the design
  // file gave is noted as deleted, or as changed when the keepout keeps
  // other polygons.
  void (*mark_keepout_deleted)(const shape_typ*) = nullptr;
  void (*mark_keepout_modified)(const shape_typ*) = nullptr;
  // The keepout of the net goes, with the net.
  void (*remove_keepout_net)(net_typ*) = nullptr;
};

extern placement_hook_table placement_hooks;
