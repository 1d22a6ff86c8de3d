// Link lists, named controls and jumpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/jumper.h"
#include "database/links.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

// Records whose second word is their value, as the value sort reads it.
struct valued {
  void* vtable_slot;
  intptr_t value;
};

// Flattens a list into its item pointers in list order, so one comparison checks content, order
// and length. A null list gives an empty vector.
std::vector<void*> items(const link_typ* l) {
  std::vector<void*> v;
  for (; l; l = l->next) v.push_back(l->item);
  return v;
}

// push_link puts its cell in front, so the vector is walked backwards to keep the caller's order.
// The caller frees the list.
link_typ* list_of(std::vector<void*> v) {
  link_typ* l = nullptr;
  for (auto it = v.rbegin(); it != v.rend(); ++it) push_link(&l, *it);
  return l;
}

}  // namespace

TEST(Links, UpAtEndAndAppend) {
  int a, b, c;
  link_typ* l = nullptr;
  EXPECT_TRUE(link_up(&l, &a, false));
  // With false an item already in the list is refused; with true the second &a goes in, hence the
  // count of 2.
  EXPECT_FALSE(link_up(&l, &a, false));
  EXPECT_TRUE(link_up(&l, &a, true));
  EXPECT_EQ(count_links(l), 2);
  EXPECT_TRUE(link_at_end(&l, &b, false));
  EXPECT_FALSE(link_at_end(&l, &b, false));
  EXPECT_EQ(items(l), (std::vector<void*>{&a, &a, &b}));
  link_typ* other = list_of({&c});
  EXPECT_EQ(append_links(nullptr, other), other);
  EXPECT_EQ(append_links(other, nullptr), other);
  // Only l is freed at the end, so from here on l must own the cells of other too.
  l = append_links(l, other);
  EXPECT_EQ(items(l), (std::vector<void*>{&a, &a, &b, &c}));
  link_typ* copy = copy_link_list(l);
  EXPECT_EQ(items(copy), items(l));
  copy = reverse_links(copy);
  EXPECT_EQ(items(copy), (std::vector<void*>{&c, &b, &a, &a}));
  free_links(copy);
  free_links(l);
}

TEST(Links, SortKeepsFirstOfEqualsInReverseOrder) {
  valued v1{nullptr, 1}, v2{nullptr, 2}, v3{nullptr, 3};
  // The value 3 comes twice: four cells go in and three come out, in falling order 3, 2, 1.
  link_typ* l = list_of({&v3, &v1, &v3, &v2});
  sort_links_by_value(&l);
  EXPECT_EQ(items(l), (std::vector<void*>{&v3, &v2, &v1}));
  free_links(l);
  link_typ* empty = nullptr;
  sort_links(&empty, nullptr, nullptr);
  EXPECT_EQ(empty, nullptr);
}

TEST(Links, DuplicatesAndEmptyCells) {
  int a, b, c;
  link_typ* l = list_of({&a, &b, &a, &c, &b});
  // The result is the number of cells removed: the second &a and the second &b. The first of each
  // stays in place.
  EXPECT_EQ(remove_duplicate_links(&l), 2);
  EXPECT_EQ(items(l), (std::vector<void*>{&a, &b, &c}));
  // Empty cells at both ends: the purge has to move the head as well as cut the tail.
  push_link(&l, nullptr);
  link_at_end(&l, nullptr, true);
  purge_empty_links(&l);
  EXPECT_EQ(items(l), (std::vector<void*>{&a, &b, &c}));
  EXPECT_TRUE(wire_in_list(l, &b));
  EXPECT_FALSE(shape_in_llist(&l, l));
  free_links(l);
}

TEST(Links, LongListsWarnOnlyWithTraceOutput) {
  std::vector<int> values(200);
  link_typ* l = nullptr;
  for (int& v : values) push_link(&l, &v);
  int absent;
  {
    output_capture cap;
    EXPECT_FALSE(shape_in_llist(&absent, l));
    EXPECT_EQ(cap.out(), "");
  }
  // The flag is global, so it is cleared again below; otherwise later tests would run with trace
  // output on.
  trace_output_on = true;
  {
    output_capture cap;
    EXPECT_FALSE(shape_in_llist(&absent, l));
    EXPECT_EQ(cap.out(), "### {shape,wire,term}_in_llist() is O( N ** 2 ) with N >= 100\n#     N=200!\n");
  }
  trace_output_on = false;
  free_links(l);
}

TEST(Links, ChainsAndPrinting) {
  struct rec {
    rec* next;
  } r3{nullptr}, r2{&r3}, r1{&r2};
  link_typ* l = links_from_chain(&r1);
  // The list comes out in the reverse of chain order: r1 leads to r2 and r3, yet r3 is first.
  EXPECT_EQ(items(l), (std::vector<void*>{&r3, &r2, &r1}));
  output_capture cap;
  print_links(l);
  EXPECT_EQ(cap.out().substr(0, 17), "##   List start\n#");
  free_links(l);
}

TEST(Controls, NamesIgnoreCase) {
  // An unset control reads as -1, which is why setting -1 below makes the control look unset
  // again.
  EXPECT_EQ(get_ctrl_value("never_set_anywhere"), -1);
  set_ctrl_value("Use_GWC", 3);
  EXPECT_EQ(get_ctrl_value("use_gwc"), 3);
  set_ctrl_value("USE_GWC", 4);
  EXPECT_EQ(get_ctrl_value("Use_GWC"), 4);
  set_ctrl_value("use_gwc", -1);  // the regrouping tests read it
  ctrl_typ* c = new_ctrl();
  EXPECT_EQ(c->value, 0);
  free_ctrl(c);
}

TEST(Jumpers, LongestFirst) {
  std::vector<jumper_typ*> made;
  for (int len : {20, 5, 10}) {
    jumper_typ* j = new_jumper_record();
    j->length = len;
    insert_jumper(j);
    made.push_back(j);
  }
  jumper_typ* j = new_jumper_record();
  j->length = 10;
  insert_jumper(j);
  made.push_back(j);
  std::vector<int> lengths;
  for (jumper_typ* p = jumper_typ::firstJumper(); p; p = p->next) lengths.push_back(p->length);
  EXPECT_EQ(lengths, (std::vector<int>{20, 10, 10, 5}));
  // made is in order of creation, not list order: made[1] has length 5 and ends the list, made[2]
  // is the earlier of the two tens.
  EXPECT_EQ(made[1]->next, nullptr);
  EXPECT_EQ(made[2]->next, j);  // after the last jumper that is not shorter
  // The list head is cleared before the records are freed, so it never points at a freed jumper.
  set_first_jumper(nullptr);
  for (jumper_typ* p : made) free_jumper(p);
}
