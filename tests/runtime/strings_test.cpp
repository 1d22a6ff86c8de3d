/*
 * Checks the text helpers, string arena, name lists, wildcard matching, named controls and link
 * lists with small literal cases. Functions that may move a text take the address of its pointer,
 * and the caller frees the result with free_string. The name list tests link plain records of
 * their own and pass them in place of name_record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/links.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"

namespace {

// Reduces a comparison to -1, 0 or 1, since only its sign is tested.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(Strings, NaturalOrder) {
  // Digit runs compare as numbers: 2 comes before 10 although '2' is the greater character, and 01
  // equals 1. A null text sorts before a real one.
  struct {
    const char* a;
    const char* b;
    bool cs;
    int expected;
  } cases[] = {
      {"net2", "net10", false, -1},
      {"net10", "net2", false, 1},
      {"a01", "a1", false, 0},
      {"U10", "u9", false, 1},   // without case the numbers decide
      {"U10", "u9", true, -1},   // with case 'U' < 'u' decides
      {"abc", "ABD", false, -1},
      {"x", "x1", false, -1},
      {nullptr, "a", false, -1},
      {"a", nullptr, false, 1},
      {nullptr, nullptr, false, 0},
      {"R1A", "r1a", false, 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(sign(compare_natural(c.a, c.b, c.cs)), c.expected)
        << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null") << " cs=" << c.cs;
}

TEST(Strings, OwnedTexts) {
  char* s = dup_string("abc");
  char* same = s;
  EXPECT_EQ(replace_string(&s, "abc"), 0);
  EXPECT_EQ(s, same) << "an equal text keeps the same memory";
  replace_string(&s, "xyz");
  EXPECT_STREQ(s, "xyz");
  free_string(s);

  char* t = nullptr;
  append_strings(&t, "a", nullptr);
  EXPECT_STREQ(t, "a");
  append_strings(&t, "b", "c");
  EXPECT_STREQ(t, "abc");
  EXPECT_TRUE(pad_with_blanks(&t, 5));
  EXPECT_STREQ(t, "abc  ");
  // The text is already five long, so a width of 2 changes nothing and gives false.
  EXPECT_FALSE(pad_with_blanks(&t, 2));
  EXPECT_TRUE(remove_blanks(&t));
  EXPECT_STREQ(t, "abc");
  free_string(t);
  char* none = nullptr;
  EXPECT_TRUE(pad_with_blanks(&none, 3));
  EXPECT_STREQ(none, "   ");
  free_string(none);
}

TEST(Strings, FindSubstring) {
  // "bc" stands at 1 and 4. The fourth argument searches backwards and the fifth wraps round: from
  // 5 forwards nothing is left, so the wrap gives 1; from 0 backwards it gives 4.
  EXPECT_EQ(find_substring("abcabc", "bc", 2, false, false), 4);
  EXPECT_EQ(find_substring("abcabc", "bc", 5, false, true), 1);
  EXPECT_EQ(find_substring("abcabc", "bc", 3, true, false), 1);
  EXPECT_EQ(find_substring("abcabc", "bc", 0, true, true), 4);
  EXPECT_EQ(find_substring("abc", "zz", 0, false, true), -1);
}

TEST(Strings, ArenaKeepsLongStringsWhole) {
  std::string big(8190, 'q');
  const char* a = string_arena_add("small");
  const char* b = string_arena_add(big.c_str());
  const char* c = string_arena_add("after");
  // Read after the later additions, so earlier texts must keep their place.
  EXPECT_STREQ(a, "small");
  EXPECT_EQ(std::string(b), big);
  EXPECT_STREQ(c, "after");
  EXPECT_EQ(string_arena_add(nullptr), nullptr);
}

// Passed as a name_record through a cast, so next and name must keep this order.
struct rec {
  rec* next;
  const char* name;
};

TEST(NameLists, SortedInsertionByBytes) {
  name_record *first = nullptr, *last = nullptr;
  std::vector<rec> recs(5);
  const char* names[] = {"m", "b", "z", "d", "b"};
  name_record* found = nullptr;
  for (int i = 0; i < 5; ++i)
    insert_name_sorted(names[i], &first, &last, reinterpret_cast<name_record*>(&recs[static_cast<size_t>(i)]), &found);
  EXPECT_EQ(found, reinterpret_cast<name_record*>(&recs[1])) << "the second b finds the first";
  std::string order;
  for (name_record* r = first; r; r = r->next) order += r->name;
  // The second b was not linked in; a duplicate is only reported through found.
  EXPECT_EQ(order, "bdmz");
  EXPECT_EQ(find_name_in_list("D", first, false), reinterpret_cast<name_record*>(&recs[3]));
  EXPECT_EQ(find_name_in_list("D", first, true), nullptr);
}

TEST(NameLists, MatchNamesWithWildcards) {
  std::vector<rec> recs(4);
  const char* names[] = {"U1", "u2", "R1", "U10"};
  for (size_t i = 0; i < 4; ++i) {
    recs[i].name = names[i];
    recs[i].next = i + 1 < 4 ? &recs[i + 1] : nullptr;
  }
  auto matched = [&](const char* pattern, bool cs) {
    link_typ* l = match_names(pattern, reinterpret_cast<name_record*>(&recs[0]), cs, nullptr);
    std::string s;
    for (link_typ* c = l; c; c = c->next) s += std::string(static_cast<rec*>(c->item)->name) + " ";
    free_links(l);
    return s;
  };
  EXPECT_EQ(matched("U*", false), "U1 u2 U10 ");
  EXPECT_EQ(matched("U*", true), "U1 U10 ");
  EXPECT_EQ(matched("U?", false), "U1 u2 ");
  EXPECT_EQ(matched("U1?", false), "U10 U1 ") << "the pass without the trailing ? finds U1; each name once";
}

TEST(NamedControls, CaseInsensitiveLookup) {
  // -1 marks a control that was never set.
  EXPECT_EQ(get_ctrl_value("never_set_control"), -1);
  set_ctrl_value("Route_Tune", 5);
  EXPECT_EQ(get_ctrl_value("route_tune"), 5);
  // Another spelling reaches the same control and replaces its value.
  set_ctrl_value("ROUTE_TUNE", 7);
  EXPECT_EQ(get_ctrl_value("Route_Tune"), 7);
}

TEST(Links, LinkUpRefusesDuplicates) {
  int a, b;
  link_typ* list = nullptr;
  EXPECT_TRUE(link_up(&list, &a, false));
  EXPECT_TRUE(link_up(&list, &b, false));
  // A refused item leaves the list as it was, hence the count of 2.
  EXPECT_FALSE(link_up(&list, &a, false));
  EXPECT_EQ(count_links(list), 2);
  EXPECT_TRUE(link_up(&list, &a, true)) << "skip-check always pushes";
  EXPECT_EQ(count_links(list), 3);
  EXPECT_EQ(final_slink(list)->item, &a);
  free_links(list);
}

}  // namespace
