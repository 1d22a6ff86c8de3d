// Components and pins named by text: leading zeros, pins on other nets,
// missing pins and components, each counted as an error of the read and
// reported with bounded repetition.
#include <gtest/gtest.h>

#include <string>

#include "checks/component_lookup.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/reader_state.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

int occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) ++n;
  return n;
}

class ComponentLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_reader_state();
    reset_pin_lookup_counts();
    image_typ* image = db.image("DIP");
    padstack_typ* pad = db.through_pad("P", 20);
    db.image_pin(image, "7", 0, 0, pad);
    db.image_pin(image, "8", 100, 0, pad);
    u1 = db.component("U1", image, 1000, 1000);
    a = db.net("A");
    b = db.net("B");
    db.connect(a, u1, "8");
  }
  void TearDown() override { reset_reader_state(); }
  design_builder db{2};
  place_typ* u1 = nullptr;
  net_typ* a = nullptr;
  net_typ* b = nullptr;
};

}  // namespace

TEST_F(ComponentLookup, PinsByNameWithLeadingZerosAndTheirNets) {
  term_typ* found = nullptr;
  net_typ* found_net = nullptr;
  term_typ* seven = resolve_net_pin("007", u1, &found, b, &found_net);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(found, seven);
  EXPECT_EQ(found_net, nullptr);
  EXPECT_TRUE(pin_names_equal("07", "7"));
  EXPECT_FALSE(pin_names_equal("70", "7"));
  EXPECT_EQ(reader_error_count, 0);

  // A pin already on the net being read: nothing to add, no error.
  EXPECT_EQ(resolve_net_pin("8", u1, &found, a, &found_net), nullptr);
  EXPECT_EQ(found_net, a);
  EXPECT_EQ(reader_error_count, 0);
  // On another net: an error each time, reported each time.
  output_capture capture;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(resolve_net_pin("8", u1, &found, b, &found_net), nullptr);
  EXPECT_EQ(reader_error_count, 7);
  EXPECT_EQ(occurrences(capture.err(), "Component U1, Image DIP, Pin 8 belongs to net A."), 7) << capture.err();
}

TEST_F(ComponentLookup, MissingPinsAndComponentsCountEveryTime) {
  output_capture capture;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(resolve_net_pin("99", u1, nullptr, b, nullptr), nullptr);
  EXPECT_EQ(reader_error_count, 100);
  EXPECT_EQ(occurrences(capture.err(), "Net B Component U1 Pin 99 is missing in Image DIP"), 99);
  output_capture second;
  EXPECT_EQ(resolve_net_pin("99", u1, nullptr, nullptr, nullptr), nullptr);

  for (int i = 0; i < 40; ++i) EXPECT_EQ(find_comp_or_warn("U9"), nullptr);
  EXPECT_EQ(reader_error_count, 141);  // 100 pins, one more, 40 components
  const int reported = occurrences(second.err(), "Component U9 not found in component list.");
  EXPECT_GT(reported, 0);
  EXPECT_LT(reported, 40);
  EXPECT_EQ(find_comp_or_warn("U1"), u1);

  reader_quiet = true;
  EXPECT_EQ(find_comp_or_warn("U9"), nullptr);
  EXPECT_EQ(reader_error_count, 141) << "a quiet lookup counts nothing";

  count_net_terminals();
  EXPECT_EQ(reader_term_count, 1);
}
