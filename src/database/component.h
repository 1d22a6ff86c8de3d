// The component record: a placed instance of an image.  The record, its pool
// and the global component list as far as terminals and naming need them;
// the factory, the images per side and the pin building grow here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "database/design.h"
#include "database/object_base.h"

struct image_typ;
struct shape_typ;
struct term_typ;

// Lock kinds of place_typ::lock.
namespace place_lock {
constexpr uint16_t kPosition = 1u << 0;
constexpr uint16_t kFixed = 1u << 5;
constexpr uint16_t kGate = 1u << 7;
constexpr uint16_t kPin = 1u << 8;
constexpr uint16_t kSubgate = 1u << 10;
constexpr uint16_t kImage = 1u << 14;
}  // namespace place_lock

// Bits of place_typ::state_word.
namespace place_state {
constexpr uint32_t kPlaced = 1u << 2;  // the placement gave a location
constexpr uint32_t kLoaded = 1u << 5;  // placed by the set-up after a load
constexpr uint32_t kOwnColour = 1u << 8;
constexpr uint32_t kAdded = 1u << 9;
constexpr uint32_t kSubstituted = 1u << 10;
// The component's nets were highlighted for it (highlight component_nets).
constexpr uint32_t kNetsHighlighted = 1u << 11;
}  // namespace place_state

// place_typ::flip_flags: flipped as a whole (the side is then bit 0 of flip_byte).
constexpr uint8_t kFlippedWhole = 0x20;

namespace place_flags {
constexpr uint8_t kProtected = 1u << 0;
constexpr uint8_t kHighlighted = 1u << 4;
constexpr uint8_t kSelected = 1u << 5;
constexpr uint8_t kChanged = 1u << 6;
}  // namespace place_flags

// place_typ::flip_flags bits that placement sets on components it keeps an
// interactive-placement record for.
constexpr uint8_t kFlipPlacementA = 0x40;
constexpr uint8_t kFlipPlacementB = 0x04;

// The interactive-placement record of a component: its extent, the position
// with its layer pair, the rotation with the mirror code or side, and one
// more word of interactive placement.  A record with nothing set is given back.
struct place_int_typ {
  int32_t extent = 0;
  bool has_position = false;
  int32_t x = 0, y = 0;
  bool has_orientation = false;
  int32_t rotation = 0;  // hundredths of a degree
  int32_t mirror_or_side = 0;
  uint32_t extra = 0;
  bool empty() const { return extent == 0 && !has_position && !has_orientation && extra == 0; }
};

struct place_typ : public wire_base {
  shape_typ* shapes = nullptr;
  // The body placement sees: rectangles of object kind component over the
  // image's outline where the component stands, on the signal layer of its
  // side, held in the place index.  Owned; rebuilt whenever it is placed.
  shape_typ* body = nullptr;
  place_typ* next = nullptr;
  char* pname = nullptr;  // own copy
  uint8_t flag_byte = 0;
  term_typ* pins = nullptr;  // chained through term_typ::next_in_list
  // The component's conductor terminals (copper of its image), same chaining.
  term_typ* conductors = nullptr;
  // Keepout terminals (AREA), same chaining.
  term_typ* keepouts = nullptr;
  // The rule set the component asks for, over its image's; none when unset.
  struct rule_typ* rule = nullptr;
  void* pin_hash = nullptr;
  image_typ* pimage = nullptr;
  image_typ* images[2] = {nullptr, nullptr};
  int32_t x = 0, y = 0;
  uint32_t placement_flags = 0;
  uint16_t rotation = 0;  // hundredths of a degree, 0..35999
  uint8_t side = 0;       // 0 front, 1 back
  uint8_t mirror = 0;     // 0 none, 1 y, 2 x, 3 xy, 4 off
  uint16_t lock = 0;
  uint32_t state_word = 0;
  uint32_t placement_extra = 0;  // bit 13 off the placement grid, the rest of placement
  uint8_t flip_flags = 0;
  uint8_t flip_byte = 0;
  uint8_t colour = 0;
  uint8_t place_info = 0;  // placement information (bit 2: fanout mark)
  // The row and column of the component in the layer pairs' connection
  // arrays: 1 .. N for components with many signal pins, 0 for the rest.
  uint16_t connect_index = 0;
  // The component's named properties (among its placement data).
  struct user_property_typ* properties = nullptr;
  // The placement model's electrical data and the logical part's name (own copy).
  struct place_elec_typ* electrical = nullptr;
  char* logical_part = nullptr;
  // The part number a placement file gave ("pn"), own copy.
  char* part_number = nullptr;
  // The interactive-placement record, made on demand.
  place_int_typ* interactive = nullptr;
  // The layer the component is placed on (1 front, the last layer back).
  uint8_t place_layer = 0;
  // The pin-optimisation options given to the component, owned; none when unset.
  struct PinAssignment* pin_assignment = nullptr;
  // The box over the pins (their locations, or their pads' boxes) and the
  // pin count, kept between the router's passes; xlo INT32_MAX while not
  // computed since the placement last changed.
  int32_t pin_box_xlo = INT32_MAX, pin_box_ylo = 0, pin_box_xhi = 0, pin_box_yhi = 0;
  int32_t pin_count = 0;
  // The bond pads round the component when it is a die (free ones and those
  // a bond wire reaches), in the order they were made.
  std::vector<term_typ*> bond_pads;

  place_typ() = default;
  place_typ(const place_typ&) = delete;
  place_typ& operator=(const place_typ&) = delete;
  virtual ~place_typ();

  place_typ* nextInList() const override { return next; }
  const char* name() const override { return pname; }
  bool fixed() const override { return (flag_byte & place_flags::kProtected) != 0; }
  bool isSelected() const override { return (flag_byte & place_flags::kSelected) != 0; }
  void destroy() override;

  static place_typ* firstPlace();
  static void setFirstPlace(place_typ* p);
  static place_typ* lastPlace();
  static void setLastPlace(place_typ* p);
  place_typ* appendToList();
  // The first keepout terminal (the rest follow through next_in_list).
  term_typ* keepoutTerm() const { return keepouts; }
};

// A fresh record from the "place_typ" pool, every field zero.
place_typ* new_component();
// A fresh record for a record of the placement model, stored into its slot;
// not listed and not named.
place_typ* new_detached_component(place_typ** owner_slot);
// The component's interactive-placement record, made when it has none; the
// record goes back to its pool when nothing in it is set.
place_int_typ* new_place_int(place_typ* component);
void release_empty_place_int(place_typ* component);
// Unlinks the component (unless already unlinked), gives the record back and
// clears the caller's pointer.
void free_component(place_typ** component, bool already_unlinked);
long long live_component_count();
// Counts every change of the placement: a component made, freed, or its
// pins built again where it was placed.  Caches over component geometry
// compare it with the value they were made at.
uint64_t placement_change_count();
void note_placement_change();

// -- the component factory and its neighbours --------------------------------------------

// mode 0: the named component (made when absent); 1: a new unlisted record
// for an existing component's floor-plan list (null when absent); 2: a new
// unlisted protected record; 3: a new listed record even when the name exists.
place_typ* get_component(const char* name, image_typ* image, int32_t x, int32_t y, int side, double rotation,
                         int mode, int* created);
place_typ* find_component(const char* name);
// A free-standing component "sp_place%d" for a shape.
place_typ* new_special_component(shape_typ* shape);
void hide_components();
void restore_components();
place_typ* hidden_components();
void resolve_component_images(place_typ* component);
// The number of back images without a front twin that became both-side images.
int resolve_all_component_images();
// Builds or moves the pin terminals at the component's position; the side.
// Without keep, placement is told of the pins and the component.
int build_component_pins(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, bool keep);
// The mirror flags that placing a component applies: a code of 0 takes the
// side, so a component on the back is mirrored in x unless its code says
// otherwise ("off" mirrors nothing).
int placed_mirror(int mirror, int side);
// The corners of the component's placement outline where it stands, in
// order round the outline; none without an outline.
std::vector<std::pair<int32_t, int32_t>> component_placed_outline(const place_typ* component);
// How far a placed pin's exact place lies beyond its point, which placing
// cut to whole units: what its shapes are placed from.  None for a pin of
// no component or image pin, or one moved since.
struct outline_rest placed_pin_rest(const term_typ* pin);
// The turn and the mirror flags a pin's pad shapes are placed with: a
// component pin's as placing its component turns and mirrors them, any
// other terminal's own turn, unmirrored.
struct placed_pin_pose {
  double rotation = 0.0;
  int mirror = 0;
};
placed_pin_pose pin_pose(const term_typ* pin);
// While set (the design reader's pin check), pins whose padstack has no
// shapes are reported when a PCB component is built.
extern bool component_pin_check;
// Enters (or removes) the shapes of every pin in the zone index; unless told
// to skip, placement is told of each pin and of the component.
void zone_component_shapes(place_typ* component, bool unzone, bool skip_hooks = false);
void sort_components();
// The box and layer range of the pins and the component's own shapes; false
// when there is nothing.
bool component_bbox(const place_typ* component, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int* zlo,
                    int* zhi);
// The same box as a box record; false when there is nothing.
bool component_box(const place_typ* component, struct box_typ& box);
int order_component_names(const char* a, const char* b);
bool compare_component_names(const char* a, const char* b);
// Rotation of degrees as stored: hundredths, normalised into [0, 36000).
uint16_t component_rotation_hundredths(double degrees);
// Before the placement or image file is written every component's image is
// switched to the image it derives from; restore_images switches back.
void use_derived_images();
void restore_images();
// Takes the component out of the component table (before it is freed).
void forget_component_name(place_typ* component);

// -- IC cells -------------------------------------------------------------------------------
// At the load of an IC design: one component named after each image that the
// hidden components use, placed and marked added; the design bounds are then
// saved.  The number of components made.
int make_components_for_images();
// The bounds make_components_for_images saved; false before it ran.
bool saved_component_bounds(design_box* out);
// Adds the saved bounds as a keepout; false when none were saved.
bool add_saved_bounds_keepout();

// -- extents ----------------------------------------------------------------------------------
// One pass of component_edge_rows: the pins counted, their box (by pin
// points, or by pin shapes) and layer range.
struct component_edge_row {
  int count = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
};
// Five passes: all pins, then the pins on the top, bottom, right and left
// extreme of the first pass.
void component_edge_rows(const place_typ* component, bool by_shapes, component_edge_row rows[5]);
// The component's pins, their wire links, and the summed Manhattan spans of
// the linked wires (end to end, plus every further segment) in user units.
struct component_wire_span {
  int pins = 0;
  int links = 0;
  double span = 0.0;
};
component_wire_span component_wire_spans(const place_typ* component);
// Marks the characters of every component name in the 256-entry set and
// tells whether the wildcard character is among the set's characters
// (reported under wildcardDisabledPlace).
bool has_special_char_in_component_names(bool char_set[256]);
