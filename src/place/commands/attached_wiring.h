// The wiring a component takes along when it moves: the short routed
// escapes of its pins (wires carrying the fanout attribute) up to the vias
// and junction points they lead to, where that wiring ends only at the
// pin.  A component carries such wiring once it has the fanout mark,
// which the placement moves give a component whose pins hold fanout
// wires.  Every change is made through the undoable primitives, so the
// command that moved the component undoes it with the move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct place_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Where a component stood: its location, its turn in degrees and the
// mirror flags its pins were placed with.
struct plc_pose {
  int32_t x = 0, y = 0;
  double rotation = 0.0;
  int mirror = 0;
};
plc_pose plc_pose_of(const place_typ* component);

// Where a point of wiring that stood with a component at one pose stands
// when the component is at the other.
void plc_carried_point(const plc_pose& from, const plc_pose& to, int32_t x, int32_t y, int32_t* nx, int32_t* ny);

// While a placement command tries components at a pose without taking
// their wiring along, the checks judge that wiring where the move would
// carry it: the pose it still stands at, for as long as the scope lasts.
class plc_wiring_left_behind {
 public:
  explicit plc_wiring_left_behind(const std::vector<place_typ*>& components);
  ~plc_wiring_left_behind();
  plc_wiring_left_behind(const plc_wiring_left_behind&) = delete;
  plc_wiring_left_behind& operator=(const plc_wiring_left_behind&) = delete;

 private:
  size_t noted_;
  std::vector<shape_typ*> unzoned_;
};
// The pose the component's wiring stands at while a trial left it behind,
// or null when it stands with the component.
const plc_pose* plc_wiring_left_at(const place_typ* component);

// Whether the component's attached wiring moves with it (boards only).
bool plc_carries_attached_wiring(const place_typ* component);
// Whether a recorded move would take attached wiring along: the component
// carries it, or would get the fanout mark at the move.
bool plc_moves_take_attached_wiring(const place_typ* component);
// Takes the pin's attached wiring (its wires and the vias and junction
// points at their far ends, not the part's own vias) out of the route
// index or puts it back.
void plc_zone_attached_wiring(term_typ* pin, bool zone);
// Gives the component the fanout mark (undoably) when one of its pins has
// a routed fanout wire as its first wire; whether it carries attached
// wiring afterwards.
bool plc_mark_fanout_component(place_typ* component);

// The pin's attached wiring: the fanout wires from the pin through the
// junction points they meet (a fixed via takes only fixed wires, a via
// that is not fixed only wires that are not), less what also leads to
// another pin, pad or metal, to a junction where other wiring goes on, or
// to a shared test-point via away from the pin.
std::vector<wire_typ*> plc_collect_attached_wires(term_typ* pin);
// Adds the pin's attached wiring to the list, each wire once.
void plc_gather_attached_wiring(term_typ* pin, std::vector<wire_typ*>& list);
// Drops from the list the wires that do not end only at the pin.
void plc_prune_attached_wires(term_typ* pin, std::vector<wire_typ*>& wires);

// The attached wiring of the components' pins and the vias and junction
// points at its far ends: what their moves take along by themselves.
std::vector<wire_typ*> plc_attached_wiring_of(const std::vector<place_typ*>& components,
                                              std::vector<term_typ*>* ends);

// Carries the wires of the list (the pin's attached wiring, gathered
// where the component stood before) and the vias and junction points at
// their ends from the previous pose to where the component now stands; a
// terminal listed in moved already went, and each one carried is listed.
void plc_move_attached_wiring(term_typ* pin, place_typ* component, const plc_pose& previous,
                              const std::vector<wire_typ*>& wires, std::vector<term_typ*>& moved);

// The attached wiring of each pin of a component, gathered before it
// moves, with the pose it was gathered at.
struct plc_attached_wiring {
  plc_pose previous;
  std::vector<std::pair<term_typ*, std::vector<wire_typ*>>> pins;
};
plc_attached_wiring plc_note_attached_wiring(place_typ* component);
// After the component moved: its gathered wiring carried to where it now
// stands, and the routed wiring that goes on from a carried via or
// junction point pulled onto it there.
void plc_carry_attached_wiring(place_typ* component, const plc_attached_wiring& wiring);
