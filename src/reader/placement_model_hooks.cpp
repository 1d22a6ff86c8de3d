/*
 * Forwards calls from the reader and the writers to the placement model through one shared table
 * of function pointers, each tested at the moment of the call. What happens when a pointer is
 * unset depends on the kind of call. Readers still consume their clause, so that the token stream
 * stays in step; actions do nothing; queries answer false, null or empty text; writers return 0. A
 * few calls have a fallback of their own that does real work: discarding a component, reading an
 * image property and reading an image outline.
 */
#include "reader/placement_model_hooks.h"

#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "reader/parser_section.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "runtime/token_reader.h"

// The table is built on the first call, so start-up code in any source file can fill it whatever
// the order of static initialisation. The reference is writable because this is also how the
// pointers are set.
placement_model_hooks& placement_model() {
  static placement_model_hooks hooks;
  return hooks;
}

int read_floor_plan() {
  // The body has to be consumed even when nobody wants it, or the caller would go on reading from
  // inside the section.
  if (!placement_model().read_floor_plan) return skip_sexpr();
  return placement_model().read_floor_plan();
}

namespace placement_hooks {

int define_same_pin_name_in_net(bool command_mode) {
  if (!placement_model().define_same_pin_name_in_net) return skip_sexpr();
  return placement_model().define_same_pin_name_in_net(command_mode);
}

void apply_library_changes() {
  if (placement_model().apply_library_changes) placement_model().apply_library_changes();
}

// Null means either that the library lacks the image or that there is no model; the caller cannot
// tell which.
image_typ* load_library_image(const char* name) {
  return placement_model().load_library_image ? placement_model().load_library_image(name) : nullptr;
}

// Without the model the component keeps its old position, and nothing tells the caller so.
void place(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag) {
  if (placement_model().place) placement_model().place(component, x, y, rotation, side, mirror, flag);
}

void update_component_wires(place_typ* component, int flag) {
  if (placement_model().update_component_wires) placement_model().update_component_wires(component, flag);
}

void park_component(place_typ* component) {
  if (placement_model().park_component) placement_model().park_component(component);
}

// Without the model the component is neither unlinked nor freed. The pointer is passed by value,
// so the caller's copy is not cleared in either case, unlike in discard_component.
void remove_component(place_typ* component) {
  if (placement_model().remove_component) placement_model().remove_component(component);
}

void discard_component(place_typ*& component) {
  // Allows a call on a pointer that was never set or was already discarded.
  if (!component) return;
  if (placement_model().discard_component) placement_model().discard_component(component);
  else free_component(&component, false);
  // The hook gets the pointer by value and cannot clear the caller's variable, so it is cleared
  // here for both branches.
  component = nullptr;
}

void change_image(place_typ* component, image_typ* image) {
  if (placement_model().change_image) placement_model().change_image(component, image);
}
void take_session_image(place_typ* component, image_typ* image) {
  if (placement_model().take_session_image) placement_model().take_session_image(component, image);
}

void set_aside_image_components(const image_typ* image) {
  if (placement_model().set_aside_image_components) placement_model().set_aside_image_components(image);
}

void rebuild_image_components(const image_typ* image) {
  if (placement_model().rebuild_image_components) placement_model().rebuild_image_components(image);
}

int read_place_rule(place_typ* component) {
  if (!placement_model().read_place_rule) return skip_sexpr();
  return placement_model().read_place_rule(component);
}

int read_part_section(bool reference_table, const char* keyword) {
  // The keyword serves only the skip; the model is told which of the two sections it is reading by
  // the flag.
  if (!placement_model().read_part_section) return skip_unread_list("Section", keyword);
  return placement_model().read_part_section(reference_table);
}

int read_component_group(const char* keyword) {
  if (!placement_model().read_component_group) return skip_unread_list("Section", keyword);
  return placement_model().read_component_group();
}

// The caller has already read the grid value, so only the rest of the entry is left to read or
// skip.
int read_place_grid(int32_t value) {
  if (!placement_model().read_place_grid) return skip_unread_list("Grid", "place");
  return placement_model().read_place_grid(value);
}

// The context names the enclosing entry for the skip and is not passed to the model.
int read_pcb_place_rule(const char* context) {
  if (!placement_model().read_pcb_place_rule) return skip_unread_list(context, "place_rule");
  return placement_model().read_pcb_place_rule();
}

int read_layer_place_rule(layer_typ* layer) {
  if (!placement_model().read_layer_place_rule) return skip_unread_list("Layer entry", "place_rule");
  return placement_model().read_layer_place_rule(layer);
}

int read_image_place_rule(image_typ* image) {
  if (!placement_model().read_image_place_rule) return skip_unread_list("Image entry", "place_rule");
  return placement_model().read_image_place_rule(image);
}

void forget_keepout_rules(const net_typ* keepout) {
  if (placement_model().forget_keepout_rules) placement_model().forget_keepout_rules(keepout);
}

// Empty text stands both for a keepout without a rule and for an absent model, so a writer can
// treat the two alike.
std::string keepout_place_rule_text(const net_typ* keepout, const char* unit) {
  if (!placement_model().keepout_place_rule_text) return {};
  return placement_model().keepout_place_rule_text(keepout, unit);
}

std::string image_place_rule_text(const image_typ* image, const char* unit) {
  if (!placement_model().image_place_rule_text) return {};
  return placement_model().image_place_rule_text(image, unit);
}

int read_keepout_place_rule(const net_typ* keepout) {
  if (!placement_model().read_keepout_place_rule) return skip_unread_list("Keepout entry", "place_rule");
  return placement_model().read_keepout_place_rule(keepout);
}

// Without the model the clause is not skipped: its content is read as user properties and kept
// with the image.
int read_image_property(image_typ* image) {
  if (!placement_model().read_image_property) return read_user_properties(&image->properties, "image property");
  return placement_model().read_image_property(image);
}

int read_image_outline(image_typ* image) {
  // The model's reader comes first because it replaces an outline the image already has, while the
  // code below keeps the old one and skips the new.
  if (placement_model().read_image_outline) return placement_model().read_image_outline(image);
  // Without the placement model the outline is only drawn: the first kept.
  if (image->outline) return skip_sexpr();
  char token[kTokenBuffer];
  int code;
  // This takes the shape's opening parenthesis; the descriptor is read from after it, and the last
  // call expects the one that closes the outline.
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "outline");
  shape_typ* s = nullptr;
  // The image is given the shape only after a successful read, so a failed descriptor leaves the
  // outline null.
  if (read_shape_descriptor(&s, true) != 0) return 1;
  image->outline = s;
  return expect_close("outline");
}

void inherit_image_properties(place_typ* component) {
  if (placement_model().inherit_image_properties) placement_model().inherit_image_properties(component);
}

void retype_all() {
  if (placement_model().retype_all) placement_model().retype_all();
}

int read_pair_place_rule(const char* keyword) {
  if (!placement_model().read_pair_place_rule) return skip_unread_list("Library entry", keyword);
  // The model gets a flag in place of the keyword: family_family gives true, and any other word,
  // image_image among them, gives false.
  return placement_model().read_pair_place_rule(word_is(keyword, "family_family"));
}

int read_gates(place_typ* component) {
  if (!placement_model().read_gates) return skip_sexpr();
  return placement_model().read_gates(component);
}

void note_absent_component(int list, const char* image, const char* component) {
  if (placement_model().note_absent_component) placement_model().note_absent_component(list, image, component);
}

// Without the model the answer is 1, the same as for a name with no deleted-component record, so
// the caller needs no separate case.
int give_deleted_image(const char* component, const image_typ* image) {
  return placement_model().give_deleted_image ? placement_model().give_deleted_image(component, image) : 1;
}

// False both when the mode is off and when no model can say; the pointer is tested first, so an
// unset one is not called.
bool instance_mode() { return placement_model().instance_mode && placement_model().instance_mode(); }

bool eco_mode() { return placement_model().eco_mode && placement_model().eco_mode(); }

void mark_placement_read() {
  if (placement_model().mark_placement_read) placement_model().mark_placement_read();
}

void cut_keepouts_at_load() {
  if (placement_model().cut_keepouts_at_load) placement_model().cut_keepouts_at_load();
}

void cut_image_keepouts_at_load() {
  if (placement_model().cut_image_keepouts_at_load) placement_model().cut_image_keepouts_at_load();
}

void cut_keepouts_after_placement() {
  if (placement_model().cut_keepouts_after_placement) placement_model().cut_keepouts_after_placement();
}

bool same_name_nets_changed() {
  return placement_model().same_name_nets_changed && placement_model().same_name_nets_changed();
}

// Here and in the other writers 0 without the model means success with nothing written, so the
// rest of the file is still produced.
int write_session_parser(FILE* f) {
  return placement_model().write_session_parser ? placement_model().write_session_parser(f) : 0;
}

int write_session_library(FILE* f) {
  return placement_model().write_session_library ? placement_model().write_session_library(f) : 0;
}

int write_session_structure(FILE* f) {
  return placement_model().write_session_structure ? placement_model().write_session_structure(f) : 0;
}

int write_dataprep_library(FILE* f) {
  return placement_model().write_dataprep_library ? placement_model().write_dataprep_library(f) : 0;
}

// Follows write_dataprep_library, which leaves images renamed. Without the model neither does
// anything, so the pair can be called unconditionally.
void restore_image_names() {
  if (placement_model().restore_image_names) placement_model().restore_image_names();
}

// False without the model, which a writer reads as no floor plan to write.
bool floor_plan_exists() { return placement_model().floor_plan_exists && placement_model().floor_plan_exists(); }

int write_floor_plan(FILE* f) {
  return placement_model().write_floor_plan ? placement_model().write_floor_plan(f) : 0;
}

int write_placement(FILE* f, bool in_session, int flags) {
  return placement_model().write_placement ? placement_model().write_placement(f, in_session, flags) : 0;
}

int write_net_pin_changes(FILE* f) {
  return placement_model().write_net_pin_changes ? placement_model().write_net_pin_changes(f) : 0;
}

int write_was_is(FILE* f) { return placement_model().write_was_is ? placement_model().write_was_is(f) : 0; }

int write_swap_history(FILE* f) {
  return placement_model().write_swap_history ? placement_model().write_swap_history(f) : 0;
}

int read_swap_history(const char* keyword) {
  // A session that records swaps can still be read without the model: the record is passed over
  // and the swaps are not replayed.
  if (!placement_model().read_swap_history) return skip_unread_list("Session section", keyword);
  return placement_model().read_swap_history();
}

// Without the placement model no pin has a name from before swapping.
int replay_was_is(const char* old_name, term_typ* pin) {
  return placement_model().replay_was_is ? placement_model().replay_was_is(old_name, pin) : 1;
}

}  // namespace placement_hooks
