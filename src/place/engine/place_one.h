// Placing one component: the workhorse of the constructive placement.  It
// prepares the component's search (rotations, sides, size), searches each
// side around the component's target, falls back to the first free cell,
// and commits the best candidate, or defers or leaves a component that has
// no legal place.
#pragma once

struct place_typ;

void plc_place_one(place_typ* component);
// The window search of one component over its side attempts and rotations;
// commits nothing.
void plc_search_one_side(place_typ* component);
