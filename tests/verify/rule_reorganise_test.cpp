// Which device tasks on one recognition layer join into one, and what the
// joined task declares.
#include "verify/rule_reorganise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::vector<std::string>>;

// A device task on recognition layer 100 over the terminal layers given,
// its one model naming one terminal "T<layer>" on each.
verify::task device(std::vector<int> layers, const std::string& model,
                    verify::device_class kind = verify::device_class::general) {
  verify::task t;
  t.kind = verify::task_kind::device;
  t.device = kind;
  t.text = "extractDevice " + model;
  t.first = {100};
  verify::device_model m;
  m.name = model;
  for (int l : layers) {
    t.first.push_back(l);
    m.terminals.push_back({"T" + std::to_string(l)});
  }
  t.models.push_back(m);
  return t;
}

std::vector<int> count_up(int from, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(from + i);
  return out;
}

TEST(DeviceJoins, CompatibleTasksOnlyJoin) {
  struct row {
    std::string what;
    verify::task r, s;
    bool joins;
    std::vector<int> layers;        // r's layers after the join
    names first_model, second_model;  // terminal entries of the two models
  };
  const row rows[] = {
      {"a shared terminal layer joins, the layers in the union's order", device({3, 1}, "a"), device({2, 3}, "b"),
       true, {100, 1, 3, 2}, {{"T1"}, {"T3"}, {}}, {{}, {"T3"}, {"T2"}}},
      {"the longer list leads the union", device({5}, "a"), device({4, 5}, "b"), true, {100, 4, 5},
       {{}, {"T5"}}, {{"T4"}, {"T5"}}},
      {"the same layers keep their entries", device({1, 2}, "a"), device({2, 1}, "b"), true, {100, 1, 2},
       {{"T1"}, {"T2"}}, {{"T1"}, {"T2"}}},
      {"no shared terminal layer stays apart", device({1}, "a"), device({2}, "b"), false, {100, 1}, {}, {}},
      {"fifteen layers together join", device(count_up(1, 8), "a"), device(count_up(8, 8), "b"), true,
       [] {
         std::vector<int> l{100};
         for (int i = 1; i <= 15; ++i) l.push_back(i);
         return l;
       }(),
       {}, {}},
      {"sixteen layers together stay apart", device(count_up(1, 8), "a"), device(count_up(8, 9), "b"), false,
       [] {
         std::vector<int> l{100};
         for (int i = 1; i <= 8; ++i) l.push_back(i);
         return l;
       }(),
       {}, {}},
      {"a transistor never joins", device({1, 2}, "a", verify::device_class::mos), device({1, 2}, "b"), false,
       {100, 1, 2}, {}, {}},
      {"nor joins a transistor", device({1, 2}, "a"), device({1, 2}, "b", verify::device_class::mos), false,
       {100, 1, 2}, {}, {}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    verify::task r = c.r, s = c.s;
    ASSERT_EQ(verify::vcJoinDevices(r, s), c.joins);
    EXPECT_EQ(r.first, c.layers);
    if (!c.joins) {
      // A refused join leaves both as they were.
      EXPECT_EQ(r.models.size(), 1u);
      EXPECT_EQ(r.models[0].terminals, c.r.models[0].terminals);
      EXPECT_EQ(s.first, c.s.first);
      EXPECT_EQ(r.text, c.r.text);
      continue;
    }
    ASSERT_EQ(r.models.size(), 2u);
    EXPECT_EQ(r.models[0].name, c.r.models[0].name);
    EXPECT_EQ(r.models[1].name, c.s.models[0].name);
    for (const verify::device_model& m : r.models) EXPECT_EQ(m.terminals.size(), r.first.size() - 1);
    if (!c.first_model.empty()) {
      EXPECT_EQ(r.models[0].terminals, c.first_model);
      EXPECT_EQ(r.models[1].terminals, c.second_model);
    }
    EXPECT_EQ(r.text, c.r.text + "\n           " + c.s.text);
  }
}

TEST(DeviceJoins, AJoinedTasksModelsAllFollowItsLayers) {
  // A task that absorbed one already absorbs a third: its two models and
  // the new one all take entries in the order of the three layers.
  verify::task r = device({1, 2}, "a"), s = device({2, 3}, "b"), t = device({4, 3}, "c");
  ASSERT_TRUE(verify::vcJoinDevices(r, s));
  ASSERT_TRUE(verify::vcJoinDevices(r, t));
  EXPECT_EQ(r.first, (std::vector<int>{100, 1, 2, 3, 4}));
  ASSERT_EQ(r.models.size(), 3u);
  EXPECT_EQ(r.models[0].terminals, (names{{"T1"}, {"T2"}, {}, {}}));
  EXPECT_EQ(r.models[1].terminals, (names{{}, {"T2"}, {"T3"}, {}}));
  EXPECT_EQ(r.models[2].terminals, (names{{}, {}, {"T3"}, {"T4"}}));
}

TEST(DeviceJoins, JoinedTextsStayWithinTheirBound) {
  std::string text;
  verify::vcJoinTexts(text, "first");
  EXPECT_EQ(text, "first");
  verify::vcJoinTexts(text, "second");
  EXPECT_EQ(text, "first\n           second");
  const std::string before = text;
  verify::vcJoinTexts(text, std::string(8000 - before.size() + 1, 'x'));
  EXPECT_EQ(text, before);
}

}  // namespace
