// The passes over a compiled task list: which like tasks join into one and
// what the joined task declares, and the pin tags of the connected layers.
#include "verify/rule_reorganise.h"

#include <gtest/gtest.h>

#include "support/capture.h"
#include "verify/pin_tags.h"

#include <string>
#include <vector>

namespace {

// A program of the tasks given over layers 0 to 9, technology layers
// below 5; a task's output layer is generated (unnamed) when its index is
// odd.
verify::rule_program program_of(std::vector<verify::task> tasks) {
  verify::rule_program p;
  for (int i = 0; i < 10; ++i) {
    verify::program_layer l;
    l.name = "L" + std::to_string(i);
    l.technology = i < 5;
    // Of the layers tasks write to, 5, 7 and 9 are thus generated and 6 and 8 are named. Tests
    // choose an output by this: a generated result may be replaced by an equal one, while a named
    // one has to go on being made. Layers 1 and 3 are odd but belong to the technology.
    l.generated = i >= 5 && i % 2 == 1;
    p.layers.push_back(l);
  }
  p.tasks = std::move(tasks);
  return p;
}

// The two lists stay apart because the order matters to some operations: swapping them leaves an
// intersection the same but changes a difference.
verify::task combine(verify::combine_op op, std::vector<int> first, std::vector<int> second, int output) {
  verify::task t;
  t.kind = verify::task_kind::combine;
  t.op = op;
  t.first = std::move(first);
  t.second = std::move(second);
  t.output = output;
  t.text = "combine " + std::to_string(output);
  return t;
}

// A task that reads the layer (a saveDerived of it).
verify::task reader(int layer) {
  // Placed last in a program, it shows in its first list which layer a pass has sent the readers
  // to.
  verify::task t;
  t.kind = verify::task_kind::save;
  t.first = {layer};
  return t;
}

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
    // Entry i of terminals belongs to first[i + 1], since first[0] is the recognition layer. A
    // join has to keep this pairing for each model, with an empty entry for a layer on which the
    // model has no terminal.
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
  // The longer layer list leads the union, in ascending order, and the other adds what is new.
  // Terminal layers 3, 1 joined with 2, 3 give 1, 3, 2: model "a" then reads T1, T3 and nothing,
  // model "b" nothing, T3 and T2. In the next row s is longer, so 4, 5 leads although r had only
  // 5.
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
         // The lists 1 to 8 and 8 to 15 share layer 8 and make 15 terminal layers together. The
         // recognition layer 100 is not counted.
         std::vector<int> l{100};
         for (int i = 1; i <= 15; ++i) l.push_back(i);
         return l;
       }(),
       {}, {}},
      {"sixteen layers together stay apart", device(count_up(1, 8), "a"), device(count_up(8, 9), "b"), false,
       [] {
         // One layer more, 8 to 16, makes the union 16. Layer 8 is still shared, so the size alone
         // refuses the join, and r keeps its own eight layers.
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
    // The join changes r in place, so it works on copies and the row stays as the measure of what
    // was there before.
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
    // Models taken over and models already there are widened alike: one entry per terminal layer,
    // and one less than first because of the recognition layer.
    for (const verify::device_model& m : r.models) EXPECT_EQ(m.terminals.size(), r.first.size() - 1);
    // Rows that leave the entries empty check only the layers and the number of entries.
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
  // The three layers already in r outnumber the two of t and lead, so t's list of 4, 3 adds only
  // layer 4, at the end.
  EXPECT_EQ(r.first, (std::vector<int>{100, 1, 2, 3, 4}));
  ASSERT_EQ(r.models.size(), 3u);
  // Model "a" has gained one empty entry with each join, for layer 3 and then for layer 4. Without
  // the second widening its entries would no longer line up with the layers.
  EXPECT_EQ(r.models[0].terminals, (names{{"T1"}, {"T2"}, {}, {}}));
  EXPECT_EQ(r.models[1].terminals, (names{{}, {"T2"}, {"T3"}, {}}));
  EXPECT_EQ(r.models[2].terminals, (names{{}, {}, {"T3"}, {"T4"}}));
}

TEST(DeviceJoins, JoinedTextsStayWithinTheirBound) {
  std::string text;
  // An empty text takes the first addition without the line break and indent that go between two
  // texts.
  verify::vcJoinTexts(text, "first");
  EXPECT_EQ(text, "first");
  verify::vcJoinTexts(text, "second");
  EXPECT_EQ(text, "first\n           second");
  const std::string before = text;
  // The text holds 23 characters here, so 7978 more would make 8001 even before the separator. An
  // addition that does not fit is dropped whole, not cut.
  verify::vcJoinTexts(text, std::string(8000 - before.size() + 1, 'x'));
  EXPECT_EQ(text, before);
}

TEST(Retarget, EveryLaterReaderReadsTheNewLayer) {
  // Layer 7 is put in each place where a task can name a layer it reads: both lists, measurement
  // pairs, calculation steps, antenna entries and chained tasks. A place the pass missed would go
  // on reading a layer that a join has stopped making.
  verify::task check;
  check.first = {7};
  check.second = {7, 2};
  verify::task measured;
  measured.kind = verify::task_kind::measurement;
  measured.first = {7};
  measured.measure_pairs = {{verify::edge_relation::over, 7}};
  verify::task calculated;
  calculated.kind = verify::task_kind::calculation;
  calculated.calculation = {{verify::calc_kind::layer, 0, 7, 0}};
  verify::task antenna;
  antenna.kind = verify::task_kind::antenna;
  antenna.antennas = {{7, 1.0}};
  verify::task chained = check;
  chained.chain.push_back(check);
  verify::task connect;
  connect.kind = verify::task_kind::connectivity;
  verify::rule_program p = program_of({check, check, measured, calculated, antenna, chained, connect});
  p.vias = {{7, {7, 1}}};
  p.interconnect = {{7, 0}};
  p.pin_tags = {{1, {7}}};
  // Sends the readers of layer 7 to layer 6 in the tasks after place 0 and before the end place
  // given last. Place 0 itself is left out, so the caller can name the task it has just dealt
  // with.
  verify::vcRetarget(p, 0, 7, 6, p.tasks.size());
  EXPECT_EQ(p.tasks[0].first, std::vector<int>{7}) << "the task given is left";
  EXPECT_EQ(p.tasks[1].first, std::vector<int>{6});
  EXPECT_EQ(p.tasks[1].second, (std::vector<int>{6, 2}));
  EXPECT_EQ(p.tasks[2].first, std::vector<int>{6});
  EXPECT_EQ(p.tasks[2].measure_pairs[0].second, 6);
  EXPECT_EQ(p.tasks[3].calculation[0].layer, 6);
  EXPECT_EQ(p.tasks[4].antennas[0].first, 6);
  EXPECT_EQ(p.tasks[5].chain[0].first, std::vector<int>{6});
  // Vias, interconnect and pin tags belong to the program and not to one task, and they follow the
  // change as well.
  EXPECT_EQ(p.vias[0].cut, 6);
  EXPECT_EQ(p.vias[0].layers, (std::vector<int>{6, 1}));
  EXPECT_EQ(p.interconnect[0].layer, 6);
  EXPECT_EQ(p.pin_tags[0].second, std::vector<int>{6});
  // The end place is not reached.
  verify::rule_program q = program_of({check, check, check});
  // With 2 as the end, only place 1 lies between the two limits, and place 2 keeps reading layer
  // 7.
  verify::vcRetarget(q, 0, 7, 6, 2);
  EXPECT_EQ(q.tasks[1].first, std::vector<int>{6});
  EXPECT_EQ(q.tasks[2].first, std::vector<int>{7});
}

TEST(Reorganise, DuplicatesAndJoins) {
  using verify::combine_op;
  auto net_select = [](std::vector<int> first, std::vector<std::string> names, int output) {
    verify::task t;
    t.kind = verify::task_kind::net_select;
    t.first = std::move(first);
    t.net_names = std::move(names);
    t.output = output;
    return t;
  };
  auto measurement = [](int function, int output) {
    verify::task t;
    t.kind = verify::task_kind::measurement;
    t.function = function;
    t.application = 9;
    t.first = {1};
    t.output = output;
    return t;
  };
  auto purpose = [](std::vector<int> first, std::vector<std::string> purposes, int output, bool levels = false) {
    verify::task t;
    t.kind = verify::task_kind::purpose_select;
    t.first = std::move(first);
    t.purposes = std::move(purposes);
    // The commas make one statement of the three settings, so the if governs them all, and output
    // is set either way.
    if (levels) t.top_level = t.bottom_level = 1, t.levels_given = true;
    t.output = output;
    return t;
  };
  auto text = [](std::vector<int> first, int text_layer, std::vector<std::string> texts, bool texted, int output) {
    verify::task t;
    t.kind = verify::task_kind::text_select;
    t.first = std::move(first);
    t.second = {text_layer};
    t.texts = std::move(texts);
    t.texted = texted;
    t.output = output;
    return t;
  };
  // A saveDerived that writes technology layer 1.
  verify::task save_into = reader(2);
  // The selections on either side read layer 1 before and after this write and may find different
  // figures, so neither joining them nor dropping one would keep the result.
  save_into.output_layer = "L1";
  struct row {
    std::string what;
    std::vector<verify::task> tasks;
    // Counts the tasks left in the program itself. A dropped duplicate and a task moved into
    // another's chain both lower it, and chained tells the two apart.
    size_t left;
    int read;          // what the last task reads after the pass
    int chained = -1;  // the tasks in the first task's chain, when asked
  };
  // A duplicate with a generated output is dropped and its readers go to the first result: the
  // swapped intersection makes 7, and the reader ends on 6. If the duplicate's output is named,
  // the first task makes that one instead. For the union of 1 and 2, output 7 becomes 8, and the
  // reader standing between moves to 8 as well, leaving 3 tasks. Tasks that share layers but
  // differ in what they ask for are chained, and each keeps its own output.
  const row rows[] = {
      {"an intersection with its lists swapped is a duplicate",
       {combine(combine_op::and_, {1}, {2}, 6), combine(combine_op::and_, {2}, {1}, 7), reader(7)}, 2, 6},
      {"a difference with its lists swapped is not",
       {combine(combine_op::and_not, {1}, {2}, 6), combine(combine_op::and_not, {2}, {1}, 7), reader(7)}, 2, 7},
      {"a named duplicate gives its name to the first, which makes it",
       {combine(combine_op::or_, {1}, {2}, 7), reader(7), combine(combine_op::or_, {2}, {1}, 8), reader(8)}, 3, 8},
      {"the same nets of the same layers are one selection",
       {net_select({1, 2}, {"A", "B"}, 7), net_select({2, 1}, {"B", "A"}, 9), reader(9)}, 2, 7},
      {"other nets are another", {net_select({1}, {"A"}, 7), net_select({1}, {"B"}, 9), reader(9)}, 3, 9},
      {"an equal measurement is read where the first is", {measurement(84, 7), measurement(84, 9), reader(9)}, 2, 7},
      {"another quantity of the same layer joins the first's task, making its own result",
       {measurement(84, 7), measurement(155, 9), reader(9)}, 2, 9},
      {"a device parameter is looked for only among parameters",
       {measurement(84, 7), reader(7), measurement(84, 9), reader(9)}, 4, 9},
      {"the same purposes of the same layers are one selection",
       {purpose({1, 2}, {"pin"}, 7), purpose({2, 1}, {"pin"}, 9), reader(9)}, 2, 7, 0},
      {"other levels are another selection", {purpose({1}, {"pin"}, 7), purpose({1}, {"pin"}, 9, true), reader(9)}, 3, 9, 0},
      {"other purposes are another selection", {purpose({1}, {"pin"}, 7), purpose({1}, {"net"}, 9), reader(9)}, 3, 9, 0},
      {"a named selection is no duplicate", {purpose({1}, {"pin"}, 6), purpose({1}, {"pin"}, 9), reader(9)}, 3, 9, 0},
      {"a save into the layer between keeps the purpose selections apart",
       {purpose({1}, {"pin"}, 7), save_into, purpose({1}, {"pin"}, 9), reader(9)}, 4, 9, 0},
      {"the same texts as a set are one selection",
       {text({1, 2}, 3, {"A", "B"}, true, 7), text({2, 1}, 3, {"B", "A", "A"}, true, 9), reader(9)}, 2, 7, 0},
      {"the texted and the untexted figures of a layer are one task",
       {text({1}, 3, {"A"}, true, 7), text({1}, 3, {"A"}, false, 9), reader(9)}, 2, 9, 1},
      {"a named selection is no duplicate but shares the task",
       {text({1}, 3, {"A"}, true, 6), text({1}, 3, {"A"}, true, 9), reader(9)}, 2, 9, 1},
      {"other texts of the same layers share the task",
       {text({1}, 3, {"A"}, true, 7), text({1}, 3, {"B"}, true, 9), text({1}, 3, {"C"}, false, 5), reader(9)}, 2, 9, 2},
      {"another text layer is another task", {text({1}, 3, {"A"}, true, 7), text({1}, 4, {"A"}, true, 9), reader(9)}, 3, 9, 0},
      {"a save into the layer between keeps the text selections apart",
       {text({1}, 3, {"A"}, true, 7), save_into, text({1}, 3, {"A"}, true, 9), reader(9)}, 4, 9, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    verify::rule_program p = program_of(r.tasks);
    ASSERT_EQ(verify::vcReorganize(p), 1);
    EXPECT_EQ(p.tasks.size(), r.left);
    // Each row ends with a reader, so the last task shows where the result is now read.
    EXPECT_EQ(p.tasks.back().first, std::vector<int>{r.read});
    if (r.chained >= 0) EXPECT_EQ(p.tasks.front().chain.size(), size_t(r.chained));
  }
}

TEST(Reorganise, MeasurementsOverMostlyTheSameLayersShareATask) {
  // A device parameter of layer 1 against the layers given, on output
  // layer 6 + its place.
  auto parameter = [](int function, std::vector<int> against, int output) {
    verify::task t;
    t.kind = verify::task_kind::measurement;
    t.function = function;
    t.application = 9;
    t.first = {1};
    for (int l : against) t.measure_pairs.push_back({verify::edge_relation::over, l});
    t.output = output;
    return t;
  };
  struct row {
    std::string what;
    verify::task r, s;
    bool joins;
  };
  // Layers 10 to 25 are sixteen, and with layer 1, which is measured, seventeen. The other task
  // reads 1, 10 and 11, all of them shared, so only the size can keep the two apart.
  std::vector<int> many;
  for (int l = 10; l < 26; ++l) many.push_back(l);
  // The measured layer 1 counts in each list. Lists 1, 2, 3 and 1, 2 share two layers, which is
  // all of the smaller list, and they join. Lists 1, 2 and 1, 3 share one of two, exactly half,
  // and that is not enough.
  const row rows[] = {
      {"two of three layers shared", parameter(84, {2, 3}, 6), parameter(155, {2}, 7), true},
      {"half the smaller list shared is not more than half", parameter(84, {2}, 6), parameter(155, {3}, 7), false},
      {"a figure count stays apart", parameter(84, {2, 3}, 6), parameter(171, {2}, 7), false},
      {"more than sixteen layers together stay apart", parameter(84, many, 6), parameter(155, {10, 11}, 7), false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    verify::rule_program p;
    // The layers of program_of end at 9, and these rows go up to 25.
    for (int i = 0; i < 30; ++i) p.layers.push_back({"L" + std::to_string(i), i < 5});
    p.tasks = {r.r, r.s};
    ASSERT_EQ(verify::vcReorganize(p), 1);
    verify::vcMeasureIndices(p);
    ASSERT_EQ(p.tasks.size(), r.joins ? 1u : 2u);
    if (!r.joins) continue;
    // Both measure from the union of their layers, sorted.
    ASSERT_EQ(p.tasks[0].chain.size(), 1u);
    EXPECT_EQ(p.tasks[0].inputs, (std::vector<int>{1, 2, 3}));
    // The chained task asked only for layers 1 and 2, yet its inputs are widened to the common
    // list, so both tasks number their layers alike.
    EXPECT_EQ(p.tasks[0].chain[0].inputs, (std::vector<int>{1, 2, 3}));
    // Sharing a task does not merge the results: the partner still writes its own layer.
    EXPECT_EQ(p.tasks[0].chain[0].output, 7);
  }
}

TEST(Reorganise, GroupingStopsAtTwentyPartners) {
  std::vector<verify::task> tasks;
  for (int i = 0; i < 22; ++i) {
    verify::task t;
    t.kind = verify::task_kind::size;
    t.first = {1};
    // Different amounts keep the tasks from being duplicates of one another, so they can only be
    // grouped.
    t.amount = i + 1;
    t.output = 6;  // outputs need only differ from the first's
    if (i > 0) t.output = 8;
    tasks.push_back(t);
  }
  verify::rule_program p = program_of(tasks);
  ASSERT_EQ(verify::vcReorganize(p), 1);
  ASSERT_EQ(p.tasks.size(), 2u);
  // The first task takes the next twenty, with amounts 2 to 21. The task with amount 22 finds the
  // group full and stays in the program on its own.
  EXPECT_EQ(p.tasks[0].chain.size(), 20u);
  EXPECT_EQ(p.tasks[1].amount, 22);
  // A geometric task without a result cannot run: the pass fails.
  verify::rule_program q = program_of({combine(verify::combine_op::and_, {1}, {2}, -1), combine(verify::combine_op::and_, {1}, {2}, 6)});
  // An output of -1 means that the task has no result layer. The pass reports this as -1, where
  // success is 1, so a caller has to look at the return value before using the program.
  EXPECT_EQ(verify::vcReorganize(q), -1);
}

TEST(PinTags, EachTechnologyLayerTagsTheConnectedLayersBuiltFromIt) {
  using verify::combine_op;
  using tags = std::vector<std::pair<int, std::vector<int>>>;
  auto size = [](int from, int output) {
    verify::task t;
    t.kind = verify::task_kind::size;
    t.first = {from};
    t.amount = 1;
    t.output = output;
    return t;
  };
  verify::task connect;
  connect.kind = verify::task_kind::connectivity;
  struct row {
    std::string what;
    std::vector<verify::task> tasks;
    std::vector<int> connected;  // the layers of a via statement over cut layer 4
    // Pairs of a technology layer and the connected layers that it tags, in ascending order of the
    // technology layer.
    tags want;
  };
  // Layers are followed back from a connected layer through the tasks that made it. Layer 7 is a
  // sizing of 6, and 6 an intersection of 0 and 1, so both 0 and 1 tag 7. Where layer 5 is made
  // three times, the sizing of 0 counts: it replaces that of 1, and that of 2 comes only after the
  // connectivity.
  const row rows[] = {
      {"a difference is built from its first layer only", {combine(combine_op::and_not, {0}, {1}, 5), connect}, {5},
       {{0, {5}}}},
      {"a union from each of its layers", {combine(combine_op::or_, {0, 1}, {}, 5), connect}, {5}, {{0, {5}}, {1, {5}}}},
      {"an intersection from both its lists", {combine(combine_op::and_, {0}, {1}, 5), connect}, {5},
       {{0, {5}}, {1, {5}}}},
      {"through a chain of derivations", {combine(combine_op::and_, {0}, {1}, 6), size(6, 7), connect}, {7},
       {{0, {7}}, {1, {7}}}},
      {"a technology layer connected itself is its own", {size(0, 5), connect}, {0, 5}, {{0, {0, 5}}}},
      {"the connected layer bearing the technology layer's name leads", {size(0, 5), size(0, 6), connect}, {5, 6},
       {{0, {6, 5}}}},
      {"the last maker before the connectivity counts", {size(1, 5), size(0, 5), connect, size(2, 5)}, {5}, {{0, {5}}}},
      {"without a connectivity nothing is tagged", {size(0, 5)}, {5}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    verify::rule_program p = program_of(r.tasks);
    // Gives layer 6 the name of technology layer 0. It matters only where 6 is itself connected:
    // there it comes before 5 in the tag, although 5 stands first in the statement.
    p.layers[6].name = "L0";
    p.connections = {{4, r.connected}};
    EXPECT_EQ(verify::vcMakePinTags(p), 1);
    EXPECT_EQ(p.pin_tags, r.want);
  }
  // A layer both a via and a connected one is refused, and nothing tagged.
  verify::rule_program p = program_of({size(0, 5), connect});
  // Layer 4 is the cut of this connection, and the label statement below names it as a connected
  // layer. One layer cannot be both.
  p.connections = {{4, {5}}};
  p.labels = {{3, {4}}};
  output_capture cap;
  // A refusal returns 0 and prints the layer's name, where the rows above return 1, even the one
  // that has no connectivity and so tags nothing.
  EXPECT_EQ(verify::vcMakePinTags(p), 0);
  EXPECT_NE(cap.out().find("error:  Layer 'L4' is used as a via and a connected layer (in a 'via' or 'label' statement)."),
            std::string::npos)
      << cap.out();
  EXPECT_TRUE(p.pin_tags.empty());
}

}  // namespace
