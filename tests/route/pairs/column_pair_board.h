// The board of the pair tests: a column of two pads of a pair at J1 and
// the pair's other pins at U2, with a fixture that loads it, stands in for
// an attempt's placeholder net and takes back the fat terminals it made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "checks/pair_polarity.h"
#include "route/pairs/fat_escapes.h"
#include "support/design_builder.h"
#include "support/design_text.h"

// J1: a column of two 40 by 12 mil SMD pads 48 mil apart on TOP, P1 at y
// 1024 and N1 at y 976 mil (database units are tenths of a mil: the fat
// pin over both pads spans x 2800 to 3200, y 9700 to 10300).
inline constexpr const char* kColumnPairBoard = R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component CONN (place J1 300 1000 front 0))
    (component CHIP (place U2 2700 1000 front 0))
  )
  (library
    (image CONN (pin top_pad 1 0 24) (pin top_pad 2 0 -24))
    (image CHIP (pin bottom_pad 1 0 24) (pin bottom_pad 2 0 -24))
    (padstack top_pad (shape (rect TOP -20 -6 20 6)) (attach off))
    (padstack bottom_pad (shape (rect BOTTOM -20 -6 20 6)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P1 (pins J1-1 U2-1)) (net N1 (pins J1-2 U2-2))
    (pair (nets P1 N1))
    (class PAIRS P1 N1 (rule (edge_primary_gap 24)))
  )
  (wiring)
))";

inline term_typ* column_pair_pin(const char* net_name, int layer) {
  net_typ* n = find_net(net_name);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->isPinOrSmd() && t->zlo <= layer && layer <= t->zhi) return t;
  return nullptr;
}

class column_pair_fixture : public testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(kColumnPairBoard, "kv_pairs_");
    placeholder = net_typ{};
    placeholder.name = placeholder_name;
    // The attempt's placeholder: the members' stubs may run over its fat
    // terminals.
    dp_placeholder_net = &placeholder;
    p1 = column_pair_pin("P1", 1);
    n1 = column_pair_pin("N1", 1);
    ASSERT_TRUE(p1 && n1);
    group = dp_net_group(p1->net());
    ASSERT_TRUE(group);
    if (!group->polarity) dp_reset_polarity_array(group, 1);
    for (net_typ* n : {p1->net(), n1->net()}) {
      wire_typ* w = n->first_wire;
      ASSERT_TRUE(w);
      wires.push_back(w);
    }
  }
  void TearDown() override {
    for (term_typ* t : made) {
      for (shape_typ* s = t->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s);
      del_term(t, false, true);
    }
    made.clear();
    forget_pair_bytes();
    dp_placeholder_net = nullptr;
    fresh.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  term_typ* fat_pin() {
    term_typ* t = make_pair_fat_pin(&placeholder, p1, n1);
    if (t) made.push_back(t);
    return t;
  }

  std::unique_ptr<design_builder> fresh;
  std::filesystem::path dir;
  char placeholder_name[24] = "dummy_diffpair_net";
  net_typ placeholder;
  term_typ* p1 = nullptr;
  term_typ* n1 = nullptr;
  dp_group_typ* group = nullptr;
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> made;
};
