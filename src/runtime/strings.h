// Owned texts, the permanent string arena, natural name order and lists of
// named records.
#pragma once

struct hash_table;
struct link_typ;

// The shape of a named-list record: a link to the next record, then the name.
// Lists of such records are sorted, searched and hashed by name.
struct name_record {
  name_record* next;
  const char* name;
};
// Some lists carry a second link after the name.
struct name_record2 {
  name_record2* next;
  const char* name;
  name_record2* next2;
};

// A copy made with operator new[] (free it with free_string); none for none.
char* dup_string(const char* text);
void free_string(char* text);
void copy_if_present(char* destination, const char* source);
// Replaces the text at *place by a copy of text; 0 when they were already equal.
int replace_string(char** place, const char* text);
// *place becomes old + a + b (absent parts count as empty).
void append_strings(char** place, const char* a, const char* b);
// Pads the text to n characters; false when it is longer than n.
bool pad_with_blanks(char** place, int n);
// Removes every blank; false for an empty text.
bool remove_blanks(char** place);
// Moves *start past blanks to the next word of text and *end to its last
// character; false when there is no word or the cursors lie outside the text.
bool next_word(const char* text, const char** start, const char** end);
// Position of pattern in text searching from start, or -1.
int find_substring(const char* text, const char* pattern, int start, bool backward, bool wrap);

// A permanent copy of text, one pointer bump in the common case.
const char* string_arena_add(const char* text);
// Gives every arena block back (at shut-down).
void free_string_arena();

// Order of names with embedded numbers compared by value ("x2" before "x10").
int compare_natural(const char* a, const char* b, bool case_sensitive);
// The value of the digits at the start of text; *end is set after them.
long long decimal_run(const char* text, const char** end);
bool strings_equal(const char* a, const char* b, bool case_sensitive);
int strings_compare_nocase(const char* a, const char* b);
// -1, 0 or 1 by unsigned bytes; an absent a gives -1, an absent b gives 1.
int byte_compare(const char* a, const char* b);

// Sorted insertion by byte order; an equal name leaves record unlinked and
// returns the existing one through *found.
void insert_name_sorted(const char* name, name_record** first, name_record** last,
                        name_record* record, name_record** found);
name_record* find_name_in_list(const char* name, name_record* first, bool case_sensitive);
void append_named_record(const char* name, name_record** first, name_record** last,
                         name_record* record);
// Records of the chain from first (first included), following the first link,
// or the second link for a negative direction.
int count_chain(int direction, name_record2* first);

// The records of a named list whose names match pattern, as a new link list.
link_typ* match_names(const char* pattern, name_record* first, bool case_sensitive,
                      hash_table* table);
// The same for objects that give their next object and their name themselves.
using next_object_fn = void* (*)(void* object);
using object_name_fn = const char* (*)(void* object);
link_typ* match_names_wild(const char* pattern, void* first, next_object_fn next,
                           object_name_fn name, bool case_sensitive, hash_table* table);

// With trace output on: the entry point of a loop in a chain linked through
// the word at link_offset, or none.
void* check_list_loop(void* first, int link_offset);

// Sleeps n * (slp / 100) seconds, slp being the named control "slp".
void scaled_sleep(int seconds);
