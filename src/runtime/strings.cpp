#include "runtime/strings.h"

#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/controls.h"
#include "runtime/links.h"
#include "runtime/hash_table.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/wildcard.h"

char* dup_string(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

void free_string(char* text) { delete[] text; }

void copy_if_present(char* destination, const char* source) {
  if (source) std::strcpy(destination, source);
}

int replace_string(char** place, const char* text) {
  if (*place && text && std::strcmp(*place, text) == 0) return 0;
  char* copy = dup_string(text);
  free_string(*place);
  *place = copy;
  return 1;
}

void append_strings(char** place, const char* a, const char* b) {
  size_t old_len = *place ? std::strlen(*place) : 0;
  size_t a_len = a ? std::strlen(a) : 0;
  size_t b_len = b ? std::strlen(b) : 0;
  char* text = new char[old_len + a_len + b_len + 1];
  if (old_len) std::memcpy(text, *place, old_len);
  if (a_len) std::memcpy(text + old_len, a, a_len);
  if (b_len) std::memcpy(text + old_len + a_len, b, b_len);
  text[old_len + a_len + b_len] = '\0';
  free_string(*place);
  *place = text;
}

bool pad_with_blanks(char** place, int n) {
  int len = *place ? static_cast<int>(std::strlen(*place)) : 0;
  if (len > n) return false;
  if (len == n && *place) return true;
  char* text = new char[static_cast<size_t>(n) + 1];
  if (len) std::memcpy(text, *place, static_cast<size_t>(len));
  std::memset(text + len, ' ', static_cast<size_t>(n - len));
  text[n] = '\0';
  free_string(*place);
  *place = text;
  return true;
}

bool remove_blanks(char** place) {
  if (!*place || !**place) return false;
  const char* s = *place;
  size_t kept = 0;
  for (const char* c = s; *c; ++c)
    if (*c != ' ') ++kept;
  if (kept == 0) return true;
  char* text = new char[kept + 1];
  size_t i = 0;
  for (const char* c = s; *c; ++c)
    if (*c != ' ') text[i++] = *c;
  text[i] = '\0';
  free_string(*place);
  *place = text;
  return true;
}

bool next_word(const char* text, const char** start, const char** end) {
  if (!text || !*start) return false;
  size_t len = std::strlen(text);
  if (*start < text || *start > text + len) return false;
  const char* p = *start;
  while (*p == ' ') ++p;
  if (!*p) return false;
  const char* q = p;
  while (q[1] && q[1] != ' ') ++q;
  *start = p;
  *end = q;
  return true;
}

int find_substring(const char* text, const char* pattern, int start, bool backward, bool wrap) {
  int n = static_cast<int>(std::strlen(text));
  int m = static_cast<int>(std::strlen(pattern));
  int last = n - m;
  if (last < 0) return -1;
  auto match_at = [&](int i) { return std::strncmp(text + i, pattern, static_cast<size_t>(m)) == 0; };
  if (!backward) {
    for (int i = start < 0 ? 0 : start; i <= last; ++i)
      if (match_at(i)) return i;
    if (wrap)
      for (int i = 0; i < start && i <= last; ++i)
        if (match_at(i)) return i;
  } else {
    for (int i = start > last ? last : start; i >= 0; --i)
      if (match_at(i)) return i;
    if (wrap)
      for (int i = last; i > start; --i)
        if (match_at(i)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The string arena

namespace {
struct arena_block {
  arena_block* next;
  char* free;
  char* last;
};
constexpr size_t kArenaBlock = 8192;
constexpr size_t kArenaHeader = 12;
arena_block* arena_newest = nullptr;
}  // namespace

const char* string_arena_add(const char* text) {
  if (!text) return nullptr;
  size_t need = std::strlen(text) + 1;
  if (!arena_newest || arena_newest->free + need > arena_newest->last) {
    size_t space = need + kArenaHeader > kArenaBlock ? need : kArenaBlock - kArenaHeader;
    auto* b = static_cast<arena_block*>(::operator new(sizeof(arena_block) + space));
    b->next = arena_newest;
    b->free = reinterpret_cast<char*>(b + 1);
    b->last = b->free + space;
    arena_newest = b;
  }
  char* copy = arena_newest->free;
  std::memcpy(copy, text, need);
  arena_newest->free += need;
  return copy;
}

void free_string_arena() {
  while (arena_newest) {
    arena_block* next = arena_newest->next;
    ::operator delete(arena_newest);
    arena_newest = next;
  }
}

// ---------------------------------------------------------------------------
// Comparisons

long long decimal_run(const char* text, const char** end) {
  long long v = 0;
  const char* p = text;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    if (v < LLONG_MAX / 10) v = v * 10 + (*p - '0');
    ++p;
  }
  if (end) *end = p;
  return v;
}

int compare_natural(const char* a, const char* b, bool case_sensitive) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  bool digit_met = false;
  while (*a && *b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (std::isdigit(ca)) {
      if (!std::isdigit(cb)) return ca - cb;
      if (!digit_met) {
        digit_met = true;
        if (strings_compare_nocase(a, b) == 0) return 0;
      }
      const char* ea;
      const char* eb;
      long long va = decimal_run(a, &ea);
      long long vb = decimal_run(b, &eb);
      if (va != vb) return va < vb ? -1 : 1;
      a = ea;
      b = eb;
      continue;
    }
    if (!case_sensitive) {
      ca = static_cast<unsigned char>(std::tolower(ca));
      cb = static_cast<unsigned char>(std::tolower(cb));
    }
    if (ca != cb) return ca - cb;
    ++a;
    ++b;
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

bool strings_equal(const char* a, const char* b, bool case_sensitive) {
  if (!a || !b) return a == b;
  return case_sensitive ? std::strcmp(a, b) == 0 : strings_compare_nocase(a, b) == 0;
}

int strings_compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

int byte_compare(const char* a, const char* b) {
  if (!a) return -1;
  if (!b) return 1;
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Lists of named records

void insert_name_sorted(const char* name, name_record** first, name_record** last,
                        name_record* record, name_record** found) {
  if (found) *found = nullptr;
  record->name = string_arena_add(name);
  record->next = nullptr;
  if (!*first) {
    *first = *last = record;
    return;
  }
  if (byte_compare(name, (*first)->name) < 0) {
    record->next = *first;
    *first = record;
    return;
  }
  if (byte_compare(name, (*last)->name) > 0) {
    (*last)->next = record;
    *last = record;
    return;
  }
  for (name_record *prev = nullptr, *r = *first; r; prev = r, r = r->next) {
    int c = byte_compare(name, r->name);
    if (c == 0) {
      if (found) *found = r;
      return;
    }
    if (c < 0) {
      record->next = r;
      if (prev) prev->next = record;
      else *first = record;
      return;
    }
  }
  out_printf(" *** error processing %s\n", name);
}

name_record* find_name_in_list(const char* name, name_record* first, bool case_sensitive) {
  for (name_record* r = first; r; r = r->next)
    if (strings_equal(name, r->name, case_sensitive)) return r;
  return nullptr;
}

void append_named_record(const char* name, name_record** first, name_record** last,
                         name_record* record) {
  record->name = string_arena_add(name);
  record->next = nullptr;
  if (*last) (*last)->next = record;
  else *first = record;
  *last = record;
}

int count_chain(int direction, name_record2* first) {
  int n = 0;
  for (name_record2* r = first; r; r = direction < 0 ? r->next2 : r->next) ++n;
  return n;
}

namespace {
struct match_collect {
  ptrset seen;
  link_typ* result = nullptr;
  link_typ* tail = nullptr;
  next_object_fn next = nullptr;
  object_name_fn name = nullptr;
};

void* record_first(void* data) { return static_cast<std::pair<void*, match_collect*>*>(data)->first; }

void add_once(match_collect& c, void* item) {
  if (c.seen.insert(item)) return;
  link_typ* cell = new_link_to(item);
  if (c.tail) c.tail->next = cell;
  else c.result = cell;
  c.tail = cell;
}

link_typ* match_objects(const char* pattern, void* first, next_object_fn next, object_name_fn name,
                        bool case_sensitive, hash_table* table, bool has_pattern) {
  match_collect c;
  if (!table || has_pattern) {
    c.next = next;
    c.name = name;
    std::pair<void*, match_collect*> data{first, &c};
    name_enumerator e;
    e.first = record_first;
    e.next = [](void* d, void* item) -> void* {
      return static_cast<std::pair<void*, match_collect*>*>(d)->second->next(item);
    };
    e.name = [](void* d, void* item) -> const char* {
      return static_cast<std::pair<void*, match_collect*>*>(d)->second->name(item);
    };
    match_wildcard_names(
        pattern, e,
        [](void* d, void* item, const char*) {
          add_once(*static_cast<std::pair<void*, match_collect*>*>(d)->second, item);
        },
        nullptr, &data, case_sensitive);
    return c.result;
  }
  if (void* r = table->find(pattern)) add_once(c, r);
  return c.result;
}
}  // namespace

link_typ* match_names(const char* pattern, name_record* first, bool case_sensitive,
                      hash_table* table) {
  return match_objects(
      pattern, first, [](void* r) -> void* { return static_cast<name_record*>(r)->next; },
      [](void* r) { return static_cast<name_record*>(r)->name; }, case_sensitive, table,
      has_wildcard(pattern, 0));
}

link_typ* match_names_wild(const char* pattern, void* first, next_object_fn next,
                           object_name_fn name, bool case_sensitive, hash_table* table) {
  return match_objects(pattern, first, next, name, case_sensitive, table,
                       std::strchr(pattern, wildcard_char()) != nullptr);
}

void* check_list_loop(void* first, int link_offset) {
  if (!trace_output_on || !first) return nullptr;
  auto next = [link_offset](void* r) -> void* {
    return *reinterpret_cast<void**>(static_cast<char*>(r) + link_offset);
  };
  void* slow = first;
  void* fast = first;
  for (;;) {
    if (!fast || !next(fast)) return nullptr;
    fast = next(next(fast));
    slow = next(slow);
    if (!fast) return nullptr;
    if (fast == slow) break;
  }
  out_printf("### Loop detected; pointer 0x%08" PRIxPTR " is part of loop\n",
             reinterpret_cast<uintptr_t>(slow));
  std::fflush(stdout);
  // Walk one pointer from the head and one from the meeting point: they meet at the entry.
  void* entry = first;
  void* before = nullptr;
  void* p = slow;
  while (entry != p) {
    before = entry;
    entry = next(entry);
    p = next(p);
  }
  out_printf("### ... entry point of loop is 0x%08" PRIxPTR "\n", reinterpret_cast<uintptr_t>(entry));
  std::fflush(stdout);
  if (before)
    out_printf("### ... pointer before entry point is 0x%08" PRIxPTR "\n",
               reinterpret_cast<uintptr_t>(before));
  else
    out_printf("### ... which is first object in chain\n");
  std::fflush(stdout);
  return entry;
}

void scaled_sleep(int seconds) {
  int slp = get_ctrl_value("slp");
  if (slp <= 0) slp = 100;
  int n = seconds * (slp / 100);
  if (n > 0) sleep(static_cast<unsigned>(n));
}
