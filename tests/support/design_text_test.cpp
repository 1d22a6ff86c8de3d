#include "support/design_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "runtime/termination.h"
#include "support/design_builder.h"

namespace {

// Two boards that share an image name with different pins and differ in
// their layers, components and nets: a second load that kept the first's
// library or layers shows here.
std::string first_board() {
  return two_layer_board_head({}) + R"(  )
  (placement
    (component PAD (place A 100 100 front 0) (place B 900 900 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net N1 (pins A-1 B-1)))
)
)";
}

std::string second_board() {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer L1 (type signal))
    (layer L2 (type signal))
    (layer L3 (type signal))
    (boundary (rect pcb 0 0 3000 3000))
    (via v20)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component PAD (place C 500 500 front 0))
  )
  (library
    (image PAD (pin p 1 -40 0) (pin p 2 40 0))
    (padstack p (shape (rect L1 -10 -10 10 10)) (attach off))
    (padstack v20 (shape (circle L1 20)) (shape (circle L2 20)) (shape (circle L3 20)) (attach off))
  )
  (network (net N2 (pins C-1 C-2)))
)
)";
}

int pin_count(const image_typ* image) {
  int n = 0;
  for (const term_typ* t = image ? image->pins : nullptr; t; t = t->next_in_list) ++n;
  return n;
}

}  // namespace

TEST(DesignText, ASecondDesignStartsFromAnEmptyDatabase) {
  namespace fs = std::filesystem;
  const fs::path first = load_design_text(first_board(), "kv_design_text_");
  ASSERT_EQ(design_layer_count, 2);
  ASSERT_EQ(pin_count(find_image("PAD")), 1);
  // No reset between the two, as a fixture that forgot one would do: the
  // helper's own start from an empty database is what is tested.
  fs::path second;
  try {
    second = load_design_text(second_board(), "kv_design_text_");
  } catch (const ZORTerminationReason& end) {
    design_builder::empty_database();
    fs::remove_all(first);
    FAIL() << "the second design was refused (code " << end.code << ")";
  }
  EXPECT_EQ(design_layer_count, 3);
  EXPECT_EQ(pin_count(find_image("PAD")), 2);
  EXPECT_EQ(find_padstack("sq"), nullptr);
  std::set<std::string> components, nets;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) components.insert(c->pname);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) nets.insert(n->name);
  EXPECT_EQ(components, std::set<std::string>{"C"});
  EXPECT_TRUE(nets.count("N2"));
  EXPECT_FALSE(nets.count("N1"));
  design_builder::empty_database();
  fs::remove_all(first);
  fs::remove_all(second);
}
