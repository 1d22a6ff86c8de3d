// The placement model's identical-group records.  The database borrows them
// as the entries of terminals' keyed lists (cliques of joined terminals).
#pragma once

#include <cstdint>
#include <vector>

struct image_typ;
struct link_typ;
struct term_typ;

struct identical_typ {
  identical_typ* next = nullptr;
  link_typ* members = nullptr;  // shared by the entries of all members
  uint8_t count = 0;
  uint8_t key = 0;
  // The group takes, on each component, every pin named as a member is.
  bool by_name = false;
};

// A zeroed record from the "identical_typ" pool.
identical_typ* new_identical();
// Gives the record in the slot back to its pool and clears the slot.
void free_identical_ref(identical_typ** slot);
long long live_identical_count();

// An identical-pin group of an image as a value: its join type (1
// must_join, 2 strong, 3 weak), its member image pins and whether it takes
// every pin of a member's name.
struct identical_group {
  uint8_t type = 0;
  std::vector<term_typ*> members;
  bool by_name = false;
  bool operator==(const identical_group&) const = default;
};
// The image's groups, in list order.
std::vector<identical_group> image_identical_groups(const image_typ* image);
// Replaces the image's groups, each group's members ordered by name and
// the groups by their first member.
void set_image_identical_groups(image_typ* image, std::vector<identical_group> groups);
// Gives back the member lists and the records of the list.
void plc_free_identical_groups(identical_typ* groups);
