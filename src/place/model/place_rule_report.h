// The placement rules report: the rules in force for the board and its
// sides, image classes, images, components, clusters, rooms, image
// families and image pairs.
#pragma once

#include <cstdint>
#include <cstdio>

namespace place_rule_kinds {
constexpr uint32_t kPcb = 0x1, kImageSet = 0x2, kImage = 0x4, kComponent = 0x8, kCluster = 0x10, kRoom = 0x20,
                   kFamilyFamily = 0x40, kImageImage = 0x80, kAll = 0xff;
}  // namespace place_rule_kinds

struct place_rule_typ;

// One owner's rule block (front and back records, none for a side without
// one); layer_form: a side of the board, written without side labels.  The
// sections written (1 clearance, 2 orientation, 4 side, 8 opposite side),
// 0 when nothing was.
int print_place_rule_block(FILE* f, const char* name, place_rule_typ* const rules[2], bool layer_form);

// A chip's allowed orientations after their head, in the order the
// design's flip style (place_control) reads them, four to a line; no newline at the end.
void print_ic_orients(FILE* f, uint8_t bits);

struct image_typ;
struct place_typ;

// Which report asks for an object's rule details: the rules report's image
// or component section, or an image or component report (neither).
enum class rule_detail_mode { kNeither, kImage, kComponent };
// An image's or a component's placement rule details: the image's sites;
// outside the rules report the board's and the image sets' rules first;
// the image's and the component's rule blocks, in the rules report with
// their heights and power dissipation; outside it the image's families and
// image-to-image rules.  Whether a site, block or height line was written.
bool print_object_rule_details(FILE* f, const image_typ* image, const place_typ* component, rule_detail_mode mode);

// The kind bit a filter word names, 0 for "include", -1 for no kind.
int64_t place_rule_kind_word(const char* word);
// Writes the report of the kinds (0: every kind) to the destination:
// "window", a file name, or empty for the default file.  0.
int report_place_rules(const char* destination, uint32_t kinds);
// The report body into an open file.
void write_place_rules(FILE* f, uint32_t kinds);
// The image family report body: the families, their images and the
// spacing rules between them; with_none, the line that no family exists.
void print_family_listing(FILE* f, bool with_none);
