// Place rules: how close components may come to each other by object type,
// which orientations and sides they may take, and whether large and small
// components may face each other from opposite sides of the board.  A rule
// belongs to the board, a side, an image class, an image, a component, a
// pair of images or a pair of image families; each keeps one record per
// side, made when a statement first writes that side.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct image_typ;
struct layer_typ;
struct net_typ;
struct place_typ;
struct shape_typ;

// Object types of the clearance table; pair rules use body and pad.
enum place_object { kPlacePin = 0, kPlaceSmd = 1, kPlaceArea = 2, kPlaceBody = 0, kPlacePad = 1 };

namespace opposite_bits {
constexpr uint8_t kLargeLarge = 1u << 0;
constexpr uint8_t kLargeSmall = 1u << 1;
constexpr uint8_t kSmallSmall = 1u << 2;
}  // namespace opposite_bits

namespace orient_bits {
constexpr uint8_t k0 = 0x01, k90 = 0x02, k180 = 0x04, k270 = 0x08;
constexpr uint8_t kHorizontal = 0x40, kVertical = 0x80;
}  // namespace orient_bits

struct place_rule_typ {
  // Clearance in database units per pair of object types; -1 not given.
  int32_t spacing[3][3];
  uint8_t orient = 0;        // orient_bits; 0 not given, 255 every orientation
  uint8_t side_setting = 0;  // copied and merged, set by no statement
  uint8_t permit_side = 0;   // 0 not given, 1 not on this side, 2 allowed
  uint8_t opposite = 7;      // opposite_bits allowed
};

// Front (0) and back (1); none for a side without a rule.
struct place_rule_pair {
  place_rule_typ* side[2] = {nullptr, nullptr};
};

// A rule pair as values, and a room's or a cluster's rules so: the floor
// plan keeps them with their room or cluster, so that the rules leave with
// it and come back with it (undo).
struct place_rule_copy {
  bool given[2] = {false, false};
  place_rule_typ side[2] = {};
};
struct group_rule_copy {
  place_rule_copy own;
  // A room's image-set rules, by their slot in the image-class table.
  std::vector<std::pair<int, place_rule_copy>> classes;
};

// Image types of the image-class table.
enum image_class_type { kClassLarge = 0, kClassSmall, kClassCapacitor, kClassDiscrete, kClassResistor };

// -- records --------------------------------------------------------------------------

// The default template: no clearance, no orientation or side rule, every
// opposite-side kind allowed.
const place_rule_typ& plc_default_rule();
place_rule_typ* plc_new_rule(place_rule_typ* record);
void plc_free_rule_pair_records(place_rule_pair* pair);

// -- owners -----------------------------------------------------------------------------

place_rule_pair& plc_pcb_rules();
// The rule of a side of the board, kept by its outer signal layer; none
// when unset.
place_rule_typ* plc_side_rule(const layer_typ* layer);
// The pair of an image class (type, 0 through-pin / 1 surface-mount); none
// when unset.
place_rule_pair* plc_image_class_rules(int type, int smd);
// The pair of an image or a component; none when unset.
place_rule_pair* plc_image_rules(const image_typ* image);
place_rule_pair* plc_component_rules(const place_typ* component);
// The rule of a design keepout, kept by the keepout's net; none when unset.
// It spaces placement objects from the keepout as a component's own rule
// spaces them from the component.
place_rule_pair* plc_keepout_rules(const net_typ* keepout);
// Images and families that rules name in pairs, in numbering order, and the
// pair rule between two of them (none when unset).
const std::vector<const image_typ*>& plc_paired_images();
place_rule_pair* plc_image_pair_rules(const image_typ* a, const image_typ* b);
const std::vector<std::string>& plc_families();
// The selected mark of a family, by its number (from 1).
bool plc_family_selected(int family);
void plc_mark_family_selected(int family, bool on);
place_rule_pair* plc_family_pair_rules(int a, int b);
// Whether an image pair rule or a family pair rule names the image (its
// base image, or a family it belongs to): such an image keeps its own
// spacing to the images it is paired with.
bool plc_image_has_pair_rules(const image_typ* image);
// The number of a family, matched without regard to case; a new name
// joins the list.
int plc_family_number(const std::string& name);
// The families an image belongs to (their numbers), which its family
// (property (family ...)) replaces.
void plc_set_image_families(const image_typ* image, const std::vector<std::string>& names);
const std::vector<int>& plc_image_families(const image_typ* image);
// Whether any opposite_side statement was read.
bool plc_opposite_rules_read();
// Forgets every rule (a new design).
void plc_reset_place_rules();

// -- readers --------------------------------------------------------------------------

// The statements of a rule into a pair (common form); 0 or 1.
int plc_read_place_rule(place_rule_pair* pair);
// The statements of a side's rule into one record; 0 or 1.
int plc_read_side_place_rule(place_rule_typ* record);
// The design file's forms, after the keyword "place_rule": the board's
// rule with its optional (object_type ...) header, a layer's, an image's
// and a component's.
int plc_read_pcb_place_rule();
int plc_read_layer_place_rule(layer_typ* layer);
int plc_read_image_place_rule(image_typ* image);
int plc_read_component_place_rule(place_typ* component);
// The statements of a (place_rule ...) that the reader turns back into the
// pair, lengths in the unit named; empty when the pair gives nothing.  What
// no statement can say is left out: orientations that differ by side and
// hold a mirrored one or mix angles with an axis, and both sides refused.
std::string plc_place_rule_statements(const place_rule_pair& pair, const char* unit);
// A keepout's clause is kept as it was written, for the keepout's writers.
int plc_read_keepout_place_rule(const net_typ* keepout);
struct kept_place_rule;
const kept_place_rule* plc_keepout_rule_text(const net_typ* keepout);
// A keepout's rule goes with the keepout: deleting the keepout forgets it,
// and undo gives it back to the keepout's new record from a copy (its
// records as values and its clause as read).
struct keepout_rule_copy {
  bool given = false;
  place_rule_copy rules;
  bool has_text = false;
  std::string text, unit;
};
keepout_rule_copy plc_copy_keepout_rules(const net_typ* keepout);
void plc_set_keepout_rules(const net_typ* keepout, const keepout_rule_copy& copy);
void plc_forget_keepout_rules(const net_typ* keepout);
// A component's own rule goes with the component in the same way: deleting
// it forgets the rule (a later record at the same address must not find
// it), and undo gives the copy back to the component's new record.
place_rule_copy plc_copy_component_rules(const place_typ* component);
void plc_set_component_rules(const place_typ* component, const place_rule_copy& copy);
void plc_forget_component_rules(const place_typ* component);
// An image's own rule and families, when the image record goes.
void plc_forget_image_rules(const image_typ* image);
// The command's forms: an image-set rule (the image type, an optional
// (image_type pin|smd), the statements), a cluster's rule, and one rule
// read once and given to each of the components as their own.
int plc_read_image_set_place_rule();
// The cluster's statements also arrange its members: with constraints
// given, what they read is handed back there (the caller applies it once
// the cluster's members are known), else it is applied to the cluster at
// once.
struct cluster_constraint_read;
int plc_read_cluster_place_rule(const std::string& cluster, cluster_constraint_read* constraints = nullptr);
int plc_read_selected_place_rule(const std::vector<place_typ*>& components);
// A cluster's rule, kept by the cluster's name; none when unset.  The rule
// of a super cluster counts for its members after their own.
place_rule_pair* plc_cluster_rules(const std::string& cluster);
// The library's pair rules after their keyword: (image first other ...)
// groups, or one (family first other ...) group, then (place_rule ...).
int plc_read_image_image_rule();
int plc_read_family_family_rule();

// The rules of the rooms and clusters of the floor plan, made again from
// the copies they keep (after the floor plan was put back or replaced);
// rules of names that name nothing go.
void plc_adopt_floor_plan_rules();
// A room's or a cluster's rules go (the room or cluster is deleted).
void plc_forget_room_rules(const std::string& room);
void plc_forget_cluster_rules(const std::string& cluster);

// A room's rule, kept by the room's name; none when unset.
place_rule_pair* plc_room_rules(const std::string& room);
// Reads a room's place_rule clause as the floor plan kept it (the words
// inside its parentheses): an optional (object_type room) or (object_type
// room_image_set ...) header, then the statements.  0 or 1.
int plc_read_room_place_rule(const std::string& room, const std::string& text);

// -- the rules in force for a component --------------------------------------------------

// The sides the rules let the component take: 0 front only, 1 back only,
// 2 either.  The component's own rule decides first, then its image's, then
// the board's.
int plc_component_permitted_side(const place_typ* component);
// The orientation bits in force on the side; 0 when no rule restricts it.
uint8_t plc_component_orient_rule(const place_typ* component, int side);
// The quarter turns the rule in force permits on the side, decoded once for
// the engine and the checks: each output its bit (1, 2, 4, 8) or 0; 31 when
// no rule restricts the component (every output set).
int plc_permitted_orients(const place_typ* component, int side, int* r0, int* r90, int* r180, int* r270);
// A placement object of the spacing lookup: a component (class PIN, or
// SMD when its image is a surface-mount image), or a keepout (class AREA),
// of a component or of the board (none).
struct plc_clear_object {
  const place_typ* component = nullptr;
  bool keepout = false;
  // A pad of the component rather than its body: image and family pair
  // rules give pads and bodies spacings of their own.
  bool pad = false;
  // Off for the spacing around one image by its own rules: the pair rules
  // of an image with itself are no part of that.
  bool pair_rules = true;
  // The keepout's net, whose own rule counts for it.
  const struct net_typ* keepout_net = nullptr;
};
int plc_spacing_class(const plc_clear_object& object);
// The spacing the place rules ask between two objects on a side (0 front,
// 1 back), in database units; 0 when no rule gives one.  The sources from
// the board to the pair: the board's rule, the side layer's, then the
// larger of the two objects' image-type and image rules, the larger of
// their own component rules, the rooms (those both lie in, else each
// one's), the family pair rule, the image pair rule.  A source that leaves
// the cell unset (-1) keeps what the earlier ones gave; 0 is a spacing like
// any other.
int32_t plc_clear_between(const plc_clear_object& first, const plc_clear_object& second, int side);
// plc_clear_between for the objects two shapes belong to on a layer (the
// front layer side 0, the last layer side 1): a component body or a pin
// stands for its component, a keepout (or the copper keepout terminal of
// a special net) is an AREA object of its component, if any.  0 on an inner layer or for a shape of any other owner.
int32_t plc_clear_of_shapes(const shape_typ* a, const shape_typ* b, int layer);
// No lookup of plc_clear_between gives more than this (a bound for searches).
int32_t plc_largest_spacing();
// The prefer_spacing of the initial-placement command that runs now, by
// mounting of a component's root image (through-pin, surface-mount): while
// it is set, plc_clear_between gives at least it for every pair in which
// such a component takes part.  0 none; the command clears both when done.
void plc_set_preferred_spacing(int32_t through_pin, int32_t surface_mount);

// The image class a component's rules take (kClassLarge or kClassSmall),
// and its extra class (capacitor, discrete, resistor; -1 for none), by its
// own type record or else its image's.
int plc_base_class(const place_typ* component, const image_typ* image);
int plc_extra_class(const place_typ* component, const image_typ* image);
// Whether the rules let two components face each other from the two sides
// of the board: the most particular rule that exists for each (the board's,
// its image classes', its image's, its own, its super cluster's, its
// rooms'), for the pair's kind (both large, one large, neither).  A
// component without a placement type is never barred.
bool plc_components_opposite_allowed(const place_typ* a, const place_typ* b);
