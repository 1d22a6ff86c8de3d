/*
 * Writes the placement rules report and the rule lines that other reports show for one image or
 * component. A request goes from report_place_rules through write_report to write_place_rules,
 * which runs one section function for each kind bit that is set. Most sections end in
 * print_place_rule_block, which turns a front and back pair of rules into text. The printers tell
 * their callers whether they wrote anything, and the sections use that to choose the "Currently
 * Defined" line. Chip mode changes the layout throughout, so is_ic_mode is asked at many levels
 * and is not passed down.
 */
#include "place/model/place_rule_report.h"

#include <algorithm>
#include <string>
#include <vector>
#include <unordered_set>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/ic/device_rules.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/placement_state.h"
#include "ic/devplace/type_reports.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_reports.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"
#include "reports/rules_report.h"
#include "database/placement/place_data.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/units.h"

namespace {

// Side 0 is layer 1 and any other side is the last design layer, so on a one-layer design both
// give the same name. A layer without a record or a name gives an empty string, which keeps the
// printf calls valid.
const char* layer_name(int side) {
  const layer_typ* l = layer_record(side == 0 ? 1 : design_layer_count);
  return l && l->name ? l->name : "";
}

// A negative value means not set and prints as a dash; zero is a real spacing and prints as a
// number. Both forms are ten characters wide, so the columns stay under their heads.
void put_value(FILE* f, int32_t v) {
  if (v < 0) std::fprintf(f, "     -    ");
  else std::fprintf(f, " %8.4f ", to_user_units(v));
}

// True when at least one spacing is set, zero included. Only the cells with a <= b are looked at,
// the same six that the clearance row prints.
bool has_clearance(const place_rule_typ* r) {
  if (!r) return false;
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b)
      if (r->spacing[a][b] >= 0) return true;
  return false;
}

}  // namespace

// Prints a chip's orientation mask on the heading's line and leaves the line open for the caller
// to end. With rotate-first style, 0x05 gives " 0(180XY) 180(0XY)".
void print_ic_orients(FILE* f, uint8_t bits) {
  const bool rotate_first = place_flip_style == FLIP_ROTATE_FIRST;
  std::fprintf(f, rotate_first ? "   Allowed Orients(rotate then mirror):" : "   Allowed Orients(mirror then rotate):");
  // An empty mask and a full one both read as no restriction.
  if (bits == 0 || bits == 0xff) {
    std::fprintf(f, " all\n");
    return;
  }
  struct item {
    uint8_t bit;
    const char* text;
  };
  static const item rotated[] = {{0x01, " 0(180XY)"}, {0x02, " 90(270XY)"}, {0x04, " 180(0XY)"},
                                 {0x08, " 270(90XY)"}, {0x10, " 0X(180Y)"},  {0x20, " 90X(270Y)"},
                                 {0x40, " 180X(0Y)"},  {0x80, " 270X(90Y)"}};
  // The upper half is not in bit order: 0x80 stands before 0x40 and 0x20, because mirroring first
  // changes which turn a bit amounts to. The loop must therefore test the item's own bit and not 1
  // << i.
  static const item mirrored[] = {{0x01, " 0(XY180)"}, {0x02, " 90(XY270)"}, {0x04, " 180(XY0)"},
                                  {0x08, " 270(XY90)"}, {0x10, " X0(Y180)"},  {0x80, " X90(Y270)"},
                                  {0x40, " X180(Y0)"},  {0x20, " X270(Y90)"}};
  int on_line = 0;
  for (int i = 0; i < 8; ++i) {
    const item& it = rotate_first ? rotated[i] : mirrored[i];
    if (!(bits & it.bit)) continue;
    // The mirrored ones go on under the first item once four stand.
    if (i >= 4 && on_line == 4) {
      // 39 is the length of either heading text, so a change to the headings must change it too.
      // For 0x37 the items of 0x01, 0x02, 0x04 and 0x10 fill the first line and that of 0x20
      // starts the second.
      std::fprintf(f, "\n%39s", "");
      on_line = 0;
    }
    std::fprintf(f, "%s", it.text);
    ++on_line;
  }
}

namespace {

// A chip's rules have one side and no spacing, layer or opposite-side
// sections: its block is the orientations of the front.
int print_ic_rule_block(FILE* f, const char* name, place_rule_typ* const rules[2]) {
  // No orientation means no block at all, not even the object's heading, so the " all" line is
  // reached from here only with 0xff.
  if (!rules[0] || !rules[0]->orient) return 0;
  std::fprintf(f, "\n%s\n", message_string("spaceObject", name).c_str());
  print_ic_orients(f, rules[0]->orient);
  std::fprintf(f, "\n\n");
  // The same bit that print_place_rule_block uses for orientations, so both modes can be tested
  // alike for nonzero.
  return 2;
}

}  // namespace

// Prints one object's rules and returns a mask of what was found: 1 clearance, 2 orientations, 4
// permitted side, 8 opposite side. 0 means that nothing was written, heading included. rules[0] is
// the front and rules[1] the back, and either may be null. The layer form reads rules[0] alone and
// leaves out the side labels.
int print_place_rule_block(FILE* f, const char* name, place_rule_typ* const rules[2], bool layer_form) {
  if (is_ic_mode()) return print_ic_rule_block(f, name, rules);
  const int sides = layer_form ? 1 : 2;
  int present = 0;
  for (int s = 0; s < sides; ++s) {
    const place_rule_typ* r = rules[s];
    if (!r) continue;
    if (has_clearance(r)) present |= 1;
    if (r->orient) present |= 2;
    if (r->permit_side) present |= 4;
  }
  // This bit comes from the whole design and not from the object. Once opposite-side rules have
  // been read, an object with no other rule still gets its heading and the "No ... specified"
  // lines.
  if (plc_opposite_rules_read()) present |= 8;
  if (!present) return 0;
  std::fprintf(f, "\n%s\n", message_string("spaceObject", name).c_str());
  // Prints nothing in the layer form, which is why the headings below leave out their line break
  // there: the single value follows on the same line.
  auto label = [&](int s) {
    if (!layer_form) std::fprintf(f, s == 0 ? "      Front[%-8s]" : "      Back [%-8s]", layer_name(s));
  };
  if (present & 1) {
    std::fprintf(f, "%s\n", message_string("spaceClearance").c_str());
    for (int s = 0; s < sides; ++s) {
      // A side without a rule shows the default rule's spacings here, while the orientation and
      // layer sections show a dash for it.
      const place_rule_typ* r = rules[s] ? rules[s] : &plc_default_rule();
      // 21 is the width of a side label with its name padded to eight, so the numbers stand in the
      // same columns in both forms.
      if (layer_form) std::fprintf(f, "%21s", "");
      else label(s);
      const int cells[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
      for (const auto& c : cells) put_value(f, r->spacing[c[0]][c[1]]);
      std::fprintf(f, "\n");
    }
  } else {
    std::fprintf(f, "    No spacing specified.\n");
  }
  std::fprintf(f, "\n");
  if (present & 2) {
    std::fprintf(f, "%s%s", message_string("spacePermitOrient").c_str(), layer_form ? "" : "\n");
    for (int s = 0; s < sides; ++s) {
      const uint8_t o = rules[s] ? rules[s]->orient : 0;
      label(s);
      if (!o) {
        std::fprintf(f, " -\n");
        continue;
      }
      // This bit takes the whole line: 0x11 prints only " any-angles". In chip mode the same field
      // is read by print_ic_orients, where 0x10 is one of the mirrored turns.
      if (o & 0x10) {
        std::fprintf(f, " any-angles\n");
        continue;
      }
      if (o & orient_bits::k0) std::fprintf(f, " 0");
      if (o & orient_bits::k90) std::fprintf(f, " 90");
      if (o & orient_bits::k180) std::fprintf(f, " 180");
      if (o & orient_bits::k270) std::fprintf(f, " 270");
      if (o & orient_bits::kHorizontal) std::fprintf(f, " horizontal");
      if (o & orient_bits::kVertical) std::fprintf(f, " vertical");
      std::fprintf(f, "\n");
    }
  } else {
    std::fprintf(f, "    No permitted orients specified.\n");
  }
  std::fprintf(f, "\n");
  if (present & 4) {
    std::fprintf(f, "%s%s", message_string("spacePermitLayer").c_str(), layer_form ? "" : "\n");
    for (int s = 0; s < sides; ++s) {
      static const char* const words[] = {" -", " no", " yes"};
      const uint8_t p = rules[s] ? rules[s]->permit_side : 0;
      label(s);
      // 0 is not set, 1 no and 2 yes; a value above 2 prints as not set, which keeps the index
      // inside the table.
      std::fprintf(f, "%s\n", words[p < 3 ? p : 0]);
    }
  } else {
    std::fprintf(f, "    No permitted layers specified.\n");
  }
  std::fprintf(f, "\n");
  if (present & 8) {
    std::fprintf(f, "%s\n", message_string("spaceShadow").c_str());
    // One setting is shown for the object, not one per side. The back rule is taken first, then
    // the front, then the default; in the layer form the first choice is already rules[0].
    const place_rule_typ* r = rules[sides - 1] ? rules[sides - 1] : rules[0];
    const uint8_t o = r ? r->opposite : plc_default_rule().opposite;
    if (layer_form) std::fprintf(f, "%19s", "");
    std::fprintf(f, "%s", (o & opposite_bits::kLargeLarge) ? "  on" : " off");
    std::fprintf(f, "%s", (o & opposite_bits::kLargeSmall) ? "           on" : "          off");
    std::fprintf(f, "%s\n", (o & opposite_bits::kSmallSmall) ? "           on" : "          off");
  } else {
    std::fprintf(f, "    No opposite_side specified.\n");
  }
  return present;
}

namespace {

int print_rule_block(FILE* f, const char* name, place_rule_typ* const rules[2], bool layer_form) {
  return print_place_rule_block(f, name, rules, layer_form);
}

// The rules above and below are made as long as the text, so a heading can be changed without
// counting characters.
void banner(FILE* f, const char* text) {
  const std::string line(std::string(text).size(), '=');
  std::fprintf(f, "%s\n%s\n%s\n", line.c_str(), text, line.c_str());
}

// The board's rules, its sides' and its placement grids; false when none
// of them was written.
bool design_level_rules(FILE* f) {
  const bool ic = is_ic_mode();
  const char* board = ic ? "IC" : "PCB";
  bool any = print_rule_block(f, board, plc_pcb_rules().side, false) != 0;
  for (int side = 0; side < 2; ++side) {
    const layer_typ* l = layer_record(side == 0 ? 1 : design_layer_count);
    // With a single layer the second side would be layer 1 again and its block would be printed
    // twice.
    if (!l || (side == 1 && design_layer_count < 2)) continue;
    place_rule_typ* r = plc_side_rule(l);
    // The layer form reads only the first slot, so the rule of either side goes there, the back
    // one too.
    place_rule_typ* rules[2] = {r, nullptr};
    // The call stands left of the || so that it still runs when an earlier block has set any; the
    // other way round, the remaining blocks would be skipped. The same order is kept wherever any
    // is gathered like this.
    if (r) any = print_rule_block(f, layer_name(side), rules, true) != 0 || any;
  }
  const plc_place_grid_setting& grid = plc_place_grid();
  const char* unit = current_unit_name();
  const auto grid_line = [&](const char* format, int32_t pitch) {
    // A pitch of zero or less is no grid: it prints no line and does not count as a rule.
    if (pitch <= 0) return;
    std::fprintf(f, format, to_user_units(pitch), unit ? unit : "");
    any = true;
  };
  // The format's %7.4f and %s are filled by grid_line, so each format passed here needs both, in
  // that order. A chip takes X and Y from the two smd entries; a board shows the first smd entry
  // and the first pin entry.
  grid_line(ic ? "   Placement Grid: X: %7.4f %s\n" : "   SMD Placement Grid: %7.4f %s\n", grid.smd[0].pitch);
  if (ic) grid_line("   Placement Grid: Y: %7.4f %s\n", grid.smd[1].pitch);
  else grid_line("   Through-pin Placement Grid: %7.4f %s\n", grid.pin[0].pitch);
  // A chip's placement grid is laid from its design origin, the offset the
  // grid was given; a board's grid offset is not shown.
  if (ic && (grid.smd[0].offset != 0 || grid.smd[1].offset != 0)) {
    std::fprintf(f, "   Placement Design Origin: X: %7.4f %s\n", to_user_units(grid.smd[0].offset), unit ? unit : "");
    std::fprintf(f, "   Placement Design Origin: Y: %7.4f %s\n", to_user_units(grid.smd[1].offset), unit ? unit : "");
    any = true;
  }
  return any;
}

void pcb_section(FILE* f) {
  const bool ic = is_ic_mode();
  banner(f, ic ? "===== Report Placement Rules for IC =====" : "===== Report Placement Rules for PCB =====");
  // Only here: the chip's type table always holds its catch-all type, whose
  // spacing lines would stand in every image and component report.
  bool any = design_level_rules(f);
  // Written before the test below, so a chip with only these spacing lines does not get the "No IC
  // Rules" line.
  if (ic) any = dlp_write_spacing_defines(f) || any;
  if (!any)
    std::fprintf(f, ic ? "\n    No IC Rules Currently Defined.\n\n" : "\n    No PCB Rules Currently Defined.\n\n");
}

// Goes through five types, each as through-pin and then SMD. The names must stay in the order of
// the type numbers that plc_image_class_rules takes: type 2 with smd 1 is headed "PCB Capacitor
// SMD".
bool image_set_rules(FILE* f) {
  static const char* const types[] = {" Large", " Small", " Capacitor", " Discrete", " Resistor"};
  bool any = false;
  for (int type = 0; type < 5; ++type)
    for (int smd = 0; smd < 2; ++smd) {
      place_rule_pair* p = plc_image_class_rules(type, smd);
      if (!p) continue;
      const std::string name = std::string("PCB") + types[type] + (smd ? " SMD" : " Thru-Pin");
      any = print_rule_block(f, name.c_str(), p->side, false) != 0 || any;
    }
  return any;
}

void image_set_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Image Sets =====");
  if (!image_set_rules(f)) std::fprintf(f, "\n    No Image_Set Rules Currently Defined.\n\n");
}

void image_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Images =====");
  bool any = false;
  std::vector<std::string> seen;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    // Derived images are left out, and an image without a name could be neither headed nor
    // compared.
    if (i->derived_from || !i->name) continue;
    bool repeat = false;
    // Names count as equal when compare_component_names says so, not only when their text is
    // identical. Only the first image of a name is reported.
    for (const std::string& s : seen) repeat = repeat || compare_component_names(s.c_str(), i->name);
    if (repeat) continue;
    // Noted before printing, so a later image of that name is skipped even if this one has no
    // rules.
    seen.emplace_back(i->name);
    if (print_object_rule_details(f, i, nullptr, rule_detail_mode::kImage)) any = true;
  }
  if (!any) std::fprintf(f, "\n    No Image Rules Currently Defined.\n\n");
}

void component_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Components =====");
  // A component with only a height or a power value counts as well, since
  // print_object_rule_details prints those lines in this mode.
  bool any = false;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (print_object_rule_details(f, nullptr, c, rule_detail_mode::kComponent)) any = true;
  if (!any) std::fprintf(f, "\n    No Component Rules Currently Defined.\n\n");
}

void cluster_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Clusters =====");
  bool any = false;
  for (const macro_typ& m : floor_plan().clusters) {
    // Rules are found by the cluster's name and not through the cluster record.
    place_rule_pair* p = plc_cluster_rules(m.name);
    if (p && print_rule_block(f, m.name.c_str(), p->side, false)) any = true;
  }
  if (!any) std::fprintf(f, "\n    No Cluster Rules Currently Defined.\n\n");
}

void room_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Rooms =====");
  // The test is on rooms and not on their rules: as soon as one room exists, report_rooms decides
  // what is shown.
  if (floor_plan().rooms.empty()) std::fprintf(f, "\n    No Room Rules Currently Defined.\n\n");
  else report_rooms(f, false);
}

// Tries each unordered pair once, a family with itself included; three families make six pairs.
// Family numbers start at 1 and the list at 0, hence the + 1 in the lookups.
bool any_family_rules() {
  const size_t n = plc_families().size();
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a; b < n; ++b)
      if (plc_family_pair_rules(static_cast<int>(a) + 1, static_cast<int>(b) + 1)) return true;
  return false;
}

// A chip has one side: its lines carry no side label.
bool family_pair_lines(FILE* f, size_t a, size_t b) {
  const auto& families = plc_families();
  // a and b are list positions from 0, while the lookup takes numbers from 1. Callers pass the
  // smaller position first.
  place_rule_pair* p = plc_family_pair_rules(static_cast<int>(a) + 1, static_cast<int>(b) + 1);
  if (!p) return false;
  const bool ic = is_ic_mode();
  bool any = false;
  for (int side = 0; side < (ic ? 1 : 2); ++side) {
    const place_rule_typ* r = p->side[side];
    if (!r) continue;
    any = true;
    const char* head = ic ? "%-8s  %-8s :" : side == 0 ? "%s   %s  (front):" : "%s   %s   (back):";
    std::fprintf(f, head, families[a].c_str(), families[b].c_str());
    // The order is that of the "body_body, pad_body, pad_pad" heading. An unset spacing prints as
    // -1.0000 here, unlike the dash of put_value, and is not converted to user units.
    for (int32_t v : {r->spacing[kPlaceBody][kPlaceBody], r->spacing[kPlacePad][kPlaceBody],
                      r->spacing[kPlacePad][kPlacePad]})
      std::fprintf(f, "  %-7.4f", v < 0 ? -1.0 : to_user_units(v));
    std::fprintf(f, "\n");
  }
  return any;
}

// Names six to a line; a later line starts under the first name.
void put_family_images(FILE* f, const std::string& family, const std::vector<std::string>& images) {
  const bool short_name = family.size() < 15;
  for (size_t i = 0; i < images.size(); ++i) {
    const bool last_of_line = i % 6 == 5;
    // Items 6, 12 and so on open a new line. A short family name has a head of 17 characters in
    // print_family_listing, hence the 17 blanks. A name of 20 has a head of 24, matched by 23
    // blanks and the space in the format. The two functions must be changed together.
    if (i > 0 && i % 6 == 0) {
      if (short_name) std::fprintf(f, "\n                 %s ", images[i].c_str());
      else std::fprintf(f, "\n%*s %s ", static_cast<int>(family.size() + 3), "", images[i].c_str());
      continue;
    }
    std::fprintf(f, last_of_line ? "%s" : "%s ", images[i].c_str());
  }
}

// The images whose properties name family `index` (0 for the first), in
// library order, each name once.
std::vector<std::string> family_images(size_t index) {
  std::vector<std::string> names;
  std::unordered_set<std::string> listed;
  const int number = static_cast<int>(index) + 1;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (!i->name) continue;
    const std::vector<int>& families = plc_image_families(i);
    // Membership is tested before the insert, so an image outside the family does not use up its
    // name for a later one that belongs to it. Names are compared as exact text here.
    if (std::find(families.begin(), families.end(), number) != families.end() && listed.insert(i->name).second)
      names.emplace_back(i->name);
  }
  return names;
}

void family_section(FILE* f) {
  const bool rules = any_family_rules();
  // A chip without family rules gets no section, not even the banner; a board gets the banner and
  // the "No Family_Family Rules" line, though families may exist.
  if (is_ic_mode() && !rules) return;
  banner(f, "===== Report Placement Rules for Image Families =====");
  if (rules) print_family_listing(f, false);
  else std::fprintf(f, "\n    No Family_Family Rules Currently Defined.\n\n");
}

// The pair's lines of the image-to-image matrix; nothing without a rule.
void image_pair_lines(FILE* f, const image_typ* a, const image_typ* b) {
  place_rule_pair* p = plc_image_pair_rules(a, b);
  // A pair record may exist with neither side filled; it counts as no rule, so no heading is left
  // without lines below it.
  if (!p || (!p->side[0] && !p->side[1])) return;
  std::fprintf(f, "\n %s_%s\n", a->name, b->name);
  for (int side = 0; side < 2; ++side) {
    const place_rule_typ* r = p->side[side];
    if (!r) continue;
    std::fprintf(f, side == 0 ? "    [Front]      " : "    [Back ]      ");
    std::fprintf(f, " pad_pad =");
    put_value(f, r->spacing[kPlacePad][kPlacePad]);
    std::fprintf(f, " pad_body =");
    put_value(f, r->spacing[kPlacePad][kPlaceBody]);
    std::fprintf(f, " body_body =");
    put_value(f, r->spacing[kPlaceBody][kPlaceBody]);
    std::fprintf(f, "\n");
  }
}

void image_image_section(FILE* f) {
  banner(f, "===== Report Placement Rules for Image_Image =====");
  const auto& images = plc_paired_images();
  // Empty means that no image takes part in such rules. With images present the heading is
  // printed, and pairs without a rule are passed over by image_pair_lines.
  if (images.empty()) {
    std::fprintf(f, "\n    No Image_Image Rules Currently Defined.\n\n");
    return;
  }
  std::fprintf(f, "\n\n%s\n", message_string("spaceObject", "image_image").c_str());
  // b starts at a, so an image is also paired with itself and no pair comes twice: two images give
  // 0-0, 0-1 and 1-1.
  for (size_t a = 0; a < images.size(); ++a)
    for (size_t b = a; b < images.size(); ++b) image_pair_lines(f, images[a], images[b]);
}

// Carries the kind mask through the void pointer of the report writer. body casts back to this
// type, so report_place_rules must pass exactly this struct.
struct report_argument {
  uint32_t kinds;
};

void body(FILE* f, void* argument) {
  write_place_rules(f, static_cast<report_argument*>(argument)->kinds);
}

// Hands over itself along with body: the first has the form of a whole report writer, the second
// fills a stream that is already open.
int report_writer_self(const char* destination, void* argument) {
  return write_report(destination, argument, report_writer_self, "space.tmp", "Placement Rules", "$/space.rpt",
                      "Placement Rules", body);
}

}  // namespace

// Gives the kind bits for a word, 0 for "include" and -1 for an unknown word. The signed 64-bit
// result keeps -1 apart from any 32-bit mask, so callers must test for -1 before narrowing.
// "component" is matched through word_prefix with 4 letters, the other words through word_is.
int64_t place_rule_kind_word(const char* word) {
  struct named {
    const char* word;
    int letters;
    uint32_t bits;
  };
  static const named table[] = {{"PCB", 0, place_rule_kinds::kPcb},
                                {"image_set", 0, place_rule_kinds::kImageSet},
                                {"image", 0, place_rule_kinds::kImage},
                                {"component", 4, place_rule_kinds::kComponent},
                                {"cluster", 0, place_rule_kinds::kCluster},
                                {"room", 0, place_rule_kinds::kRoom},
                                {"family_family", 0, place_rule_kinds::kFamilyFamily},
                                {"image_image", 0, place_rule_kinds::kImageImage},
                                {"all", 0, place_rule_kinds::kAll},
                                {"include", 0, 0}};
  for (const named& n : table)
    if (n.letters ? word_prefix(word, n.word, n.letters) : word_is(word, n.word)) return n.bits;
  return -1;
}

void write_place_rules(FILE* f, uint32_t kinds) {
  // An empty mask stands for the full report, so "include" without a kind prints all the sections
  // that apply.
  if (kinds == 0) kinds = place_rule_kinds::kAll;
  std::fprintf(f, "%s\n\n", message_string("spaceReportTitle", "").c_str());
  if (kinds & place_rule_kinds::kPcb) pcb_section(f);
  // A chip has neither image sets nor image-to-image rules, and may have
  // the rules its devices are generated by.
  const bool ic = is_ic_mode();
  // These rules have no kind bit of their own; they come with the PCB bit, right after the chip's
  // section.
  if ((kinds & place_rule_kinds::kPcb) && ic && device_rules_made()) {
    banner(f, "===== Report Device-level Rules =================");
    print_device_level_rules(f);
    std::fprintf(f, "\n");
  }
  if ((kinds & place_rule_kinds::kImageSet) && !ic) image_set_section(f);
  if (kinds & place_rule_kinds::kImage) image_section(f);
  if (kinds & place_rule_kinds::kComponent) component_section(f);
  if (kinds & place_rule_kinds::kCluster) cluster_section(f);
  if (kinds & place_rule_kinds::kRoom) room_section(f);
  if (kinds & place_rule_kinds::kFamilyFamily) family_section(f);
  if ((kinds & place_rule_kinds::kImageImage) && !ic) image_image_section(f);
}

// The title is printed even when there are no families; with_none then decides whether a line says
// so. The family section passes false, as it gets here only when a pair of families has rules.
void print_family_listing(FILE* f, bool with_none) {
  const auto& families = plc_families();
  std::fprintf(f, "== Placement Image Family Report ===================\n\n");
  if (families.empty()) {
    if (with_none) std::fprintf(f, "\n No image family is defined in database.\n");
    return;
  }
  // Nothing selects a family yet, so the line for selected families is
  // never due.
  std::fprintf(f, "\nTotal number of image families defined : %d.\n", static_cast<int>(families.size()));
  std::fprintf(f, "\n\nFamily Listing:\n");
  std::fprintf(f, "---------------\n");
  std::fprintf(f, "\nFamily         : Images contained\n");
  std::fprintf(f, "------           ----------------\n");
  for (size_t i = 0; i < families.size(); ++i) {
    const std::string& name = families[i];
    // Up to 15 characters the name is padded to 15; a longer one gets three blanks after its
    // colon. put_family_images counts on both widths.
    if (name.size() > 15) std::fprintf(f, "%s:   ", name.c_str());
    else std::fprintf(f, "%-15s: ", name.c_str());
    put_family_images(f, name, family_images(i));
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n\nSpacing Rules(body_body, pad_body, pad_pad) between families:\n");
  std::fprintf(f, "-----------------------------------------------------------\n");
  bool any = false;
  for (size_t a = 0; a < families.size(); ++a)
    for (size_t b = a; b < families.size(); ++b) any = family_pair_lines(f, a, b) || any;
  if (!any) std::fprintf(f, "No spacing rules specified for families.\n");
  std::fprintf(f, "\n====================================================\n");
}

namespace {

// Writes one parenthesised entry per site: its low and high coordinate, then the patterns that
// have at least one entry in use. Testing with any_of first avoids an empty pattern, and the last
// parenthesis closes the coordinate.
void put_site_list(FILE* f, const std::vector<image_site>& sites, bool y_axis) {
  for (const image_site& site : sites) {
    std::fprintf(f, y_axis ? "     (y_coordinate " : "     (x_coordinate ");
    std::fprintf(f, "%7.4f %7.4f ", to_user_units(site.low), to_user_units(site.high));
    // Steps of zero or less are unused entries and are skipped, wherever they stand in the array.
    if (std::any_of(std::begin(site.steps), std::end(site.steps), [](int32_t v) { return v > 0; })) {
      std::fprintf(f, "(step_pattern");
      for (int32_t v : site.steps)
        if (v > 0) std::fprintf(f, " %.4f", to_user_units(v));
      std::fprintf(f, ")");
    }
    // 1 is written as y and 2 as x; entries 1, 0, 2 give "(mirror_pattern y x)".
    if (std::any_of(std::begin(site.mirrors), std::end(site.mirrors), [](int8_t m) { return m == 1 || m == 2; })) {
      std::fprintf(f, "(mirror_pattern");
      for (int8_t m : site.mirrors)
        if (m == 1 || m == 2) std::fprintf(f, m == 1 ? " y" : " x");
      std::fprintf(f, ")");
    }
    // 0 is a valid turn here, so an unused entry is recognised only by a number other than these
    // four.
    const auto turn = [](int16_t o) { return o == 0 || o == 90 || o == 180 || o == 270; };
    if (std::any_of(std::begin(site.orients), std::end(site.orients), turn)) {
      std::fprintf(f, "(orient_pattern");
      for (int16_t o : site.orients)
        if (turn(o)) std::fprintf(f, " %d", o);
      std::fprintf(f, ")");
    }
    std::fprintf(f, ")\n");
  }
}

// The image's steps and sites; false when it has none.
bool put_image_site(FILE* f, const image_typ* image, bool image_mode) {
  if (!image->site_step_x && !image->site_step_y && image->x_sites.empty() && image->y_sites.empty()) return false;
  std::fprintf(f, image_mode ? "    Image Site:\n" : " Image Site:\n");
  // The indent applies to the two step lines; the site lists keep a fixed one in both modes.
  const char* indent = image_mode ? "      " : "   ";
  if (image->site_step_x) std::fprintf(f, "%sSite on X-axis: %7.4f\n", indent, to_user_units(image->site_step_x));
  if (image->site_step_y) std::fprintf(f, "%sSite on Y-axis: %7.4f\n", indent, to_user_units(image->site_step_y));
  if (!image->x_sites.empty()) {
    std::fprintf(f, "   Site on X-axis:\n\n");
    put_site_list(f, image->x_sites, false);
  }
  if (!image->y_sites.empty()) {
    std::fprintf(f, "   Site on Y-axis:\n");
    put_site_list(f, image->y_sites, true);
  }
  return true;
}

// The height and power lines of the image or component mode, under the
// object's heading when its rule block gave none.
bool put_height_and_power(FILE* f, const char* name, const char* kind, const place_elec_typ* e, bool block) {
  // A null record, a zero height and a zero power all count as not set, and without either value
  // no heading is written.
  const bool height = e && e->height > 0, power = e && e->power > 0.0;
  if (!height && !power) return false;
  // block says that the rule block has already printed this object's heading.
  if (!block) std::fprintf(f, "\n%s\n", message_string("spaceObject", name).c_str());
  if (height) std::fprintf(f, "    %s Height: %7.4f\n", kind, to_user_units(e->height));
  // Power is printed as stored; only the height is converted to user units.
  if (power) std::fprintf(f, "    %s Power Dissipation: %7.4f\n", kind, e->power);
  return true;
}

void put_families_of(FILE* f, const image_typ* image, const place_typ* component) {
  const std::vector<int>& numbers = plc_image_families(image);
  if (numbers.empty()) return;
  const auto& families = plc_families();
  // With a component the report is about that component, so its image has to be named.
  if (component) std::fprintf(f, "= Image %s belongs to Image Family ======\n", image->name ? image->name : "");
  else std::fprintf(f, "= Image belongs to Image Family ======\n");
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i % 6 == 0) std::fprintf(f, "%s   ", i ? "\n" : "");
    const int n = numbers[i];
    // A number outside the family list prints as an empty name and does not index past the list.
    std::fprintf(f, "%s  ", n >= 1 && static_cast<size_t>(n) <= families.size() ? families[n - 1].c_str() : "");
  }
  std::fprintf(f, "\n\nSpacing Rules(body_body, pad_body, pad_pad) between families:\n");
  std::fprintf(f, "-----------------------------------------------------------\n");
  bool any = false;
  for (int n : numbers) {
    // n - 1 is used as an unsigned position below, where a number under 1 would become a huge
    // index.
    if (n < 1) continue;
    for (size_t other = 0; other < families.size(); ++other) {
      // The smaller position goes first, as in the full listing, so the pair is looked up and
      // labelled the same way: family 3 against the first gives a = 0, b = 2.
      const size_t a = std::min<size_t>(n - 1, other), b = std::max<size_t>(n - 1, other);
      any = family_pair_lines(f, a, b) || any;
    }
  }
  if (!any) std::fprintf(f, "No spacing rules specified for families.\n");
}

}  // namespace

// Prints the rules that bear on one image or component. Image mode gives site, rules, height and
// power; component mode gives the component's rules, height and power. The remaining mode starts
// with the design and image set rules and ends with families and image pairs. The result covers
// only the image's or component's own site, rules, height and power.
bool print_object_rule_details(FILE* f, const image_typ* image, const place_typ* component, rule_detail_mode mode) {
  const bool image_mode = mode == rule_detail_mode::kImage, component_mode = mode == rule_detail_mode::kComponent;
  bool printed = false;
  if (image && !component) printed = put_image_site(f, image, image_mode) || printed;
  // The results are dropped on purpose of the return value: design-wide rules do not make the
  // object count as having rules of its own.
  if (mode == rule_detail_mode::kNeither) {
    std::fprintf(f, "\n");
    design_level_rules(f);
    image_set_rules(f);
  }
  if (image && !component_mode) {
    place_rule_pair* p = plc_image_rules(image);
    const bool block = p && print_rule_block(f, image->name ? image->name : "", p->side, false) != 0;
    bool lines = false;
    if (image_mode) lines = put_height_and_power(f, image->name ? image->name : "", "Image", image->electrical, block);
    if (block || lines) {
      std::fprintf(f, "\n");
      printed = true;
    }
  }
  if (component) {
    const char* name = component->name() ? component->name() : "";
    place_rule_pair* p = plc_component_rules(component);
    const bool block = p && print_rule_block(f, name, p->side, false) != 0;
    printed = block || printed;
    // Component mode ends here. The call stands first so that height and power are written even
    // when a rule block has already set printed.
    if (component_mode) return put_height_and_power(f, name, "Component", component->electrical, block) || printed;
  }
  // Families and image pairs belong to an image and are shown only in the remaining mode.
  if (image_mode || !image) return printed;
  put_families_of(f, image, component);
  const auto& classed = plc_paired_images();
  if (std::find(classed.begin(), classed.end(), image) != classed.end()) {
    std::fprintf(f, "= Image to Image Rules ======\n");
    for (const image_typ* other : classed) {
      // Puts the image that comes first in the list first in the pair, as image_image_section
      // does, so lookup and heading agree. With a list A, B, C and image B the pairs are A_B, B_B
      // and B_C.
      const bool first = std::find(classed.begin(), classed.end(), other) <
                         std::find(classed.begin(), classed.end(), image);
      image_pair_lines(f, first ? other : image, first ? image : other);
    }
    std::fprintf(f, "\n");
  }
  return printed;
}

// A kinds value of 0 asks for the full report. The argument is a local, so its pointer is good
// only until this call returns.
int report_place_rules(const char* destination, uint32_t kinds) {
  report_argument argument{kinds};
  report_writer_self(destination, &argument);
  return 0;
}
