/*
 * Generates names for two kinds of made-up net from a prefix and a counter, and recognises such
 * nets by comparing names with the current prefix. settle adjusts a prefix at most once until the
 * next reset, and next_name calls it first. A recogniser does not settle anything itself, so its
 * answer depends on whether that step has already run.
 */
#include "database/made_up_net_names.h"

#include <cstring>
#include <strings.h>

#include "database/net.h"

namespace {

// A prefix grows by "new_" while a declared net already uses it; it never
// grows past this many characters (a declared name that long made of the
// prefix and repeated "new_" keeps the prefix as it is).
constexpr size_t kPrefixLimit = 1023;

struct made_up_names {
  const char* initial;
  std::string prefix;
  bool settled = false;
  int counter = 0;
};

made_up_names must_join_names{"must_join_pin_net_", "must_join_pin_net_"};
made_up_names serial_node_names{"serial_node_pin_net_", "serial_node_pin_net_"};

// A name that is passed in wins over the net's own. Leaving out the prefix's last character means
// "must_join_pin_net_" is tested on 17 characters, so "MUST_JOIN_PIN_NET" matches too.
bool uses_prefix(const net_typ* net, const char* name, const std::string& prefix) {
  if (!name) name = net ? net->name : nullptr;
  if (!name || prefix.empty()) return false;
  return strncasecmp(name, prefix.c_str(), prefix.size() - 1) == 0;
}

void settle(made_up_names& names) {
  if (names.settled) return;
  names.settled = true;
  // Each growth restarts the scan at the first net, because the longer prefix may match a net
  // already passed. Declared nets "must_join_pin_net_1" and "must_join_pin_net_new_1" lead to
  // "must_join_pin_net_new_new_".
  for (bool grown = true; grown;) {
    grown = false;
    for (const net_typ* n = net_typ::firstNet(); n && !grown; n = n->next) {
      if (!(n->flags2 & net_flags::kDesignNet) || !uses_prefix(n, nullptr, names.prefix)) continue;
      if (names.prefix.size() + 4 > kPrefixLimit) return;
      names.prefix += "new_";
      grown = true;
    }
  }
}

std::string next_name(made_up_names& names) {
  settle(names);
  std::string name;
  // The counter also moves past names already taken, so a later call does not try them again.
  do name = names.prefix + std::to_string(++names.counter);
  while (find_net(name.c_str()));
  return name;
}

}  // namespace

bool is_must_join_net(const net_typ* net, const char* name) { return uses_prefix(net, name, must_join_names.prefix); }
bool is_serial_node_net(const net_typ* net, const char* name) {
  return uses_prefix(net, name, serial_node_names.prefix);
}
void init_must_join_prefix() { settle(must_join_names); }
void init_serial_node_prefix() { settle(serial_node_names); }
const std::string& must_join_prefix() { return must_join_names.prefix; }
const std::string& serial_node_prefix() { return serial_node_names.prefix; }
std::string next_must_join_name() { return next_name(must_join_names); }
std::string next_serial_node_name() { return next_name(serial_node_names); }

void reset_made_up_net_names() {
  for (made_up_names* names : {&must_join_names, &serial_node_names}) {
    names->prefix = names->initial;
    names->settled = false;
    names->counter = 0;
  }
}
