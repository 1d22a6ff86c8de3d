// Selecting images: an image's mark and, with it, the components placed
// from it (or from an image derived from it); selecting components by the
// part number their placement gave them.
#pragma once

struct image_typ;

// type: 0 select, 1 unselect, 2 toggle by the image's own mark.
void plc_set_image_selected(image_typ* image, int type);
// Image names (wildcards allowed) until the end of the line, or every image
// with all; a name that matches none is reported and the rest go on, so
// that the images the other names selected keep their components.  0.
int plc_select_images(int type, bool all);

// The rest of "(pn NAME)" after the keyword: every component whose part
// number is NAME (any case) is selected or unselected (mode of
// select_mode), each as an undoable command of its own, so that one undo
// takes back one component.  0, or 1 on a malformed clause; a part number
// that no component has is reported.
int plc_select_components_by_part_number(int mode);
// The rest of "(number_of_pins N [M])": every component whose image has
// between the two counts of pins (one count, or 0 and a count: exactly that
// many; negative counts are 0; nothing when both are 0), each as an
// undoable command of its own.  0, or 1 on a malformed clause.
int plc_select_components_by_pin_count(int mode);
// The rest of "(on_nets NAME ...)": every component with a pin on one of
// the named nets (wildcards allowed), all as one undoable command; a name
// that matches no net is reported and the rest go on.  0, or 1 when the
// clause is not closed.
int plc_select_components_on_nets(int mode);
// The rest of "(property (KEY VALUE) ...)", read as a component's
// placement properties are: with named properties, every component that has
// one of them with an equal value; otherwise every component whose own
// placement properties equal each one given (height, power, value in any
// case; of the type words, at least one).  All as one undoable command;
// nothing without a condition.  0, or 1 on a malformed clause.
int plc_select_components_by_property(int mode);
