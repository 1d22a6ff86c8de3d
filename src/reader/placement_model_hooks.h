// The placement model (placing components, floor plan, identical-pin
// groups, same-name pin lists, the image library) lives on a floor above the reader and the
// writers, yet its sections come and go with the design and session files:
// the reader and the session writer reach it through this table, which the
// placement model fills at start-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct image_typ;
struct layer_typ;
struct net_typ;
struct place_typ;
struct term_typ;

struct placement_model_hooks {
  // The body of (floor_plan ...) after its keyword; 0 or 1.
  int (*read_floor_plan)() = nullptr;
  // The body of (same_pin_name_in_net ...) after its keyword; 0 or 1.
  int (*define_same_pin_name_in_net)(bool command_mode) = nullptr;
  // After a session's (library ...) section.
  void (*apply_library_changes)() = nullptr;
  image_typ* (*load_library_image)(const char* name) = nullptr;
  // What a placement section does to the model and its lists.
  void (*place)(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag) =
      nullptr;
  void (*update_component_wires)(place_typ* component, int flag) = nullptr;
  void (*park_component)(place_typ* component) = nullptr;
  void (*remove_component)(place_typ* component) = nullptr;
  // A component the reader made and drops again before it stands in the
  // design (a place statement that fails, a component of an image no
  // library defines): the model forgets what it keeps for the record (its
  // place rule, gates, swap marks) and frees it.
  void (*discard_component)(place_typ* component) = nullptr;
  void (*change_image)(place_typ* component, image_typ* image) = nullptr;
  // A component of the base design that a session marks substituted takes
  // the image the session names, its pins staying on their nets by name.
  void (*take_session_image)(place_typ* component, image_typ* image) = nullptr;
  // A full definition read for an image whose components are placed: before
  // the old definition goes they let go of it (their pins and conductors
  // go, the nets of their pins kept by name); once the new one is read they
  // are built again from it where they stand.
  void (*set_aside_image_components)(const image_typ* image) = nullptr;
  void (*rebuild_image_components)(const image_typ* image) = nullptr;
  int (*read_place_rule)(place_typ* component) = nullptr;
  // A (place_rule ...) of the structure, of a layer and of an image, after
  // its keyword; 0 or 1.
  int (*read_pcb_place_rule)() = nullptr;
  int (*read_layer_place_rule)(layer_typ* layer) = nullptr;
  int (*read_image_place_rule)(image_typ* image) = nullptr;
  // A design keepout's (place_rule ...) after its keyword, kept by the
  // keepout's net; 0 or 1.
  int (*read_keepout_place_rule)(const net_typ* keepout) = nullptr;
  // A keepout net the reader frees (an image's keepout whose definition is
  // read again): the model forgets the rule kept by it.
  void (*forget_keepout_rules)(const net_typ* keepout) = nullptr;
  // The (place_rule ...) clause a keepout was read with, its lengths in the
  // unit named; empty when it has none.
  std::string (*keepout_place_rule_text)(const net_typ* keepout, const char* unit) = nullptr;
  // The statements of an image's place rule, as (place_rule ...) holds
  // them, lengths in the unit named; empty when it has none.
  std::string (*image_place_rule_text)(const image_typ* image, const char* unit) = nullptr;
  // An image's (property ...) after its keyword: its placement properties
  // and user properties; 0 or 1.
  int (*read_image_property)(image_typ* image) = nullptr;
  // An image's (outline <shape>) after its keyword: the placement outline,
  // which replaces one the image had; 0 or 1.
  int (*read_image_outline)(image_typ* image) = nullptr;
  // After the library: each component takes from its image the placement
  // properties it was not given.
  void (*inherit_image_properties)(place_typ* component) = nullptr;
  // After the design summary: images and components typed large or small.
  void (*retype_all)() = nullptr;
  // The library's (image_image ...) or, with the flag, (family_family ...)
  // after its keyword; 0 or 1.
  int (*read_pair_place_rule)(bool families) = nullptr;
  int (*read_gates)(place_typ* component) = nullptr;
  // The body of (part_library ...), or of (part_reference_table ...) with
  // the flag, after its keyword; 0 or 1.
  int (*read_part_section)(bool reference_table) = nullptr;
  // The body of (component_group ...) after its keyword; 0 or 1.
  int (*read_component_group)() = nullptr;
  // The rest of a (grid place value ...) entry of the structure; 0 or 1.
  int (*read_place_grid)(int32_t value) = nullptr;
  // A component the placement names but the design lacks, as deleted (0),
  // added (1) or substituted (2).
  void (*note_absent_component)(int list, const char* image, const char* component) = nullptr;
  // The deleted-component record of that name takes the image; 1 when none.
  int (*give_deleted_image)(const char* component, const image_typ* image) = nullptr;
  bool (*instance_mode)() = nullptr;
  bool (*eco_mode)() = nullptr;
  void (*mark_placement_read)() = nullptr;
  // Once a design is read, and again after a placement file moved its
  // components: the keepouts of IC cells are cut open round their pins.
  void (*cut_keepouts_at_load)() = nullptr;
  // Once the images are read, before the components take their keepouts:
  // the images' own keepouts are cut when a start-up switch asks for it.
  void (*cut_image_keepouts_at_load)() = nullptr;
  void (*cut_keepouts_after_placement)() = nullptr;
  // What a session writes of the model.
  bool (*same_name_nets_changed)() = nullptr;
  int (*write_session_parser)(FILE* f) = nullptr;
  int (*write_session_library)(FILE* f) = nullptr;
  // The structure section of the session: the keepouts the session added,
  // replaced or deleted; 0 or 1.
  int (*write_session_structure)(FILE* f) = nullptr;
  // In data-preparation mode, the images whose identical pins changed,
  // renamed until restore_image_names; 0 or 1.
  int (*write_dataprep_library)(FILE* f) = nullptr;
  void (*restore_image_names)() = nullptr;
  bool (*floor_plan_exists)() = nullptr;
  int (*write_floor_plan)(FILE* f) = nullptr;
  int (*write_placement)(FILE* f, bool in_session, int flags) = nullptr;
  int (*write_net_pin_changes)(FILE* f) = nullptr;
  int (*write_was_is)(FILE* f) = nullptr;
  int (*write_swap_history)(FILE* f) = nullptr;
  // A session's record of swaps.  The body of (swap_history ...) after its
  // keyword; 0 or 1.
  int (*read_swap_history)() = nullptr;
  // One (pins old-name pin) entry of (was_is ...): the pin whose name
  // before swapping was old-name exchanges its net with the pin, so that
  // the pin carries that net again; 0, or 1 when no pin has that name.
  int (*replay_was_is)(const char* old_name, term_typ* pin) = nullptr;
};
placement_model_hooks& placement_model();

// The calls of the reader and the writers.  Unset, a section is passed over
// and nothing is written.
namespace placement_hooks {
int define_same_pin_name_in_net(bool command_mode);
void apply_library_changes();
// None when the library has no such image.
image_typ* load_library_image(const char* name);
void place(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag);
void update_component_wires(place_typ* component, int flag);
void park_component(place_typ* component);
void remove_component(place_typ* component);
// Frees the component through the model, or alone while the model is not
// there; the pointer is cleared.
void discard_component(place_typ*& component);
void change_image(place_typ* component, image_typ* image);
void take_session_image(place_typ* component, image_typ* image);
void set_aside_image_components(const image_typ* image);
void rebuild_image_components(const image_typ* image);
int read_place_rule(place_typ* component);
int read_pcb_place_rule(const char* context);
int read_layer_place_rule(layer_typ* layer);
int read_image_place_rule(image_typ* image);
int read_keepout_place_rule(const net_typ* keepout);
void forget_keepout_rules(const net_typ* keepout);
std::string keepout_place_rule_text(const net_typ* keepout, const char* unit);
std::string image_place_rule_text(const image_typ* image, const char* unit);
int read_image_property(image_typ* image);
int read_image_outline(image_typ* image);
void inherit_image_properties(place_typ* component);
void retype_all();
int read_pair_place_rule(const char* keyword);
int read_gates(place_typ* component);
int read_part_section(bool reference_table, const char* keyword);
int read_component_group(const char* keyword);
int read_place_grid(int32_t value);
void note_absent_component(int list, const char* image, const char* component);
int give_deleted_image(const char* component, const image_typ* image);
bool instance_mode();
bool eco_mode();
void mark_placement_read();
void cut_keepouts_at_load();
void cut_image_keepouts_at_load();
void cut_keepouts_after_placement();
bool same_name_nets_changed();
int write_session_parser(FILE* f);
int write_session_library(FILE* f);
int write_session_structure(FILE* f);
int write_dataprep_library(FILE* f);
void restore_image_names();
bool floor_plan_exists();
int write_floor_plan(FILE* f);
int write_placement(FILE* f, bool in_session, int flags);
int write_net_pin_changes(FILE* f);
int write_was_is(FILE* f);
int write_swap_history(FILE* f);
int read_swap_history(const char* keyword);
int replay_was_is(const char* old_name, term_typ* pin);
}  // namespace placement_hooks
