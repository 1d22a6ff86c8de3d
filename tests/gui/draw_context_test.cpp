// The drawing context over each canvas back end: exclusive-or feedback that
// undoes itself, the smallest circles, refused text boxes and the point
// sizes text is fitted with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/draw/draw_context.h"
#include "platform/canvas.h"
#include "platform/null_canvas.h"

namespace {

struct backend {
  const char* name;
  std::unique_ptr<platform::canvas> (*make)(int w, int h);
};

std::unique_ptr<platform::canvas> make_null(int w, int h) { return platform::make_null_canvas(w, h); }

const backend kBackends[] = {{"null", make_null}, {"image", platform::make_image_canvas}};

// A picture with something on it, so that exclusive-or meets more than the
// background.
void paint_scene(cgc_dc& dc, platform::canvas& c) {
  c.clear(0x102030);
  dc.updateBackground(0x102030);
  dc.setDrawState(0, 0xE04848, 0, 0);
  dc.fillRect(dc.drawState(0), 5, 5, 30, 20);
  dc.drawLine(0, 39, 59, 0, false);
  dc.fillCircle(dc.drawState(0), 40, 30, 6);
}

TEST(DrawContext, ARubberBandDrawnTwiceInAnExclusiveOrStateLeavesThePictureAsItWas) {
  for (const backend& b : kBackends)
    for (int state = 1; state <= 3; ++state) {
      SCOPED_TRACE(std::string(b.name) + " state " + std::to_string(state));
      auto c = b.make(60, 40);
      cgc_dc dc(c.get());
      paint_scene(dc, *c);
      dc.setDrawState(state, 0x40B840, -1, 3);
      const std::vector<uint32_t> before = c->pixels();
      const cgc& gc = dc.drawState(state);
      auto band = [&] {
        dc.drawRect(gc, 3, 4, 50, 30);
        dc.drawThickLine(gc, 2, 35, 57, 3);
        dc.drawCircle(gc, 30, 20, 9);
        // A closed outline meets each of its corners twice.
        const int xs[] = {8, 52, 30}, ys[] = {30, 30, 6};
        dc.drawPolygon(gc, xs, ys, 3);
      };
      band();
      EXPECT_NE(c->pixels(), before) << "the band must show";
      band();
      EXPECT_EQ(c->pixels(), before);
    }
}

TEST(DrawContext, ACircleOfRadiusZeroOrOnePaintsExactlyOnePixel) {
  for (const backend& b : kBackends)
    for (int r : {0, 1})
      for (bool filled : {false, true}) {
        SCOPED_TRACE(std::string(b.name) + " radius " + std::to_string(r) + (filled ? " filled" : ""));
        auto c = b.make(20, 20);
        cgc_dc dc(c.get());
        c->clear(0);
        dc.setDrawState(0, 0xFFFFFF, 0, 0);
        if (filled)
          dc.fillCircle(dc.drawState(0), 10, 7, r);
        else
          dc.drawCircle(dc.drawState(0), 10, 7, r);
        const std::vector<uint32_t> px = c->pixels();
        int lit = 0;
        for (uint32_t p : px) lit += p != 0;
        EXPECT_EQ(lit, 1);
        EXPECT_EQ(px[7 * 20 + 10], 0xFFFFFFu);
      }
}

TEST(DrawContext, ATextBoxUnderTenPixelsEitherWayDrawsNothing) {
  struct box_case {
    int w, h, result;
  } cases[] = {{80, 9, 1}, {9, 40, 1}, {80, 10, 0}, {10, 10, 0}};
  for (const box_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
    auto c = platform::make_null_canvas(100, 100);
    cgc_dc dc(c.get());
    EXPECT_EQ(dc.drawTextBox("R12", 5, 5, k.w, k.h), k.result);
    EXPECT_EQ(c->count("text"), k.result == 0 ? 1 : 0);
  }
}

// A label stands out against the design's background: its text context
// paints a box of its own behind the text, light on dark over a dark design
// and dark on light over a light one; kind 2 takes the other, and kind 0
// writes in the line colour over what is there.
TEST(DrawContext, TextContextsPaintTheirBackgroundBehindTheText) {
  struct text_case {
    uint32_t background;
    int kind;
    const char* box_pen;  // "" for no box
    const char* text_pen;
  } cases[] = {
      {0x000000, 1, "pen 000000", "pen ffffff"}, {0xf0f0f0, 1, "pen ffffff", "pen 000000"},
      {0x000000, 2, "pen ffffff", "pen 000000"}, {0xf0f0f0, 2, "pen 000000", "pen ffffff"},
      {0x000000, 0, "", "pen 20c040"},
  };
  for (const text_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.background) + " kind " + std::to_string(k.kind));
    auto c = platform::make_null_canvas(100, 100);
    cgc_dc dc(c.get());
    dc.updateBackground(k.background);
    dc.setLineColour(0x20c040);
    c->forget_operations();
    dc.drawText(10, 20, "U7", k.kind, false);
    std::vector<std::string> seen;
    for (const std::string& op : c->operations()) seen.push_back(op.rfind("pen ", 0) == 0 ? op.substr(0, 10) : op);
    const std::string box = "fill_rect 10 20 " + std::to_string(2 * platform::kNullCharWidth) + " " +
                            std::to_string(platform::kNullCharHeight);
    std::vector<std::string> want;
    if (k.box_pen[0]) want = {k.box_pen, box};
    want.push_back(k.text_pen);
    want.push_back("text 10 20 U7");
    EXPECT_EQ(seen, want);
  }
}

// Aligned text stands by its alignment to the point (the recording
// canvas's letters are 7 by 13 pixels, placed by their top left corner) and
// is drawn in its drawing state, which keeps its colour for colour number
// -1: exclusive-or text in state 1, drawn twice, leaves the picture as it
// was on either back end.
TEST(DrawContext, AlignedTextStandsByItsAlignmentInItsStatesColour) {
  struct aligned_case {
    const char* what;
    int h_align, v_align;
    const char* op;
  } cases[] = {
      {"starting at the point, its top there", 0, 2, "text 50 50 Max"},
      {"centred under the point", 1, 2, "text 40 50 Max"},
      {"ending at the point, its foot there", 2, 0, "text 29 37 Max"},
      {"centred on the point both ways", 1, 1, "text 40 44 Max"},
  };
  for (const aligned_case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = platform::make_null_canvas(100, 100);
    cgc_dc dc(c.get());
    dc.setDrawState(1, 0x20c040, 0, 0);
    c->forget_operations();
    dc.drawAlignedText(50, 50, "Max", 1, -1, 0, k.h_align, k.v_align);
    std::vector<std::string> seen;
    for (const std::string& op : c->operations()) seen.push_back(op.rfind("pen ", 0) == 0 ? op.substr(0, 10) : op);
    EXPECT_EQ(seen, (std::vector<std::string>{"pen 20c040", k.op}));
  }
  for (const backend& b : kBackends) {
    SCOPED_TRACE(b.name);
    auto c = b.make(60, 40);
    cgc_dc dc(c.get());
    paint_scene(dc, *c);
    const std::vector<uint32_t> before = c->pixels();
    dc.setDrawState(1, 0xB0B0B0, 0, 0);
    dc.drawAlignedText(30, 20, "Min", 1, -1, 0, 1, 1);
    dc.drawAlignedText(30, 20, "Min", 1, -1, 0, 1, 1);
    EXPECT_EQ(c->pixels(), before);
  }
  // The fonts the image canvas loaded go with it, as at the end of a run.
  platform::release_drawing_caches();
}

TEST(DrawContext, FittedTextTakesTheNearestOfferedPointSize) {
  const std::pair<int, int> cases[] = {{20, 21}, {11, 10}, {13, 12}, {500, 140}, {147, 140}, {1, 8}, {8, 8}};
  for (auto [asked, given] : cases) EXPECT_EQ(snap_point_size(asked), given) << asked;
}

}  // namespace
