// The undo of the commands that define and forget: the classes, layer sets,
// groups and group sets with their members and rules, the nets' own rules
// and connection orders, and the PCB rule, saved before the command.  An
// undo puts them back into the same records; a holder made since is
// forgotten again (its record stays, as "forget" leaves it).  The nets the
// command breaks up again keep the records of the connections dropped and
// made, which undo takes back with the rest.
#pragma once

#include "undo/state_snapshot.h"

class definitions_snapshot;

// Saves the definitions now; with class_pairs the class-pair rule table too.
definitions_snapshot* capture_definitions(bool class_pairs);
// Records the snapshot for undo (taken before the command changed them).
void record_definitions(definitions_snapshot* snapshot);
// Puts the snapshot back at once (a command that failed) and deletes it.
void restore_definitions(definitions_snapshot* snapshot);

// What a command that changes definitions saves beyond the holders, their
// rules and the nets' rules and orders.
namespace definition_parts {
constexpr unsigned kClassPairs = 1u << 0;   // the class-pair rule table
constexpr unsigned kRegions = 1u << 1;      // the rule regions
constexpr unsigned kPairs = 1u << 2;        // pairs, bundles and pair rules
constexpr unsigned kPadstacks = 1u << 3;    // via sites and attach settings
constexpr unsigned kPlantedVias = 1u << 4;  // the planted vias
constexpr unsigned kNoiseWeights = 1u << 5; // the layer noise weights
constexpr unsigned kFromTos = 1u << 6;      // from-to guides and wire pairs
constexpr unsigned kNoiseTables = 1u << 7;  // noise tables and default margins
constexpr unsigned kKeepouts = 1u << 8;     // the list of design keepouts
}  // namespace definition_parts

// One command that changes definitions: saved when it opens, recorded for
// undo when it succeeds, put back when it fails, inside one undoable
// command of that name.
class definitions_edit {
 public:
  definitions_edit(const char* name, unsigned parts = 0);
  ~definitions_edit();
  definitions_edit(const definitions_edit&) = delete;
  definitions_edit& operator=(const definitions_edit&) = delete;
  // A non-zero result puts everything back.  Returns the result.
  int finish(int result);

 private:
  struct parts;
  parts* parts_;
};
