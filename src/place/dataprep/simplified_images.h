// Simplified component images: an image as placed in the design written
// back as a new image of its own name with "_sim" and a number: its pins
// with the copper that belongs to them, the conductors and vias that stay
// visible from outside, its identical pins, and on every layer its own
// keepouts, its outline as one keepout, or the few rectangles the track
// scan leaves over its copper.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct image_typ;
struct place_typ;
struct term_typ;

struct simplified_image_options {
  // By layer number (1 to the layer count): the component's own keepouts
  // are written there, or the outline as one keepout; a layer with neither
  // takes the track scan's rectangles.
  std::vector<bool> no_simplification, as_big_keepout;
  bool pin_groups = true;    // a pin takes the conductors of its copper
  std::string file;          // empty: the new name with ".i"
  std::string suffix;        // empty: the next free "_sim" number
  std::string name;          // the new name when the caller chose it
  bool integer_units = false;
  std::string extra_line;    // written after the side line when not empty
  FILE* stream = nullptr;    // an open stream to write into (not closed)
};

// The image's new name: its name with the suffix, or with "_sim" and the
// first number after the one it carries that no image of the design has.
std::string simplified_image_name(const image_typ* image, const char* suffix);
// Writes one simplified image from the first component that uses it; 0 when
// written or when there was nothing to write (no component, overwrite
// declined), 1 when the file could not be opened.
int write_simplified_image(image_typ* image, const simplified_image_options& options);
// "write single_image [pattern]": the images of the selected components
// (of every component when none is), each with its own keepouts on every
// layer; a pattern with the wildcard names a file per image, any other
// pattern one file for all, none a file per image by its new name.
int write_single_image(const char* pattern);
// The session's library in data-preparation mode: every image whose
// identical pins changed, each as its simplified image under a new "_sim"
// name (its own keepouts on every layer, database units), which the image
// carries while the rest of the session is written, so that the placement
// names it.  0, or 1 when the identical-pin name check was refused.
int write_vidadido_library(FILE* f);
// Gives the images renamed by the session library their names back.
void restore_image_names();
// The image pin or conductor a component terminal comes from, or none.
term_typ* image_pin_of(const term_typ* terminal);
