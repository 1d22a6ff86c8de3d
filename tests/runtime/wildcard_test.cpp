/*
 * Matches wildcard patterns against a plain vector of names and checks which names come back and
 * in what order, then checks the conversion to a regular expression and the compiler's messages
 * and matches. The pattern cases reach the matcher through an enumerator of callbacks, so the
 * names and the collected matches travel in one structure passed as user data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/wildcard.h"
#include "support/capture.h"

namespace {

struct names {
  std::vector<std::string> list;
  std::vector<std::string> matched;
};

std::vector<std::string> run(const char* pattern, std::vector<std::string> list, bool cs) {
  names n{std::move(list), {}};
  name_enumerator e;
  e.first = [](void* d) -> void* {
    auto* n = static_cast<names*>(d);
    return n->list.empty() ? nullptr : &n->list[0];
  };
  e.next = [](void* d, void* item) -> void* {
    auto* n = static_cast<names*>(d);
    auto* s = static_cast<std::string*>(item);
    // An item is a pointer into the vector, so its distance from the first element is its index,
    // and the list must not grow during the walk. With three names, the item at index 2 gives i =
    // 3, which ends the walk with null.
    size_t i = static_cast<size_t>(s - &n->list[0]) + 1;
    return i < n->list.size() ? &n->list[i] : nullptr;
  };
  e.name = [](void*, void* item) { return static_cast<std::string*>(item)->c_str(); };
  EXPECT_EQ(match_wildcard_names(
                pattern, e, [](void* d, void*, const char* name) { static_cast<names*>(d)->matched.push_back(name); },
                nullptr, &n, cs),
            0);
  return n.matched;
}

using v = std::vector<std::string>;

TEST(Wildcards, PatternsAgainstNames) {
  // Without case sensitivity the matches come back in lower case: U1 is reported as u1.
  EXPECT_EQ(run("U*", {"U1", "u2", "R1"}, false), (v{"u1", "u2"}));
  EXPECT_EQ(run("U*", {"U1", "u2", "R1"}, true), (v{"U1"}));
  EXPECT_EQ(run("a.b", {"a.b", "axb"}, false), (v{"a.b"})) << "the dot is escaped";
  EXPECT_EQ(run("net?", {"net1", "net", "net12"}, false), (v{"net1", "net"}));
  // A trailing ? may stand for nothing, and here the longest match comes first, not the first in
  // the list.
  EXPECT_EQ(run("ab??", {"ab", "abc", "abcd", "abcde"}, false), (v{"abcd", "abc", "ab"}));
  EXPECT_EQ(run("a*", {"a*", "ab"}, false), (v{"a*"})) << "a name holding * makes * plain";
  EXPECT_EQ(run("x[1]", {"x[1]", "x1"}, false), (v{"x[1]"}));
}

TEST(Wildcards, ConversionAndTests) {
  int trailing = 0;
  // The returned string belongs to the caller and is released with delete[].
  char* e = wildcard_to_regexp("Ab*?", &trailing);
  EXPECT_STREQ(e, "^ab.*.$");
  EXPECT_EQ(trailing, 1);
  delete[] e;
  // With 1 as the second argument a ? counts as a wildcard and a * does not; with -1 or 0 the *
  // counts.
  EXPECT_TRUE(has_wildcard("a?", 1));
  EXPECT_FALSE(has_wildcard("a*", 1));
  EXPECT_TRUE(has_wildcard("a*", -1));
  EXPECT_TRUE(has_wildcard("a*", 0));
}

TEST(RegularExpressions, CompileErrors) {
  output_capture cap;
  EXPECT_EQ(regexp_compile("a[b"), nullptr);
  EXPECT_EQ(regexp_compile("(ab"), nullptr);
  std::string err = cap.err();
  EXPECT_NE(err.find("regexp(3): unmatched []"), std::string::npos);
  EXPECT_NE(err.find("regexp(3): unmatched ()"), std::string::npos);
  regexp_program* p = regexp_compile("\\<net");
  ASSERT_NE(p, nullptr);
  // The \< needs the start of a word, so the net inside subnet does not match.
  EXPECT_EQ(regexp_execute(p, "a net"), 1);
  EXPECT_EQ(regexp_execute(p, "subnet"), 0);
  regexp_free(p);
}

}  // namespace
