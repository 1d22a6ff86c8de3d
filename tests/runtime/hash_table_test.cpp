#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/hash_table.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "support/capture.h"

namespace {

struct rec {
  rec* next;
  const char* name;
};

struct named_records {
  std::vector<std::string> names;
  std::vector<rec> recs;
  explicit named_records(int n, const char* stem = "n") : names(static_cast<size_t>(n)), recs(static_cast<size_t>(n)) {
    for (int i = 0; i < n; ++i) {
      names[static_cast<size_t>(i)] = stem + std::to_string(i);
      recs[static_cast<size_t>(i)] = {nullptr, names[static_cast<size_t>(i)].c_str()};
    }
  }
};

TEST(HashTable, FindsByNameAndRemoves) {
  hash_table t("test", 127, false);
  EXPECT_EQ(t.find("x"), nullptr) << "no buckets yet";
  EXPECT_FALSE(t.remove("x"));
  named_records r(3);
  for (auto& x : r.recs) t.insert(&x);
  EXPECT_EQ(t.find("n1"), &r.recs[1]);
  EXPECT_EQ(t.find("N1"), &r.recs[1]) << "names fold case unless the table and the switch say otherwise";
  EXPECT_EQ(t.find_object(&r.recs[2]), &r.recs[2]);
  EXPECT_TRUE(t.remove("n1"));
  EXPECT_EQ(t.find("n1"), nullptr);
  EXPECT_EQ(t.size(), 2u);
  t.destroy();
}

TEST(HashTable, CaseSensitiveOnlyWithTheSwitch) {
  hash_table t("cs", 127, true);
  rec upper{nullptr, "NET"};
  t.insert(&upper);
  EXPECT_EQ(t.find("net"), &upper) << "switch off: still folded";
  t.destroy();
  names_case_sensitive = true;
  hash_table t2("cs2", 127, true);
  t2.insert(&upper);
  EXPECT_EQ(t2.find("net"), nullptr);
  EXPECT_EQ(t2.find("NET"), &upper);
  t2.destroy();
  names_case_sensitive = false;
}

TEST(HashTable, GrowsAtTenPerBucket) {
  hash_table t("grow", 127, false);
  named_records r(1271);
  for (int i = 0; i < 1270; ++i) t.insert(&r.recs[static_cast<size_t>(i)]);
  EXPECT_EQ(t.bucket_count(), 127u);
  trace_output_on = true;
  output_capture cap;
  t.insert(&r.recs[1270]);
  trace_output_on = false;
  EXPECT_EQ(t.bucket_count(), 509u);
  EXPECT_NE(cap.out().find("## growing grow hash table from 127 to 509 buckets"), std::string::npos);
  for (auto& x : r.recs) ASSERT_EQ(t.find(x.name), &x);
  t.destroy();
}

TEST(HashTable, PrimesAndTheLargestTable) {
  EXPECT_EQ(hash_table_prime(1), 127u);
  EXPECT_EQ(hash_table_prime(381), 509u);
  EXPECT_EQ(hash_table_prime(3063), 4093u);
  EXPECT_EQ(hash_table_prime(1000000), 262147u);
  EXPECT_EQ(hash_string("", 1000, 127, false), 1000u % 127);
  EXPECT_EQ(hash_string("AB", 0, 127, false), hash_string("ab", 0, 127, false));
}

TEST(HashTable, LoadSortedOrdersNaturally) {
  hash_table t("sorted", 127, false);
  rec a{nullptr, "x10"}, b{&a, "x2"}, c{&b, "x1"};
  a.next = nullptr;
  rec* first = &a;
  a.next = &b;
  b.next = &c;
  c.next = nullptr;
  name_record* last = nullptr;
  auto* head = t.load_sorted(reinterpret_cast<name_record*>(first), &last);
  std::string order;
  for (name_record* r = head; r; r = r->next) order += std::string(r->name) + " ";
  EXPECT_EQ(order, "x1 x2 x10 ");
  EXPECT_EQ(last, reinterpret_cast<name_record*>(&a));
  EXPECT_EQ(t.size(), 3u);
  hash_table t2("single", 127, false);
  rec only{nullptr, "only"};
  EXPECT_EQ(t2.load_sorted(reinterpret_cast<name_record*>(&only), &last), reinterpret_cast<name_record*>(&only));
  EXPECT_TRUE(t2.empty()) << "a one-record list leaves the table as it was";
  t.destroy();
}

// A name may hold two records (a design image and the one a change loaded
// under its name); whatever the table does next, the newer is the one found.
TEST(HashTable, NewestRecordOfANameStaysFound) {
  enum class step { grow, remove_older, reload_newer_listed_first };
  struct case_row {
    const char* label;
    step what;
  };
  const case_row rows[] = {
      {"the table grows", step::grow},
      {"the older record is removed", step::remove_older},
      {"a sorted reload lists the newer first", step::reload_newer_listed_first},
  };
  for (const case_row& row : rows) {
    SCOPED_TRACE(row.label);
    hash_table t("dup", 127, false);
    rec older{nullptr, "dup"}, newer{nullptr, "dup"}, before{nullptr, "a"};
    t.insert(&older);
    t.insert(&newer);
    ASSERT_EQ(t.find("dup"), &newer);
    named_records filler(row.what == step::grow ? 1270 : 0);
    for (auto& x : filler.recs) t.insert(&x);
    if (!filler.recs.empty()) ASSERT_EQ(t.bucket_count(), 509u);
    if (row.what == step::remove_older) {
      EXPECT_TRUE(t.remove_object(&older));
      EXPECT_EQ(t.size(), 1u);
      EXPECT_EQ(t.find("dup"), &newer);
      EXPECT_TRUE(t.remove_object(&newer));
      EXPECT_TRUE(t.empty());
    } else if (row.what == step::reload_newer_listed_first) {
      t.insert(&before);
      newer.next = &before;
      before.next = &older;
      older.next = nullptr;
      name_record* last = nullptr;
      auto* head = t.load_sorted(reinterpret_cast<name_record*>(&newer), &last);
      EXPECT_EQ(head, reinterpret_cast<name_record*>(&before));
      EXPECT_EQ(t.find("a"), &before);
    }
    if (row.what != step::remove_older) EXPECT_EQ(t.find("dup"), &newer);
    for (auto& x : filler.recs) ASSERT_EQ(t.find(x.name), &x);
    t.destroy();
  }
}

TEST(ValueIndex, SmallIndexesWithALimit) {
  ZORDBUIndex index("ext", 257, 2, 3, "exceedMaxExtension");
  output_capture cap;
  int got[] = {index.add(5), index.add(7), index.add(5), index.add(9), index.add(11), index.add(13)};
  int expected[] = {1, 2, 1, 3, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(index.value(3), 9);
  EXPECT_EQ(index.index_of(7), 2);
  std::string err = cap.err();
  size_t first = err.find("maximum number of different path extension amounts (3)");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("maximum number", first + 1), std::string::npos) << "reported once";
}

TEST(ValueIndex, ArrayGrowthKeepsIndexes) {
  ZORDBUIndex index("grow", 257, 2, 8191, "exceedMaxExtension");
  for (int v = 0; v < 1000; ++v) ASSERT_EQ(index.add(v * 7), v + 1);
  for (int v = 0; v < 1000; ++v) ASSERT_EQ(index.index_of(v * 7), v + 1);
}

}  // namespace
