// The design's named library and setup records and their lookups: images,
// padstacks, via definitions, net classes, layer sets, from-to groups, key
// bindings, the design record and the routing history.
#pragma once

#include <cstdint>

struct link_typ;
struct shape_typ;
struct term_typ;
struct user_property_typ;

// -- images ----------------------------------------------------------------------

struct image_typ {
  image_typ* next = nullptr;
  char* name = nullptr;  // own heap copy
  term_typ* pins = nullptr;        // chained through term_typ::next_in_list
  term_typ* keepouts = nullptr;    // keepout terminals, same chaining
  term_typ* conductors = nullptr;  // conductor terminals, same chaining
  // The rule set of the image's components, none when unset.
  struct rule_typ* rule = nullptr;
  user_property_typ* properties = nullptr;
  int32_t setting1 = -1, setting2 = -1;
  uint8_t side_kind = 0;  // 0 unresolved, 1 front, 2 back, 3 both
  // The image this one was derived from by an image change, or none.
  image_typ* derived_from = nullptr;

  // Names the image, appends it to the image list and enters it in "image".
  explicit image_typ(const char* name);
  image_typ(const image_typ&) = delete;
  image_typ& operator=(const image_typ&) = delete;
  ~image_typ();

  term_typ* keepoutTerm() const { return keepouts; }
  static image_typ* firstImage();
  static void setFirstImage(image_typ* image);
};

// A new image from the image pool (the constructor's effects included).
image_typ* new_image(const char* name);
image_typ* find_image(const char* name);
// Takes the image out of "image" and the list; frees it unless kept.
void remove_image(image_typ* image, bool keep);
image_typ* sort_images_by_name();
int count_images();
bool collect_image_name_chars(bool char_table[256]);

// -- padstacks and vias -----------------------------------------------------------------

namespace padstack_flags {
constexpr uint8_t kNoRotation = 1u << 0;  // shapes neither rotate nor mirror
constexpr uint8_t kNoFlip = 1u << 1;      // shapes keep their layers on the back
constexpr uint8_t kNoSingleLayerMark = 1u << 7;
}  // namespace padstack_flags

struct padstack_typ {
  padstack_typ* next = nullptr;
  char* name = nullptr;  // own heap copy
  term_typ* via = nullptr;      // the via definition made from it
  shape_typ* shapes = nullptr;  // the template shapes, relative to the pin origin
  uint8_t flags = 0;
  uint8_t array = 0;  // bit 0 an array template; bits 0-1 make via arrays
  struct rule_typ* rule = nullptr;
  // Named in the design's via list (not as a spare): the router may use it.
  bool usable_as_via = false;
  // The summary the pre-checks make: the extent relative to the origin, the
  // layer range (low 0: no shape on a layer), CIRCLE when every shape of a
  // via is a circle, the size (the larger side of the extent, kept when the
  // size is fixed), the single centred cut of an IC via.
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  uint8_t zlo = 0, zhi = 0;
  uint8_t kind_summary = 0;
  int32_t size = 0;
  bool fixed_size = false;
  bool checked = false;
  bool has_cut = false;
  shape_typ* cut_shape = nullptr;
  // Sizes for the routers and clean-up (database units): the extent of the
  // flagged shapes, the anti-pad diameter and the drill diameter.
  int32_t flagged_size = 0;
  int32_t antipad_diameter = 0;
  int32_t drill_diameter = 0;
  // The diameter of a via of the padstack; 0 when the shapes decide.
  int32_t default_diameter = 0;
};

// Finds or makes the padstack; it becomes the current padstack.
padstack_typ* get_padstack(const char* name);
padstack_typ* find_padstack(const char* name);
padstack_typ* current_padstack();
void set_current_padstack(padstack_typ* padstack);
padstack_typ* first_padstack();

// Finds or makes the via definition of that name, bound to the current padstack.
term_typ* get_via(const char* name);
term_typ* first_via_definition();
bool collect_via_name_chars(bool char_table[256]);
// A VIA terminal with the current padstack at the point, pushed on the list
// (chained through next_in_list).
term_typ* make_via_on_list(term_typ** list, int32_t x, int32_t y, int low, int high, double rotation,
                           void* near_object);

// -- net classes, layer sets, from-to groups ----------------------------------------------

struct net_class_typ {
  net_class_typ* next = nullptr;
  const char* name = nullptr;  // arena copy
  void* rules = nullptr;       // filled by the reader
  int16_t index = 0;
};
struct layer_set_typ {
  layer_set_typ* next = nullptr;
  const char* name = nullptr;
  int16_t index = 0;
};
struct fromto_group_typ {
  fromto_group_typ* next = nullptr;
  const char* name = nullptr;
  link_typ* members = nullptr;
};

// Finds or makes a class (index from the caller's counter); also in current_class.
net_class_typ* get_class(const char* name, int index);
extern net_class_typ* current_class;
layer_set_typ* get_layer_set(const char* name, int index);
extern layer_set_typ* current_layer_set;
layer_set_typ* find_layer_set(const char* name);
layer_set_typ* find_user_layer_set(const char* name);
layer_set_typ* find_any_layer_set(const char* name);
// Makes a from-to group in the sorted group list (an equal name gives the existing one).
void named_record_new(const char* name, fromto_group_typ** result);
fromto_group_typ* first_fromto_group();

// -- key bindings --------------------------------------------------------------------------

struct key_binding_typ {
  key_binding_typ* next = nullptr;
  char* key = nullptr;  // the key name: the record's name
  char* command = nullptr;
};
void add_key_binding(const char* key, const char* command);
bool remove_key_binding(const char* key);
void free_key_binding(key_binding_typ* binding);
key_binding_typ* find_key_binding(const char* key);

// -- the design record ---------------------------------------------------------------------

struct design_record_typ {
  design_record_typ* next = nullptr;
  const char* name = nullptr;
  struct image_typ* image = nullptr;
  const char* base_name = nullptr;
};
// Enters the design file's path in the design list; the record found or
// placed becomes the current one.
void make_design_record(const char* design_path);
design_record_typ* current_design_record();

// -- the routing history -----------------------------------------------------------------------

struct pass_stats_typ {
  pass_stats_typ* next = nullptr;
  int32_t totals[16] = {};  // the running totals of the pass (router control)
  int pass_kind = 0;
  void* pass_a = nullptr;
  void* pass_b = nullptr;
  double value_a = 0.0, value_b = 0.0;
  long long time_stamp = 0;
  int16_t counter_a = 1, counter_b = 1;
};
pass_stats_typ* new_pass_stats(int pass_kind, void* pass_a, void* pass_b, double value_a, double value_b);
pass_stats_typ* first_pass_stats();

// Empties every list and table of this unit (tests and a new design).
void reset_library();
