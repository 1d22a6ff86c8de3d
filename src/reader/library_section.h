// The (library ...) section: images with their pins (single pins, arrays,
// repeats, pins of their own shapes, bond sites, identical pins), keepouts,
// outlines and rules; padstacks and via array templates; jumpers; image
// files loaded from library directories; and the consolidation of equal
// images after loading.
#pragma once

#include <string>

struct image_typ;
struct padstack_typ;

// After the keyword "library" up to its ")" (or the end of a nested file).
// ic_only is set when IC-only items (spin, identical_pin) were read outside
// IC mode.  0, or 1 after the report.
int read_library_section(bool* ic_only);
// One item after its "(": an image (given, or found or made by its name),
// a padstack or via image, a jumper, a via array template or a pin model.
int read_library_item(image_typ* image, bool* ic_only);
// The body of an image up to its ")".
int read_image_body(image_typ* image, bool change, bool* ic_only);
// Reads the "<image>.i" file of every image not yet defined from the first
// directory that has one.  0, or 1 when a jumper file failed.
int load_image_files(const char* const* directories, int count);
// Gives equal images one consolidation number (numImageConsld).
void consolidate_images();
// The consolidation number an image read after the others takes: that of an
// image of equal pins and outline, else one more than the highest.
void number_loaded_image(image_typ* image);
// The image library: the design's extra image directory, expanded from the
// design's folder; empty when the design names none.
std::string image_library_directory();
// Padstacks defined from a part library after the design was read (or by a
// session's library section, which such padstacks were written into).
void mark_padstack_defined_after_load(const padstack_typ* p);
bool padstack_defined_after_load(const padstack_typ* p);
// Forgets the section's state (a new load).
void reset_library_reader();
