// The placement properties of images and what their components take from
// them: type, height, power dissipation, ring heights and families.
#pragma once

struct image_typ;
struct place_typ;

// An image's (property ...) after its keyword: the placement properties
// go into the image's record, its families replace the image's, anything
// else is a user property of the image.  0, or 1 after the report.
int plc_read_image_property(image_typ* image);
// An image's (outline <shape>) after its keyword: the placement outline,
// drawn without width; an outline the image had is reported and replaced.
// 0, or 1 after the report.
int plc_read_image_outline(image_typ* image);
// The component takes from its image every placement property it was not
// given itself.
void plc_inherit_image_properties(place_typ* component);
// Large or small by the pin count of the image: three pins or fewer make
// a component small unless it was typed large; more make it large, and a
// small type given to it is refused.  Chips' parts are all large.  Nothing
// for a component or image without placement properties.
void classify_component_size(place_typ* component);
void classify_image_size(image_typ* image);
// An image's large or small type decided again by its pin count: in a
// board, four pins or more make it large ("reassignLarge" when it was
// small, naming the image its copy chain started from), fewer make it
// small unless typed large; in a cell design every image is large.
void plc_reassign_image_type(image_typ* image);
// After the design summary of a load: every image typed again, then every
// component's size taken again from its image where it was not given its
// own, and classified.
void plc_retype_all();
// At the end of a load, in a board: with the origin check on, every image
// not derived from another whose outline box leaves out its origin is
// reported ("imageOriginOutside"); then a component with a placement type
// that names none of large, capacitor, discrete and resistor becomes a
// capacitor when every one of its pins is on a supply net.
void plc_check_image_origins();
