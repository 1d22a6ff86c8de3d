// The component rotation pass: which components it reports (more than eight
// pins, a better rotation than the present one), which rotations it tries
// (a half turn only for fewer than 32 pins) and the length it says is saved.
#include "checks/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/net.h"
#include "runtime/work_files.h"
#include "support/capture.h"
#include "support/terminal_input.h"
#include "support/design_builder.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A row of pins at y = 0, 100 apart and centred on the component, each
// joined to a target pin 10000 to the left or the right: crossed when a pin
// left of the centre is joined to the right.
class RotationPass : public ::testing::Test {
 protected:
  void TearDown() override { pause_mode = false; }

  place_typ* row(const char* name, int pins, bool crossed, int32_t y) {
    padstack_typ* pad = board_.through_pad((std::string("P") + name).c_str(), 10);
    image_typ* image = board_.image((std::string("I") + name).c_str());
    image_typ* target_image = board_.image((std::string("T") + name).c_str());
    board_.image_pin(target_image, "1", 0, 0, pad);
    const int32_t first = -(pins - 1) * 50;
    for (int i = 0; i < pins; ++i) board_.image_pin(image, std::to_string(i).c_str(), first + i * 100, 0, pad);
    place_typ* c = board_.component(name, image, 0, y);
    for (int i = 0; i < pins; ++i) {
      const std::string tname = std::string(name) + "T" + std::to_string(i);
      const bool left = first + i * 100 < 0;
      const int32_t side = (left == crossed) ? 10000 : -10000;
      place_typ* target = board_.component(tname.c_str(), target_image, side, y);
      net_typ* n = board_.net(tname.c_str());
      term_typ* a = board_.connect(n, c, std::to_string(i).c_str());
      term_typ* b = board_.connect(n, target, "1");
      board_.connection(n, a, b);
    }
    return c;
  }

  design_builder board_{2};
};

TEST_F(RotationPass, ReportsOnlyComponentsOfMoreThanEightPinsThatATurnImproves) {
  struct pass_case {
    const char* name;
    int pins;
    bool crossed;
    bool reported;
  } const cases[] = {
      {"U9", 9, true, true},     // a half turn uncrosses every connection
      {"U8", 8, true, false},    // as much to gain, but too few pins
      {"U10", 10, false, false}, // already at its best
  };
  int32_t y = 0;
  for (const pass_case& c : cases) {
    row(c.name, c.pins, c.crossed, y);
    y += 100000;
  }
  output_capture capture;
  double saved = 0;
  {
    // At a terminal the user looks at each component and continues.
    terminal_input typed("");
    saved = best_rotation_pass();
  }
  const std::string out = capture.out();
  for (const pass_case& c : cases)
    EXPECT_EQ(has(out, std::string("# Best Component ") + c.name + " rotation: 180 (add 180) ratio"), c.reported)
        << c.name << "\n" << out;
  // Each of U9's nine pins moves its own offset twice nearer (the centre
  // pin does not move); the saving counts only reported components.
  EXPECT_DOUBLE_EQ(saved, 2.0 * (400 + 300 + 200 + 100) * 2);
  EXPECT_TRUE(has(out, "# Total length saved 4000.00\n")) << out;
  EXPECT_TRUE(pause_mode);
  // In a batch run no one can continue: the pause is passed over, said so.
  pause_mode = false;
  output_capture batch;
  best_rotation_pass();
  EXPECT_FALSE(pause_mode) << "the next command is not refused for a pause";
  const std::string err = batch.err();
  EXPECT_TRUE(has(err, "\"Now hit continue!!!\" takes the default answer continue.")) << err;
}

// Pins of one component joined to each other turn together: a half turn
// that would bring each pin onto its partner's old place saves nothing.
TEST_F(RotationPass, AConnectionBetweenTheComponentsOwnPinsIsNeverShortened) {
  padstack_typ* pad = board_.through_pad("PS", 10);
  image_typ* image = board_.image("IS");
  const int pins = 10;
  for (int i = 0; i < pins; ++i) board_.image_pin(image, std::to_string(i).c_str(), -450 + i * 100, 0, pad);
  place_typ* c = board_.component("U1", image, 0, 0);
  for (int i = 0; i < pins / 2; ++i) {
    net_typ* n = board_.net((std::string("S") + std::to_string(i)).c_str());
    term_typ* a = board_.connect(n, c, std::to_string(i).c_str());
    term_typ* b = board_.connect(n, c, std::to_string(pins - 1 - i).c_str());
    board_.connection(n, a, b);
  }
  output_capture capture;
  double saved = -1;
  {
    terminal_input typed("");
    saved = best_rotation_pass();
  }
  const std::string out = capture.out();
  EXPECT_FALSE(has(out, "# Best Component U1")) << out;
  EXPECT_DOUBLE_EQ(saved, 0.0);
  EXPECT_TRUE(has(out, "# Total length saved    0.00\n")) << out;
}

}  // namespace
