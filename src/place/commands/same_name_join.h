// The join types of pins of one component that share a name: 1 must_join,
// 2 strong, 3 weak.  "same_pin_name_in_net" sets the type for the pins of
// named nets; the lists are kept by net name, so that a name that names no
// net yet matches none, and are written back with a session.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct net_typ;

struct same_name_join_list {
  uint8_t type = 0;
  std::vector<std::string> nets;  // newest first
  bool operator==(const same_name_join_list&) const = default;
};
// At most one list per type, in order of first use.
using same_name_join_lists = std::vector<same_name_join_list>;
const same_name_join_lists& same_name_joins();
// Replaces the lists (undo puts a former state back).
void set_same_name_joins(const same_name_join_lists& lists);
// The lists were changed since the load: the session writes them.
bool same_name_nets_changed();
void set_same_name_nets_changed(bool changed);
// Forgets the lists (a new load).
void reset_same_name_joins();

// The join type word: 1, 2 or 3, or 0 for another word.
int join_type_of_word(const char* word);
const char* join_type_word(int type);

// The join type of same-name pins that no list names: the design's
// parser setting, must_join unless set.
int default_join_type();

// Whether the net is in the list of nets whose same-name pins join by
// that type (1 must-join, 2 strong, 3 weak); false for no net.
bool net_identical_pins_state(const net_typ* net, int type);
// The nets of the type's list, newest first.
std::vector<net_typ*> plc_same_name_nets_of_type(int type);

// The body of (same_pin_name_in_net ...) after its keyword, up to its ")".
// In command mode unknown nets are passed over and the nets named are
// joined again; in file mode the names are kept as they are.  0, or 1
// after the report.
int plc_define_same_pin_name_in_net(bool command_mode);
// "(" net names ")" to the end of the command: the nets go back to the
// join type of their images.  0, or 1 after the report.
int plc_forget_same_pin_name_in_net();

// The session's (parser ...) section of the lists; nothing when they are
// empty.  0, or 1 when a write failed.
int write_session_parser(FILE* f);
