// The design's named library and setup records and their lookups: images,
// padstacks, via definitions, net classes, layer sets, from-to groups, key
// bindings, the design record and the routing history.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct link_typ;
struct shape_typ;
struct term_typ;
struct user_property_typ;

// -- images ----------------------------------------------------------------------

// A placement site of an image: a range of x (or y) coordinates with a
// repeating pattern of steps, mirrorings and turns, as the cell rows of an
// IC have.  Empty pattern entries hold -1, 127 and 32767.
struct image_site {
  int32_t low = 0, high = 0;
  int32_t steps[4] = {-1, -1, -1, -1};
  int8_t mirrors[4] = {127, 127, 127, 127};  // 0 off, 1 about y, 2 about x
  int16_t orients[4] = {32767, 32767, 32767, 32767};
  bool operator==(const image_site&) const = default;
};

struct image_typ {
  image_typ* next = nullptr;
  char* name = nullptr;  // own heap copy
  term_typ* pins = nullptr;        // chained through term_typ::next_in_list
  term_typ* keepouts = nullptr;    // keepout terminals, same chaining
  term_typ* conductors = nullptr;  // conductor terminals, same chaining
  // The rule set of the image's components, none when unset.
  struct rule_typ* rule = nullptr;
  user_property_typ* properties = nullptr;
  // Its placement properties (type, height, power, value), which its
  // components take unless given their own; none when unset.
  struct place_elec_typ* electrical = nullptr;
  int32_t setting1 = -1, setting2 = -1;
  uint8_t side_kind = 0;  // 0 unresolved, 1 front, 2 back, 3 both
  // The image this one was derived from by an image change, or none.
  image_typ* derived_from = nullptr;
  // What the library gives the image beyond its pins and rule: its bond
  // sites (VIA terminals chained through next_in_list), its identical-pin
  // groups, its outline shapes and its state.
  term_typ* bond_sites = nullptr;
  struct identical_typ* identical_groups = nullptr;
  shape_typ* outline = nullptr;
  uint8_t state = 0;  // image_state bits
  // Equal images share a number after consolidation (0 before).
  int32_t consolidation = 0;
  // The running count of padstacks made from the image's pin shapes.
  int32_t shape_pin_count = 0;
  int32_t pin_count = 0;
  // The pin-optimisation options given to the image, owned; none when unset.
  struct PinAssignment* pin_assignment = nullptr;
  // Its own placement step in x and y (its site), database units; 0 none,
  // and its sites along x and along y.
  int32_t site_step_x = 0, site_step_y = 0;
  std::vector<image_site> x_sites, y_sites;
  bool selected = false;

  // Names the image, appends it to the image list and enters it in "image".
  explicit image_typ(const char* name);
  image_typ(const image_typ&) = delete;
  image_typ& operator=(const image_typ&) = delete;
  ~image_typ();

  term_typ* keepoutTerm() const { return keepouts; }
  static image_typ* firstImage();
  static void setFirstImage(image_typ* image);
};

// A keepout terminal of an image: a template in the image's own
// coordinates, which each placed component copies where it stands.
bool is_image_keepout_template(const term_typ* t);

namespace image_state {
constexpr uint8_t kDefined = 1u << 0;
constexpr uint8_t kChanged = 1u << 1;        // the body changed identical pins only
constexpr uint8_t kDefinedAfterLoad = 1u << 2;
constexpr uint8_t kConsolidated = 1u << 3;
constexpr uint8_t kIdenticalPinsChanged = 1u << 4;  // the session writes its groups
}  // namespace image_state

// The image at the start of the image's derivation chain (itself when it was
// derived from none).
inline const image_typ* base_image(const image_typ* image) {
  while (image && image->derived_from) image = image->derived_from;
  return image;
}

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
constexpr uint8_t kAbsolute = 1u << 2;
constexpr uint8_t kNoAttach = 1u << 3;    // no via may be placed on the pad
constexpr uint8_t kDefined = 1u << 4;     // a library item gave its body
constexpr uint8_t kUserViaArray = 1u << 5;
constexpr uint8_t kNoSingleLayerMark = 1u << 7;
}  // namespace padstack_flags

// One (shape ...) item of a padstack: its number (from 1), its first pad
// shape and its first reduced shape (none when it has none).
struct pad_item_typ {
  int number = 0;
  shape_typ* first_pad = nullptr;
  shape_typ* first_reduced = nullptr;
  bool connectable = true;  // (connect off) clears it
};

// A pad polygon whose pieces differ from its copper: the pieces the router
// works with fit inside slanted sides, or cover a drawn rim with square
// corners, so the checker measures against the outline itself.  The corners are relative to the pin origin; the layers are the
// polygon's.
struct pad_outline_typ {
  int zlo = 0, zhi = 0;
  // The aperture its edges are drawn with: the copper reaches half of it
  // past the corners' outline, round at the corners.
  int32_t width = 0;
  std::vector<std::pair<int32_t, int32_t>> corners;
};

// A cut of a via array template: the cut between two connect layers, its
// size, the clearance between cuts and the metal overhang on each layer.
struct via_cut_typ {
  via_cut_typ* next = nullptr;
  char* name = nullptr;  // own copy; the cut layer's name when named by layer
  // RECTANGLE markers of the (connect off) overhangs: layer, low corner = overhangs.
  shape_typ* no_connect = nullptr;
  // The wire-width ranges of the two wire-width layers (lower first).
  struct width_range {
    int32_t overhang_x, overhang_y, min_width, max_width;
  };
  std::vector<width_range> ranges[2];
  int range_layer[2] = {0, 0};
  int32_t overhang1_x = 0, overhang1_y = 0, overhang2_x = 0, overhang2_y = 0;
  int32_t clear_x = 0, clear_y = 0;
  int32_t size_x = 0, size_y = 0;
  int32_t step = 0;
  int connect1 = 0, connect2 = 0;
  bool named_by_layer = false;
};
// The end-cap rule of a via padstack: per cut layer the cut's two metal
// layers (upper first), how far the metal overhangs the cut on each of them
// (x, y) and how far the rule wants it to; the array's rows and columns.
struct end_cap_row_typ {
  int cut_layer = 0;
  int metal[2] = {0, 0};
  int32_t present[2][2] = {};
  int32_t required[2][2] = {};
};
struct end_cap_rule_typ {
  std::vector<end_cap_row_typ> rows;
  int array_rows = 1, array_columns = 1;
};

struct via_array_template_typ {
  via_cut_typ* cuts = nullptr;  // in the order written
  bool single_cut = false;
};
void free_via_array_template(via_array_template_typ* t);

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
  // What the library gives the padstack: the reduced shapes and the items
  // that pair them with the pad shapes, the via placed on an attached pad,
  // the via sites (newest first), its properties, the origin of a padstack
  // made from pin shapes, and for a via array template its cuts, connect
  // layers and largest cut extent.
  shape_typ* reduced = nullptr;
  std::vector<pad_item_typ> items;
  std::vector<pad_outline_typ> outlines;
  term_typ* attach_via = nullptr;
  struct via_site {
    int32_t x, y;
  };
  std::vector<via_site> sites;
  struct user_property_typ* properties = nullptr;
  int32_t origin_x = 0, origin_y = 0;
  via_array_template_typ* va_template = nullptr;
  uint8_t connect_lo = 0, connect_hi = 0;
  int32_t cut_extent = 0;

  padstack_typ() = default;
  padstack_typ(const padstack_typ&) = delete;
  padstack_typ& operator=(const padstack_typ&) = delete;
  ~padstack_typ();
  bool defined() const { return (flags & padstack_flags::kDefined) != 0; }
  // Sizes for the routers and clean-up (database units): the extent of the
  // flagged shapes, the anti-pad diameter and the drill diameter.
  int32_t flagged_size = 0;
  int32_t antipad_diameter = 0;
  int32_t drill_diameter = 0;
  // The diameter of a via of the padstack; 0 when the shapes decide.
  int32_t default_diameter = 0;
  // The via's own grid (none: the global via grid); an array via keeps it
  // in the base padstack it was made from.
  struct grid_info_typ* via_grid = nullptr;
  padstack_typ* array_base = nullptr;
  // A via array instance's dimensions (owned); on a template, the first of
  // its instances (the chain is owned by the template).
  struct via_array_instance_typ* va_instance = nullptr;
  padstack_typ* va_instances = nullptr;
  // The end-cap rule of the padstack (none: it has none); owned.
  end_cap_rule_typ* end_cap = nullptr;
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
// The padstack and via-definition lists as they stand.  Putting them back
// takes out the records made since (kept, not freed, so that a redo can put
// them back in) and puts back the ones taken out since.
struct library_lists {
  std::vector<padstack_typ*> padstacks;
  std::vector<term_typ*> vias;
  padstack_typ* current = nullptr;
};
library_lists library_lists_now();
void restore_library_lists(const library_lists& lists);
bool collect_via_name_chars(bool char_table[256]);
// A VIA terminal with the current padstack at the point, pushed on the list
// (chained through next_in_list).
term_typ* make_via_on_list(term_typ** list, int32_t x, int32_t y, int low, int high, double rotation,
                           void* near_object);

// -- net classes, layer sets, from-to groups ----------------------------------------------

struct rule_typ;
struct rule_region;

namespace class_flag_bits {
constexpr uint32_t kForgotten = 1u << 0;
constexpr uint32_t kRegionClass = 1u << 4;
}  // namespace class_flag_bits

struct net_class_typ {
  net_class_typ* next = nullptr;
  const char* name = nullptr;  // arena copy
  rule_typ* rule = nullptr;          // as read, or none
  rule_typ* working_rule = nullptr;  // rebuilt from the rule by the rule compiler
  link_typ* nets = nullptr;          // member nets (net_typ items) in net order
  void* topology = nullptr;          // topology items the class reader keeps
  uint32_t flags = 0;                // class_flag_bits
  int16_t index = 0;                 // the class number, from 1
  bool pair_rules = false;           // takes part in class-pair rules
  rule_region* region = nullptr;     // a region class: its region
};

namespace layer_set_flag_bits {
constexpr uint32_t kForgotten = 1u << 0;
}
struct layer_set_typ {
  layer_set_typ* next = nullptr;
  const char* name = nullptr;
  int16_t index = 0;
  link_typ* layers = nullptr;  // layer_typ items in natural name order
  uint32_t flags = 0;          // layer_set_flag_bits
};

namespace group_flag_bits {
constexpr uint32_t kSelected = 1u << 0;
constexpr uint32_t kDeleted = 1u << 1;
// Groups with either kind bit are left out of the sweeping group operations.
constexpr uint32_t kKindMask = 3u << 2;
}  // namespace group_flag_bits
// A group of from-tos with its rule; its memberships (group_member_typ
// items, newest first) name the from-tos.
struct fromto_group_typ {
  fromto_group_typ* next = nullptr;
  const char* name = nullptr;
  link_typ* members = nullptr;
  int member_count = 0;
  link_typ* group_sets = nullptr;    // group_set_typ items
  rule_typ* rule = nullptr;          // own rule, or none
  rule_typ* set_rule = nullptr;      // the rule of its group sets, set by the rule compiler
  uint32_t flags = 0;                // group_flag_bits
};
using group_typ = fromto_group_typ;

// Finds or makes a class (index from the caller's counter); also in current_class.
net_class_typ* get_class(const char* name, int index);
net_class_typ* first_class();
extern net_class_typ* current_class;
layer_set_typ* get_layer_set(const char* name, int index);
extern layer_set_typ* current_layer_set;
layer_set_typ* find_layer_set(const char* name);
// The layer sets in order of creation.
layer_set_typ* first_layer_set();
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
// The bindings in the order they were made.
key_binding_typ* first_key_binding();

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
