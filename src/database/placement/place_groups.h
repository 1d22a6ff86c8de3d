// The placement groups a component belongs to, as far as selection asks.
#pragma once

struct place_typ;

// True when the component belongs to a placement group whose selection the
// placement model handles: the group's members are marked and selected by
// the model, and the caller does nothing more.
bool plc_group_takes_selection(place_typ* component, int mode);
// Tells each group of the component whether a member is still unselected.
void plc_update_group_selection(place_typ* component);

// Brings the placement model's marks of the component (its gates and the
// all-pins mark) in line with the component's own selection, once the
// model has registered how; the selection calls it after every change of a
// component's selection.
void plc_component_selection_changed(place_typ* component);
void set_component_selection_hook(void (*changed)(place_typ* component));

// True when the placement model holds the component back from a change of
// its selection by mode (0 select, 1 unselect, 2 toggle); until the model
// registers its test, only unselecting a component that is not selected is
// held back.
bool plc_component_excluded(const place_typ* component, int mode);
void set_component_exclusion_hook(bool (*excluded)(const place_typ* component, int type));
