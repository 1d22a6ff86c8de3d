/*
 * Selects or unselects images, and components by part number, pin count, net or property. The
 * component commands read their condition from the token reader, collect the matching components
 * in a list and only then change the selection, so a reading error leaves it as it was. Part
 * number and pin count go through select_each_undoably, nets and properties through
 * select_all_undoably, which decides how much one undo takes back. The image commands change the
 * image and its components directly as each name is read.
 */
#include "place/model/image_selection.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/term.h"
#include "reader/name_matching.h"
#include "reader/placement_section.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "undo/undoable_scope.h"

// Type 0 selects, 2 toggles and any other value unselects. Only the image is toggled: its
// components all take the image's new state, whatever their own was. Components are matched
// through their base image.
void plc_set_image_selected(image_typ* image, int type) {
  if (!image) return;
  const bool on = type == 2 ? !image->selected : type == 0;
  image->selected = on;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage && base_image(c->pimage) == image)
      select_component_objects(c, on ? SELECT_ON : SELECT_OFF, true, false, false);
}

int plc_select_images(int type, bool all) {
  if (all) {
    skip_rest_of_line();
    for (image_typ* i = image_typ::firstImage(); i; i = i->next) plc_set_image_selected(i, type);
    repaint_view(2);
    return 0;
  }
  char name[kTokenBuffer];
  int code = 0;
  // An unknown name is reported and the reading goes on. Names act one by one, so with type 2 an
  // image named twice ends as it began.
  while (read_token(&code, name, TOKEN_STRIP_QUOTES) == 0) {
    const std::vector<image_typ*> found = images_named(name);
    if (found.empty()) emit_message("imageNotFound", name);
    for (image_typ* i : found) plc_set_image_selected(i, type);
  }
  repaint_view(2);
  return 0;
}

namespace {

const char* select_word(int mode) { return mode == SELECT_OFF ? "unselect" : "select"; }

// Each component as an undoable command of its own, so that one undo takes
// back one component.
void select_each_undoably(const std::vector<place_typ*>& found, int mode, const char* what) {
  const std::string name = std::string(select_word(mode)) + " component by " + what;
  for (place_typ* c : found)
    run_undoable(name.c_str(), [&] {
      select_component_objects(c, mode, false, false, false);
      return 0;
    });
  // The list variable and the view are refreshed once after the loop, also when no component was
  // found.
  gui_update_listvar("comp_selected");
  repaint_view(2);
}

// All the components as one undoable command; nothing when there are none.
void select_all_undoably(const std::vector<place_typ*>& found, int mode, const char* what) {
  if (found.empty()) return;
  const std::string name = std::string(select_word(mode)) + " component by " + what;
  run_undoable(name.c_str(), [&] {
    for (place_typ* c : found) select_component_objects(c, mode, false, false, false);
    return 0;
  });
  gui_update_listvar("comp_selected");
  repaint_view(2);
}

int image_pin_count(const image_typ* image) {
  int n = 0;
  for (const term_typ* t = image ? image->pins : nullptr; t; t = t->next_in_list) ++n;
  return n;
}

// The kinds must agree first, so integer 5 does not equal real 5.0. Reals are compared exactly and
// text with regard to case; a missing text or any other kind never matches.
bool same_property_value(const user_property_typ& a, const user_property_typ& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case prop_kind::kInteger: return a.int_value == b.int_value;
    case prop_kind::kReal: return a.real_value == b.real_value;
    case prop_kind::kText: return a.text && b.text && std::strcmp(a.text, b.text) == 0;
    default: return false;
  }
}

// A filter with named properties asks for one of them on the component;
// without, every placement property the filter gives must hold.
bool component_matches_filter(const place_typ* c, const place_elec_typ& want, const user_property_typ* wanted) {
  // When named properties are given, the placement properties in the filter are not looked at.
  if (wanted) {
    for (const user_property_typ* w = wanted; w; w = w->next) {
      const user_property_typ* have = property_list_find(c->properties, w->name);
      if (have && same_property_value(*have, *w)) return true;
    }
    return false;
  }
  // A component without an electrical record fails. A height below 1, a power of 0, a null value
  // or a type of 0 in the filter asks for nothing.
  const place_elec_typ* e = c->electrical;
  if (!e) return false;
  if (want.height >= 1 && e->height != want.height) return false;
  if (want.power > 0.0 && std::fabs(e->power - want.power) > 1e-9) return false;
  if (want.value && !(e->value && strcasecmp(e->value, want.value) == 0)) return false;
  // One common bit is enough: a filter type of 6 accepts a component of type 2.
  if (want.type && !(e->type & want.type)) return false;
  return true;
}

}  // namespace

int plc_select_components_by_part_number(int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pn");
  if (std::string(word) == ")") return report_expected_parens(word, "pn");
  // The word is copied because the next read, which must give the ")", overwrites the buffer.
  const std::string part_number = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pn");
  if (std::string(word) != ")") return report_expected_parens(word, "pn");
  std::vector<place_typ*> found;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->part_number && strcasecmp(c->part_number, part_number.c_str()) == 0) found.push_back(c);
  if (found.empty()) {
    emit_message("partNotFound", "Part Number", part_number.c_str());
    return 0;
  }
  select_each_undoably(found, mode, "pn");
  return 0;
}

int plc_select_components_by_pin_count(int mode) {
  char word[kTokenBuffer];
  int code = 0;
  int counts[2] = {0, 0};
  int given = 0;
  for (;;) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("number_of_pins");
    if (std::string(word) == ")" && given > 0) break;
    if (std::string(word) == ")" || given == 2) return report_expected_parens(word, "number_of_pins");
    // The token was read only to look for the ")"; it is put back so that read_int_or_report can
    // read it as a number.
    unread_token();
    if (read_int_or_report(&counts[given], "number_of_pins") != 0) return 1;
    // A negative count becomes 0, so -3 and 20 are taken as 0 and 20, which means exactly 20 pins.
    counts[given] = std::max(counts[given], 0);
    ++given;
  }
  // The two counts may come in either order: 16 and 8 give the range 8 to 16, both ends included.
  const int most = std::max(counts[0], counts[1]);
  // A single count, or 0 and a count, means exactly that many pins.
  const int least = std::min(counts[0], counts[1]) == 0 ? most : std::min(counts[0], counts[1]);
  // With no count above 0 nothing is selected, so components without pins cannot be chosen this
  // way.
  if (most == 0) return 0;
  std::vector<place_typ*> found;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const int pins = image_pin_count(c->pimage);
    if (pins >= least && pins <= most) found.push_back(c);
  }
  select_each_undoably(found, mode, "number of pins");
  return 0;
}

int plc_select_components_on_nets(int mode) {
  char word[kTokenBuffer];
  int code = 0;
  // A set, so a net reached by several of the names is held once.
  std::set<const net_typ*> nets;
  bool closed = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (std::string(word) == ")") {
      closed = true;
      break;
    }
    const std::vector<net_typ*> named = nets_named(word);
    if (named.empty()) emit_message("netNotFound", word);
    nets.insert(named.begin(), named.end());
  }
  if (!closed) return report_unexpected_eof("on_nets");
  std::vector<place_typ*> found;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->isPinOrSmd() && nets.count(t->pnet)) {
        // One matching pin is enough; leaving the pin loop here enters the component only once.
        found.push_back(c);
        break;
      }
  select_all_undoably(found, mode, "net");
  return 0;
}

int plc_select_components_by_property(int mode) {
  place_elec_typ* want = new_place_elec();
  user_property_typ* wanted = nullptr;
  const int read = read_component_properties(want, &wanted);
  // Without this test an empty filter would match every component that has an electrical record.
  const bool any_condition = wanted || want->height >= 1 || want->power > 0.0 || want->value || want->type;
  std::vector<place_typ*> found;
  if (read == 0 && any_condition)
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (component_matches_filter(c, *want, wanted)) found.push_back(c);
  // The filter is freed before the read result is tested, so a failed read releases it too; the
  // found list holds only components and does not depend on it.
  free_property_list(wanted);
  free_place_elec(want);
  if (read != 0) return 1;
  select_all_undoably(found, mode, "property");
  return 0;
}
