/*
 * Keeps the chosen switches in one table of fixed size shared by all callers, searched by name
 * from the front. Adding with fold runs the name's characters into two hashes, whose exclusive or
 * is the signature; asking for a switch also marks its slot as used.
 */
#include "verify/rule_switches.h"

#include <string>

#include "runtime/kw.h"

namespace verify {

namespace {

constexpr int kSwitchSlots = 50;

struct switch_table {
  std::string names[kSwitchSlots];
  bool used[kSwitchSlots] = {};
  int count = 0;
  unsigned h13 = 0, h7 = 0;
};
switch_table table;

int slot_of(const char* name) {
  for (int i = 0; i < table.count; ++i)
    if (table.names[i] == name) return i;
  return -1;
}

}  // namespace

void vcSwitchAdd(const char* name, bool fold) {
  if (!name || slot_of(name) >= 0) return;
  if (table.count == kSwitchSlots) {
    kwWarn("Ignoring switch \"%s\" as maximum of %d has been exceeded\n", name, kSwitchSlots);
    return;
  }
  table.names[table.count] = name;
  table.used[table.count] = false;
  ++table.count;
  if (!fold) return;
  for (const char* c = name; *c; ++c) {
    // The cast gives characters above 127 the same value whether the platform's char is signed or
    // not.
    const int v = static_cast<signed char>(*c);
    table.h13 = (table.h13 * 13 + unsigned(v)) & 0x8ffffffu;
    table.h7 = (table.h7 * 7 + unsigned(v)) & 0x8ffffffu;
  }
}

void vcSwitchRemove(const char* name) {
  const int i = name ? slot_of(name) : -1;
  if (i < 0) return;
  const int last = table.count - 1;
  // The last entry fills the gap, so removal does not keep the order of the names.
  table.names[i] = table.names[last];
  table.used[i] = table.used[last];
  table.names[last].clear();
  table.used[last] = false;
  --table.count;
}

void vcSwitchClear() { table = switch_table{}; }

int vcSwitchIsSet(const char* name) {
  const int i = name ? slot_of(name) : -1;
  if (i < 0) return 0;
  table.used[i] = true;
  return 1;
}

unsigned vcSwitchSignature() { return table.h7 ^ table.h13; }

}  // namespace verify
