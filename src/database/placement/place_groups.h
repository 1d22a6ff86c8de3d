// The placement groups a component belongs to, as far as selection asks.
#pragma once

struct place_typ;

// True when the component belongs to a placement group whose selection the
// placement model handles: the group's members are marked and selected by
// the model, and the caller does nothing more.
bool plc_group_takes_selection(place_typ* component, int mode);
// Tells each group of the component whether a member is still unselected.
void plc_update_group_selection(place_typ* component);
