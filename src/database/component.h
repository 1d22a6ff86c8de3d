// The component record: a placed instance of an image.  The record, its pool
// and the global component list as far as terminals and naming need them;
// the factory, the images per side and the pin building grow here.
#pragma once

#include <cstdint>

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
constexpr uint32_t kOwnColour = 1u << 8;
constexpr uint32_t kAdded = 1u << 9;
constexpr uint32_t kSubstituted = 1u << 10;
}  // namespace place_state

// place_typ::flip_flags: flipped as a whole (the side is then bit 0 of flip_byte).
constexpr uint8_t kFlippedWhole = 0x20;

namespace place_flags {
constexpr uint8_t kProtected = 1u << 0;
constexpr uint8_t kHighlighted = 1u << 4;
constexpr uint8_t kSelected = 1u << 5;
constexpr uint8_t kChanged = 1u << 6;
}  // namespace place_flags

struct place_typ : public wire_base {
  shape_typ* shapes = nullptr;
  place_typ* next = nullptr;
  char* pname = nullptr;  // own copy
  uint8_t flag_byte = 0;
  term_typ* pins = nullptr;  // chained through term_typ::next_in_list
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
  // The component's named properties (among its placement data).
  struct user_property_typ* properties = nullptr;
  // The placement model's electrical data and the logical part's name (own copy).
  struct place_elec_typ* electrical = nullptr;
  char* logical_part = nullptr;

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
// Unlinks the component (unless already unlinked), gives the record back and
// clears the caller's pointer.
void free_component(place_typ** component, bool already_unlinked);
long long live_component_count();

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
void resolve_all_component_images();
// Builds or moves the pin terminals at the component's position; the side.
int build_component_pins(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, bool keep);
void zone_component_shapes(place_typ* component, bool unzone);
void sort_components();
// The box and layer range of the pins and the component's own shapes; false
// when there is nothing.
bool component_bbox(const place_typ* component, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, int* zlo,
                    int* zhi);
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
