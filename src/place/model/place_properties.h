// The placement properties of images and what their components take from
// them: type, height, power dissipation, ring heights and families.
#pragma once

struct image_typ;
struct place_typ;

// An image's (property ...) after its keyword: the placement properties
// go into the image's record, its families replace the image's, anything
// else is a user property of the image.  0, or 1 after the report.
int plc_read_image_property(image_typ* image);
// The component takes from its image every placement property it was not
// given itself.
void plc_inherit_image_properties(place_typ* component);
