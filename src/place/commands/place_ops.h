// The placement operations and the placement lists that the placement files
// read and write: placing a component, removing it from the design, changing
// its image, the records of deleted, added and substituted components, the
// swap histories and the pin names before swapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct image_typ;
struct place_typ;
struct term_typ;

// Places the component at x, y with the rotation (degrees), side and mirror
// code: its pins are rebuilt there and re-zoned, and it is marked changed.
void plc_place(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag);
// Updates the wires of a component that moved.
void plc_update_comp_wires(place_typ* component, int flag);
// Removes the component and its pins from the design (compRemovedFrDsn).
void plc_remove_component(place_typ* component);
// Gives the component another image and rebuilds its pins.
void plc_change_image(place_typ* component, image_typ* image);
// Loads an image from the image library ("<name>.i"); none when not found.
image_typ* plc_load_library_image(const char* name);
// Where components without a location are put: beside the design.
void plc_park_component(place_typ* component);
// Tells the placement settings about an event ("read_placement").
void plc_placement_setting(const char* event);

// While set (IC), the placement writer lists substitutions instead.
extern bool plc_instance_mode;
// Set when the ECO input may create images that are missing.
extern bool plc_eco_mode;
// Set when a placement file was read into the design.
extern bool plc_placement_read;

struct plc_name_record {
  std::string image;
  std::string component;
};
// Components deleted from the design, by image.
std::vector<plc_name_record>& plc_deleted_components();
// Images removed from the design (with deleted components to list).
std::vector<std::string>& plc_removed_images();
// Components a placement file named as added or substituted without
// installing them.
std::vector<plc_name_record>& plc_added_components();
std::vector<plc_name_record>& plc_substituted_components();

namespace swap_kind {
constexpr int kGates = 1;
constexpr int kSubgates = 2;
constexpr int kPins = 4;
constexpr int kTerminators = 16;
}  // namespace swap_kind
struct plc_swap_record {
  std::string from;
  std::string to;
  int kind = 0;
};
// The two swap histories (interactive and automatic swaps).
std::vector<plc_swap_record>& plc_swap_history(int which);

// The name a pin had before pin swapping ("component-pin"), or none.
const char* plc_pin_name_before_swap(const term_typ* pin);
void plc_set_pin_name_before_swap(const term_typ* pin, const char* name);

// The nets whose pins the ECO input changed, with the pins it deleted
// ("component-pin"); pins it found already present are marked matched.
struct plc_net_pin_change {
  std::string net;
  std::vector<std::string> deleted_pins;
};
std::vector<plc_net_pin_change>& plc_net_pin_changes();
bool plc_pin_matched(const term_typ* pin);
void plc_set_pin_matched(const term_typ* pin, bool matched);

// Empties every list above.
void plc_clear_lists();
