// Swapping on small boards built in code: the exchange of two pins' nets,
// the gain and choice of the passes, selected swaps, the report and the
// logical pin names, and the total the passes are judged by.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/model/parts.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/units.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

// One pin of a logical part: its gate and codes, and a subgate when named.
struct part_row {
  const char* pin;
  const char* gate;
  int gate_code;
  const char* gate_pin;
  int pin_code;
  const char* subgate = nullptr;
  int subgate_code = 0;
  const char* subgate_pin = nullptr;
};

struct Swap : ::testing::Test {
  design_builder b;
  int32_t saved_inch = pseudo_inch;
  design_box saved_bounds = design_bounds;
  padstack_typ* pad = b.smd_pad("pad", 10);
  image_typ* one_pin = nullptr;
  std::vector<logical_part_typ*> parts;
  int components = 0;

  Swap() {
    pseudo_inch = 10000;
    design_bounds = design_box{-1000000, -1000000, 1000000, 1000000};
    plc_swap_reset_model();
    plc_clear_lists();
  }
  ~Swap() override {
    // Parts live as long as the program: they must not keep this board's
    // components.
    for (logical_part_typ* p : parts) {
      free_links(p->components);
      p->components = nullptr;
    }
    plc_swap_reset_model();
    plc_clear_lists();
    pseudo_inch = saved_inch;
    design_bounds = saved_bounds;
  }

  // A part of a name no other test uses.
  logical_part_typ* part(const std::string& name, const std::vector<part_row>& rows) {
    find_or_new_logical_part(name.c_str());
    logical_part_typ* p = current_logical_part();
    begin_part_pin_list();
    for (const part_row& r : rows) {
      part_pin_typ* pin = nullptr;
      new_part_pin(r.pin, p, &pin);
      part_gate_typ* gate = nullptr;
      new_part_gate(r.gate, p, &gate);
      common_pin_typ* common = nullptr;
      add_pin_to_gate(pin, gate, &common);
      gate->gate_number = r.gate_code;
      set_gate_pin_name(r.gate_pin, pin, common);
      pin->pin_number = r.pin_code;
      if (r.subgate) {
        subgate_typ* subgate = nullptr;
        new_subgate(r.subgate, gate, &subgate);
        subgate->number = r.subgate_code;
        set_subgate_pin_name(r.subgate_pin, pin, subgate, common);
      }
    }
    p->defined = 1;
    number_equivalent_subgates();
    parts.push_back(p);
    return p;
  }

  // A component whose pins "1", "2", ... lie at the offsets.
  place_typ* chip(const char* name, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& offsets,
                  logical_part_typ* p = nullptr) {
    image_typ* image = b.image((std::string("IMG_") + name).c_str());
    for (size_t i = 0; i < offsets.size(); ++i)
      b.image_pin(image, std::to_string(i + 1).c_str(), offsets[i].first, offsets[i].second, pad);
    place_typ* c = b.component(name, image, x, y);
    if (p) link_at_end(&p->components, c, false);
    return c;
  }

  // A one-pin component on the net at the point.
  term_typ* load(net_typ* n, int32_t x, int32_t y) {
    if (!one_pin) {
      one_pin = b.image("ONE");
      b.image_pin(one_pin, "1", 0, 0, pad);
    }
    const std::string name = "L" + std::to_string(++components);
    return b.connect(n, b.component(name.c_str(), one_pin, x, y), "1");
  }

  static std::string ref(const term_typ* t) {
    return std::string(t->component()->name()) + "-" + (t->name() ? t->name() : "");
  }
  static std::vector<std::string> members(const net_typ* n) {
    std::vector<std::string> out;
    for (const term_typ* t = n->first_term; t; t = t->pterm) out.push_back(ref(t));
    return out;
  }
  // The net's open connections as unordered pairs of pin names.
  static std::set<std::pair<std::string, std::string>> connections(const net_typ* n) {
    std::set<std::pair<std::string, std::string>> out;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->isUnrouted() && w->from && w->to)
        out.insert(std::minmax(ref(w->from), ref(w->to)));
    return out;
  }
  static void break_up(std::initializer_list<net_typ*> nets) {
    for (net_typ* n : nets) plc_swap_rebreak_net(n);
  }
};

// -- the exchange of two pins' nets ---------------------------------------------------------

TEST_F(Swap, ExchangedPinsTakeEachOthersPlaceInTheirNets) {
  place_typ* u = chip("U", 0, 0, {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}});
  term_typ* p1 = b.pin(u, "1");
  term_typ* p2 = b.pin(u, "2");
  term_typ* p3 = b.pin(u, "3");
  term_typ* p4 = b.pin(u, "4");
  net_typ* a = b.net("A");
  net_typ* q = b.net("Q");
  b.connect(a, u, "1");
  load(a, 0, 5000);
  b.connect(a, u, "2");
  b.connect(q, u, "3");
  load(q, 3000, 5000);
  break_up({a, q});
  const std::vector<std::string> a_before = members(a), q_before = members(q);
  const auto a_links = connections(a), q_links = connections(q);

  // Two pins of one net with a third member: their places are traded.
  plc_exchange_pin_nets(p1, p2, false);
  std::vector<std::string> expected = a_before;
  std::iter_swap(std::find(expected.begin(), expected.end(), "U-1"), std::find(expected.begin(), expected.end(), "U-2"));
  EXPECT_EQ(members(a), expected);
  plc_exchange_pin_nets(p1, p2, false);
  EXPECT_EQ(members(a), a_before);

  // Pins of two nets: each takes the other's place, and the connections
  // that ended on one end on the other.
  plc_exchange_pin_nets(p2, p3, false);
  EXPECT_EQ(p2->pnet, q);
  EXPECT_EQ(p3->pnet, a);
  std::vector<std::string> a_swapped = a_before, q_swapped = q_before;
  std::replace(a_swapped.begin(), a_swapped.end(), std::string("U-2"), std::string("U-3"));
  std::replace(q_swapped.begin(), q_swapped.end(), std::string("U-3"), std::string("U-2"));
  EXPECT_EQ(members(a), a_swapped);
  EXPECT_EQ(members(q), q_swapped);
  for (const auto& [from, to] : connections(q)) EXPECT_TRUE(from != "U-3" && to != "U-3") << from << " " << to;
  plc_exchange_pin_nets(p2, p3, false);
  EXPECT_EQ(members(a), a_before);
  EXPECT_EQ(members(q), q_before);
  EXPECT_EQ(connections(a), a_links);
  EXPECT_EQ(connections(q), q_links);

  // A pin without a net takes the place of the one it is exchanged with.
  EXPECT_EQ(plc_exchange_pin_nets(p4, p3, false), 0);
  EXPECT_EQ(p3->pnet, nullptr);
  EXPECT_EQ(p4->pnet, q);
  std::vector<std::string> moved = q_before;
  std::replace(moved.begin(), moved.end(), std::string("U-3"), std::string("U-4"));
  EXPECT_EQ(members(q), moved);

  // Neither has a net: nothing to do.
  place_typ* v = chip("V", 0, -5000, {{0, 0}, {1000, 0}});
  EXPECT_EQ(plc_exchange_pin_nets(b.pin(v, "1"), b.pin(v, "2"), false), 1);
}

TEST_F(Swap, TwoPinNetKeepsItsOrderAndPowerStaysApartFromSignals) {
  place_typ* u = chip("U", 0, 0, {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}});
  net_typ* pair = b.net("PAIR");
  b.connect(pair, u, "1");
  b.connect(pair, u, "2");
  net_typ* vcc = b.net("VCC");
  vcc->flags |= net_flags::kPowerNet;
  b.connect(vcc, u, "3");
  load(vcc, 2000, 5000);
  net_typ* sig = b.net("SIG");
  b.connect(sig, u, "4");
  load(sig, 3000, 5000);
  break_up({pair, vcc, sig});
  const auto order = members(pair);
  plc_exchange_pin_nets(b.pin(u, "1"), b.pin(u, "2"), false);
  EXPECT_EQ(members(pair), order);

  EXPECT_FALSE(plc_swap_power_compatible(b.pin(u, "3"), b.pin(u, "4")));
  plc_exchange_pin_nets(b.pin(u, "3"), b.pin(u, "4"), false);
  EXPECT_EQ(b.pin(u, "3")->pnet, vcc);
  EXPECT_EQ(b.pin(u, "4")->pnet, sig);
}

// -- the passes -----------------------------------------------------------------------------

// U has two interchangeable inputs (code 1) in gate G; each input's load
// lies beside the other input, so the connections cross.
TEST_F(Swap, PinPassUncrossesInterchangeableInputsAndNamesTheSwap) {
  logical_part_typ* p = part("SWAP_PIN_PASS", {{"1", "G", 1, "I1", 1}, {"2", "G", 1, "I2", 1}, {"3", "G", 1, "O", 0}});
  place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 1000}, {500, 500}}, p);
  net_typ* a = b.net("A");
  net_typ* q = b.net("B");
  b.connect(a, u, "1");
  load(a, 5000, 1000);
  b.connect(q, u, "2");
  load(q, 5000, 0);
  break_up({a, q});
  plc_init_pin_logical_names();
  const double before = plc_swap_total_manhattan();

  EXPECT_EQ(plc_swap_pins(1), 0);
  EXPECT_EQ(b.pin(u, "1")->pnet, q);
  EXPECT_EQ(b.pin(u, "2")->pnet, a);
  EXPECT_DOUBLE_EQ(plc_swap_total_manhattan(), before - 2000);
  const auto& report = plc_swap_history(0);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].from, "U-1");
  EXPECT_EQ(report[0].to, "U-2");
  EXPECT_EQ(report[0].kind, swap_kind::kPins);
  EXPECT_DOUBLE_EQ(report[0].gain, 2000);
  // The logical pin names follow the nets.
  EXPECT_STREQ(plc_pin_name_before_swap(b.pin(u, "1")), "U-2");
  EXPECT_STREQ(plc_pin_name_before_swap(b.pin(u, "2")), "U-1");

  // Nothing is left to gain: a second pass changes nothing.
  plc_swap_pins(3);
  EXPECT_EQ(b.pin(u, "1")->pnet, q);
  EXPECT_EQ(plc_swap_history(0).size(), 1u);
}

// Two selected pins are exchanged whatever the gain, but only pins of one
// gate with equal codes, the first not of code 0.
TEST_F(Swap, SelectedPinsAreExchangedOnlyWhenInterchangeable) {
  struct row {
    const char* name;
    std::vector<part_row> part;
    bool exchanged;
  };
  const std::vector<row> rows = {
      {"equal codes, one gate", {{"1", "G", 1, "I1", 1}, {"2", "G", 1, "I2", 1}}, true},
      {"different gates", {{"1", "G", 1, "I1", 1}, {"2", "H", 1, "I1", 1}}, false},
      {"different codes", {{"1", "G", 1, "I1", 1}, {"2", "G", 1, "I2", 2}}, false},
      {"first of code 0", {{"1", "G", 1, "I1", 0}, {"2", "G", 1, "I2", 0}}, false},
      {"different subgates", {{"1", "G", 1, "I1", 1, "S1", 1, "I"}, {"2", "G", 1, "I2", 1, "S2", 1, "I"}}, false},
  };
  int n = 0;
  for (const row& r : rows) {
    b.clear();
    pad = b.smd_pad("pad", 10);
    one_pin = nullptr;
    plc_swap_reset_model();
    plc_clear_lists();
    logical_part_typ* p = part("SWAP_SELECTED_" + std::to_string(++n), r.part);
    place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 1000}}, p);
    net_typ* a = b.net("A");
    net_typ* q = b.net("B");
    b.connect(a, u, "1");
    load(a, 5000, 0);
    b.connect(q, u, "2");
    load(q, 5000, 1000);
    break_up({a, q});
    b.pin(u, "1")->setSelectedFlag(true);
    b.pin(u, "2")->setSelectedFlag(true);
    EXPECT_EQ(plc_swap_pins(1), 0) << r.name;
    EXPECT_EQ(b.pin(u, "1")->pnet == q, r.exchanged) << r.name;
    EXPECT_EQ(plc_swap_history(0).size(), r.exchanged ? 1u : 0u) << r.name;
    if (r.exchanged) EXPECT_DOUBLE_EQ(plc_swap_history(0).front().gain, -2000) << r.name;
    free_links(p->components);
    p->components = nullptr;
  }
}

// Gates A and B of U each drive a load placed beside the other gate.
TEST_F(Swap, GatePassExchangesWholeGatesWhenItShortensTheConnections) {
  logical_part_typ* p = part("SWAP_GATE_PASS", {{"1", "A", 1, "I", 1},
                                                {"2", "A", 1, "O", 2},
                                                {"3", "B", 1, "I", 1},
                                                {"4", "B", 1, "O", 2}});
  place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 500}, {0, 5000}, {0, 5500}}, p);
  net_typ* in_a = b.net("INA");
  net_typ* out_a = b.net("OUTA");
  net_typ* in_b = b.net("INB");
  net_typ* out_b = b.net("OUTB");
  b.connect(in_a, u, "1");
  load(in_a, 3000, 5000);
  b.connect(out_a, u, "2");
  load(out_a, 3000, 5500);
  b.connect(in_b, u, "3");
  load(in_b, 3000, 0);
  b.connect(out_b, u, "4");
  load(out_b, 3000, 500);
  break_up({in_a, out_a, in_b, out_b});
  plc_init_pin_logical_names();
  const double before = plc_swap_total_manhattan();

  EXPECT_EQ(plc_swap_gates(2), 0);
  EXPECT_EQ(b.pin(u, "1")->pnet, in_b);
  EXPECT_EQ(b.pin(u, "2")->pnet, out_b);
  EXPECT_EQ(b.pin(u, "3")->pnet, in_a);
  EXPECT_EQ(b.pin(u, "4")->pnet, out_a);
  EXPECT_DOUBLE_EQ(plc_swap_total_manhattan(), before - 4 * 5000);
  ASSERT_EQ(plc_swap_history(0).size(), 1u);
  EXPECT_EQ(plc_swap_history(0)[0].from, "U A");
  EXPECT_EQ(plc_swap_history(0)[0].to, "U B");
  EXPECT_EQ(plc_swap_history(0)[0].kind, swap_kind::kGates);
  EXPECT_STREQ(plc_pin_name_before_swap(b.pin(u, "3")), "U-1");
}

// Subgates S1 and S2 of one gate, each driving a load beside the other.
TEST_F(Swap, SubgatePassExchangesSubgatesOfOneGate) {
  logical_part_typ* p = part("SWAP_SUBGATE_PASS", {{"1", "G", 1, "A1", 0, "S1", 1, "A"},
                                                   {"2", "G", 1, "Y1", 0, "S1", 1, "Y"},
                                                   {"3", "G", 1, "A2", 0, "S2", 1, "A"},
                                                   {"4", "G", 1, "Y2", 0, "S2", 1, "Y"}});
  place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 500}, {0, 5000}, {0, 5500}}, p);
  std::vector<net_typ*> nets;
  const std::vector<std::pair<int32_t, int32_t>> loads = {{3000, 5000}, {3000, 5500}, {3000, 0}, {3000, 500}};
  for (int i = 0; i < 4; ++i) {
    nets.push_back(b.net(("N" + std::to_string(i + 1)).c_str()));
    b.connect(nets.back(), u, std::to_string(i + 1).c_str());
    load(nets.back(), loads[i].first, loads[i].second);
    break_up({nets.back()});
  }
  EXPECT_EQ(plc_swap_subgates(1), 0);
  EXPECT_EQ(b.pin(u, "1")->pnet, nets[2]);
  EXPECT_EQ(b.pin(u, "2")->pnet, nets[3]);
  EXPECT_EQ(b.pin(u, "3")->pnet, nets[0]);
  EXPECT_EQ(b.pin(u, "4")->pnet, nets[1]);
  ASSERT_EQ(plc_swap_history(0).size(), 1u);
  EXPECT_EQ(plc_swap_history(0)[0].from, "U G S1");
  EXPECT_EQ(plc_swap_history(0)[0].to, "U G S2");
  EXPECT_EQ(plc_swap_history(0)[0].kind, swap_kind::kSubgates);
}

TEST_F(Swap, GateWithoutAPartnerIsReportedAndLeftAlone) {
  logical_part_typ* p = part("SWAP_SINGLE_GATE", {{"1", "A", 7, "I", 1}, {"2", "B", 0, "I", 1}});
  place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 1000}}, p);
  net_typ* a = b.net("A");
  b.connect(a, u, "1");
  load(a, 5000, 0);
  break_up({a});
  output_capture cap;
  plc_swap_gates(1);
  EXPECT_EQ(cap.out(), "## No swapping for the single gate, gate A of comp. U\n");
  EXPECT_TRUE(plc_swap_history(0).empty());
}

// A pack of two terminators, RN-1 ending net A and RN-2 ending net B: each
// driver sits beside the other net's terminator when the pack is crossed.
// The terminator pass trades the pack's gates so that each terminator
// moves to the driver nearer to it; a terminator the user selected alone
// is traded with its nearest partner whatever the gain.  A box of the
// terminator swap mode that holds none of them trades nothing.
TEST_F(Swap, TerminatorPassMovesTerminatorsNearerTheirDrivers) {
  struct row {
    const char* name;
    bool crossed;      // each driver beside the other net's terminator
    int second_code;   // gate swap code of RN-2's gate
    bool locked;       // RN's gates locked
    bool select_one;   // RN-1 alone selected
    bool empty_box;    // the pass runs from a swap box away from the pack
    bool traded;
  };
  const std::vector<row> rows = {
      {"crossed pack", true, 3, false, false, false, true},
      {"pack in place", false, 3, false, false, false, false},
      {"gates of other codes", true, 4, false, false, false, false},
      {"locked gates", true, 3, true, false, false, false},
      {"one selected, in place", false, 3, false, true, false, true},
      {"crossed pack, an empty box", true, 3, false, false, true, false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    b.clear();
    pad = b.smd_pad("pad", 10);
    one_pin = nullptr;
    plc_swap_reset_model();
    plc_clear_lists();
    logical_part_typ* p =
        part("SWAP_TERMINATORS_" + std::to_string(++n), {{"1", "A", 3, "T", 1}, {"2", "B", r.second_code, "T", 1}});
    place_typ* rn = chip("RN", 0, 0, {{0, 9000}, {0, 1000}}, p);
    if (r.locked) rn->lock |= place_lock::kGate;
    net_typ* a = b.net("A");
    net_typ* q = b.net("B");
    term_typ* t1 = b.connect(a, rn, "1");
    term_typ* t2 = b.connect(q, rn, "2");
    t1->pin_type |= term_pin_type::kTerminator;
    t2->pin_type |= term_pin_type::kTerminator;
    load(a, 3000, r.crossed ? 0 : 9000);
    load(q, 3000, r.crossed ? 9000 : 0);
    break_up({a, q});
    if (r.select_one) t1->setSelectedFlag(true);
    if (r.empty_box) {
      register_all_commands();
      output_capture quiet;
      set_command_executor(execute_command_string);
      const int mode = user_mode();
      plc_journal_area_swap(4, 20000, 20000, 21000, 21000);
      set_command_executor(nullptr);
      set_user_mode_directly(mode);
    } else {
      EXPECT_EQ(plc_swap_terminators(2), 0);
    }
    EXPECT_EQ(t1->pnet == q && t2->pnet == a, r.traded);
    // The swap command's own summary is no trade.
    const std::vector<plc_swap_record>& history = plc_swap_history(0);
    EXPECT_EQ(std::count_if(history.begin(), history.end(), [](const plc_swap_record& h) { return h.kind != kSwapSummary; }),
              r.traded ? 1 : 0);
    if (r.traded && r.crossed) EXPECT_DOUBLE_EQ(plc_swap_history(0).front().gain, 2 * 8000);
    free_links(p->components);
    p->components = nullptr;
  }
}

// A stop asked before the passes reach a group leaves the group as it was,
// for every kind of pass that a crossed pair would otherwise trade.
TEST_F(Swap, AStopOfThePassTradesNothingMore) {
  const event_hook_table saved = event_hooks;
  event_hooks.stop_requested = [] { return true; };
  logical_part_typ* p = part("SWAP_STOPPED", {{"1", "A", 3, "T", 1}, {"2", "B", 3, "T", 1}});
  place_typ* u = chip("U", 0, 0, {{0, 9000}, {0, 1000}}, p);
  net_typ* a = b.net("A");
  net_typ* q = b.net("B");
  term_typ* t1 = b.connect(a, u, "1");
  term_typ* t2 = b.connect(q, u, "2");
  t1->pin_type |= term_pin_type::kTerminator;
  t2->pin_type |= term_pin_type::kTerminator;
  load(a, 3000, 0);
  load(q, 3000, 9000);
  break_up({a, q});
  for (int (*passes)(int) : {plc_swap_gates, plc_swap_terminators}) {
    EXPECT_EQ(passes(2), 0);
    EXPECT_EQ(t1->pnet, a);
    EXPECT_EQ(t2->pnet, q);
  }
  EXPECT_TRUE(plc_swap_history(0).empty());
  event_hooks = saved;
  // Without the stop the same board is traded: the stop alone held it.
  EXPECT_EQ(plc_swap_gates(1), 0);
  EXPECT_EQ(t1->pnet, q);
}

TEST_F(Swap, NoPassesWithoutAPositiveCount) {
  const std::vector<std::pair<int (*)(int), const char*>> rows = {
      {plc_swap_gates, "gate"}, {plc_swap_subgates, "subgate"}, {plc_swap_pins, "pin"}, {plc_swap_terminators, "terminator"}};
  for (const auto& [passes, word] : rows) {
    output_capture cap;
    EXPECT_EQ(passes(0), 0);
    EXPECT_EQ(cap.out(), std::string("#\n## No ") + word + " swapping\n#\n");
  }
}

// -- the total the passes are judged by ----------------------------------------------------

TEST_F(Swap, TotalCountsOrthogonalWiringInsideTheBoundary) {
  design_bounds = design_box{-10000, -10000, 10000, 10000};
  net_typ* n = b.net("N");
  term_typ* a = load(n, 0, 0);
  term_typ* c = load(n, 3000, 4000);
  term_typ* far = load(n, 20000, 0);
  b.connection(n, a, c);    // 3000 + 4000
  b.connection(n, a, far);  // ends outside the board: not counted
  EXPECT_DOUBLE_EQ(plc_swap_total_manhattan(), 7000);
  term_typ* d = load(n, -2000, 0);
  term_typ* e = load(n, -2000, -2000);
  b.wire(n, a, d, 1, 10, {{0, 0}, {-1000, -1000}, {-2000, -1000}, {-2000, 0}});  // diagonal 1000x1000 left out
  b.wire(n, d, e, 1, 10, {{-2000, 0}, {-2000, -2000}});
  EXPECT_DOUBLE_EQ(plc_swap_total_manhattan(), 7000 + 1000 + 1000 + 2000);
}

TEST_F(Swap, PassesGoOnOnlyWhileTheTotalFalls) {
  double holder = 0.0;
  net_typ* n = b.net("N");
  term_typ* a = load(n, 0, 0);
  term_typ* c = load(n, 5000, 0);
  wire_typ* w = b.connection(n, a, c);
  EXPECT_TRUE(plc_swap_improved(&holder));  // the first call stores the total
  EXPECT_DOUBLE_EQ(holder, 5000);
  EXPECT_FALSE(plc_swap_improved(&holder));  // unchanged
  c->x = 2000;
  EXPECT_TRUE(plc_swap_improved(&holder));
  EXPECT_DOUBLE_EQ(holder, 2000);
  (void)w;
}

// -- selection -----------------------------------------------------------------------------

int select_equivalent() { return plc_select_equivalent(false); }
int unselect_equivalent() { return plc_select_equivalent(true); }

TEST_F(Swap, SelectingEquivalentElementsTakesTheirPartners) {
  logical_part_typ* p = part("SWAP_SELECT", {{"1", "A", 1, "I1", 1},
                                             {"2", "A", 1, "I2", 1},
                                             {"3", "A", 1, "O", 2},
                                             {"4", "B", 1, "I1", 1},
                                             {"5", "B", 1, "I2", 1},
                                             {"6", "B", 1, "O", 2},
                                             {"7", "C", 2, "I", 1}});
  place_typ* u = chip("U", 0, 0, {{0, 0}, {0, 1000}, {0, 2000}, {0, 3000}, {0, 4000}, {0, 5000}, {0, 6000}}, p);
  auto selected = [&] {
    std::string out;
    for (term_typ* t = u->pins; t; t = t->next_in_list)
      if (t->isSelected()) out += t->name();
    return out;
  };
  run_after_command_word("equivalent pins U-1", select_equivalent);
  EXPECT_EQ(selected(), "12");
  EXPECT_TRUE(plc_swap_marks(u).pins_selected);
  run_after_command_word("equivalent pins U-2", unselect_equivalent);
  EXPECT_EQ(selected(), "");
  EXPECT_FALSE(plc_swap_marks(u).pins_selected);

  run_after_command_word("equivalent gates U-4", select_equivalent);
  EXPECT_EQ(selected(), "123456");
  std::string gates;
  for (place_gate* g : plc_component_gates(u))
    if (g->selected) gates += g->name;
  EXPECT_EQ(gates, "AB");
  EXPECT_TRUE(plc_swap_marks(u).gates_selected);
  run_after_command_word("equivalent gates U-1", unselect_equivalent);
  EXPECT_EQ(selected(), "");
  EXPECT_FALSE(plc_swap_marks(u).gates_selected);

  output_capture cap;
  run_after_command_word("equivalent pins nodash U-9 U-7", select_equivalent);
  EXPECT_NE(cap.out().find("## Component U does not have pin 9."), std::string::npos);
  EXPECT_NE(cap.out() + cap.err(), "");
  EXPECT_EQ(selected(), "7");
}

}  // namespace
