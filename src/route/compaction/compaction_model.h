// Compaction: the space between the components, vias and pre-routed wire
// segments is reduced along one axis at a time, so that every gap keeps
// just the routing room it needs.  This header holds what the whole run
// shares: the settings of the command, the calls placement answers for,
// and the questions asked before a run.
#pragma once

#include <cstdint>

struct box_typ;
struct place_typ;

namespace compaction {

constexpr int kDirV = 1;  // objects move along y
constexpr int kDirH = 2;  // objects move along x

struct settings {
  // Up to four entries of kDirV or kDirH in order; 0 ends the list.
  int directions[4] = {0, 0, 0, 0};
  int pass_count = 1;
  bool variable_size = false;
  int groute_passes = 2;
  bool ignore_standard_cells = false;
  // New width and height of a variable-size run; 0 or less: none.
  int32_t x_target = 0, y_target = 0;
  double enlargement = 1.05;
};

// The settings the last command gave (defaults before any).
settings& current_settings();
void reset_settings();
// Adds the letters of one direction word ("V", "hv", ...): false when a
// letter is neither V nor H or the list would hold more than four.
bool add_direction_word(settings& s, const char* word);
// Completes the direction list at the end of the options: an empty list
// becomes V then H.  False when a variable-size run would not get one or
// two different directions.
bool finish_directions(settings& s);

// What placement does for compaction; placement fills these in before a
// run.  Without them components are placed through the database's own
// placement call and nothing is recorded for undo.
struct hook_table {
  // Moves the component by the offset, undoably.
  void (*move_component)(place_typ* component, int32_t dx, int32_t dy) = nullptr;
  // The box of the component's body as placement judges overlaps: its
  // pins and its placement outline.  False when it has none.
  bool (*body_box)(const place_typ* component, box_typ& box) = nullptr;
  // The spacing the place rules ask between the two components' bodies.
  int32_t (*spacing)(const place_typ* a, const place_typ* b) = nullptr;
};
extern hook_table hooks;

// The names of the parts of a run a user meets, for messages.
const char* direction_text(const settings& s);

// Counts the nets and those with wiring: when more than a tenth of them
// already carry wires the user is asked whether to go on.  1 when declined.
int confirm_routed_nets();

}  // namespace compaction
