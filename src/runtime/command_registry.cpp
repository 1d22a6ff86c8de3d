#include "runtime/command_registry.h"

#include <string>
#include <vector>

#include "runtime/hash_table.h"
#include "runtime/output.h"
#include "runtime/strings.h"

namespace {
cmd_entry* first_entry = nullptr;
cmd_entry* last_entry = nullptr;

// Made on first use and kept for the whole run.
hash_table& cmd_table() {
  static hash_table* table = new hash_table("cmd", 2053, false);
  return *table;
}

std::vector<command_family_fn>& families() {
  static auto* f = new std::vector<command_family_fn>;
  return *f;
}

unsigned flags_of_mode(int mode) {
  unsigned f = 0;
  if (mode & 1) f |= CMD_PAUSE_OK;
  if (mode & 2) f |= CMD_RECORDED;
  if ((mode & 6) == 6) f |= CMD_NOT_RULE;
  return f;
}
}  // namespace

cmd_entry* add_cmd(const char* name, int min_len, cmd_parser_fn parser, int mode) {
  int len = static_cast<int>(std::string(name).size());
  int n = min_len ? min_len : len;
  if (n > len) return nullptr;
  cmd_entry* made = nullptr;
  for (; n <= len; ++n) {
    std::string key(name, static_cast<size_t>(n));
    if (cmd_table().find(name)) out_printf("Attempt to add_cmd() %s which is already in hash table\n", key.c_str());
    auto* e = new cmd_entry{nullptr, dup_string(key.c_str()), parser, flags_of_mode(mode)};
    if (n < len) e->flags |= CMD_ABBREVIATION;
    if (last_entry) last_entry->next = e;
    else first_entry = e;
    last_entry = e;
    cmd_table().insert(e);
    made = e;
  }
  return made;
}

cmd_entry* find_command(const char* word) { return static_cast<cmd_entry*>(cmd_table().find(word)); }

cmd_entry* first_command_entry() { return first_entry; }

void free_command_entry(cmd_entry* entry) {
  if (!entry) return;
  free_string(entry->name);
  delete entry;
}

void add_command_family(command_family_fn family) { families().push_back(family); }

void run_command_families() {
  for (command_family_fn f : families()) f();
}

void sort_command_entries() {
  std::vector<cmd_entry*> all;
  for (cmd_entry* e = first_entry; e; e = e->next) all.push_back(e);
  size_t n = all.size();
  size_t h = 1;
  while (h <= n / 9) h = 3 * h + 1;
  for (; h > 0; h /= 3)
    for (size_t i = h; i < n; ++i) {
      cmd_entry* v = all[i];
      size_t j = i;
      while (j >= h && strings_compare_nocase(all[j - h]->name, v->name) > 0) {
        all[j] = all[j - h];
        j -= h;
      }
      all[j] = v;
    }
  cmd_table().clear();
  first_entry = last_entry = nullptr;
  for (cmd_entry* e : all) {
    e->next = nullptr;
    if (last_entry) last_entry->next = e;
    else first_entry = e;
    last_entry = e;
    cmd_table().insert(e);
  }
}
