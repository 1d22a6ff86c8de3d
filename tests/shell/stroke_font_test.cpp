// The stroke font: which built-in names load, the strokes of a glyph and
// where the pen ends after it (with a direction and a justification), the
// widths of strings, and font files, whole and cut short.
#include "gui/draw/stroke_font.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct recording_pen : stroke_pen {
  struct op {
    char kind;  // 't' to, 'm' move by, 'd' draw by
    double x, y;
  };
  std::vector<op> ops;
  double x = 0, y = 0;
  void move_to(double px, double py) override { ops.push_back({'t', px, py}), x = px, y = py; }
  void move_by(double dx, double dy) override { ops.push_back({'m', dx, dy}), x += dx, y += dy; }
  void draw_by(double dx, double dy) override { ops.push_back({'d', dx, dy}), x += dx, y += dy; }
  int count(char kind) const {
    int n = 0;
    for (const op& o : ops) n += o.kind == kind;
    return n;
  }
};

class StrokeFont : public ::testing::Test {
 protected:
  void SetUp() override {
    hreset_layout();
    set_stroke_pen(&pen_);
  }
  void TearDown() override {
    set_stroke_pen(nullptr);
    hreset_layout();
  }
  recording_pen pen_;
};

TEST_F(StrokeFont, BuiltInFontsAreFoundByTheirExactName) {
  struct name_case {
    const char* name;
    int loaded;
  } const cases[] = {{"futural", 1}, {"Futural", 0}, {"futura", 0}, {nullptr, 0}, {"", 0}};
  for (const name_case& c : cases) EXPECT_EQ(hloadbuiltin(c.name), c.loaded) << (c.name ? c.name : "(null)");
  ASSERT_EQ(hloadbuiltin("futural"), 1);
  EXPECT_EQ(hnumchars(), 96);
}

TEST_F(StrokeFont, AGlyphIsDrawnFromThePenAndThePenEndsOneAdvanceOn) {
  ASSERT_EQ(hloadbuiltin("futural"), 1);
  // "A": two legs and the bar, each a move and one draw; 18 units wide.
  struct direction_case {
    double degrees;
    double end_x, end_y;
  } const cases[] = {{0, 18, 0}, {90, 0, 18}, {180, -18, 0}};
  for (const direction_case& c : cases) {
    pen_ = recording_pen{};
    hsetangle(c.degrees);
    hdrawchar('A');
    EXPECT_EQ(pen_.count('d'), 3) << c.degrees;
    EXPECT_EQ(pen_.count('m'), 4) << c.degrees;
    EXPECT_NEAR(pen_.x, c.end_x, 1e-4) << c.degrees;
    EXPECT_NEAR(pen_.y, c.end_y, 1e-4) << c.degrees;
  }
  // The first stroke starts at the apex: 9 right of the glyph's left bound.
  hsetangle(0);
  pen_ = recording_pen{};
  hdrawchar('A');
  EXPECT_NEAR(pen_.ops[0].x, 9, 1e-6);
}

TEST_F(StrokeFont, StringWidthsAndJustification) {
  ASSERT_EQ(hloadbuiltin("futural"), 1);
  htextsize(2, 2);
  EXPECT_NEAR(hgetfontwidth(), 2, 1e-6);
  const double a = hstrlength("A");
  EXPECT_NEAR(hstrlength("AA"), 2 * a, 1e-9);
  // A byte outside the font counts as the last character.
  EXPECT_NEAR(hstrlength("\x01"), hstrlength("\x7f"), 1e-9);
  hsetfixed(1);
  double w = 0, h = 0;
  hgetcharsize('i', &w, nullptr);
  hgetcharsize('W', &h, nullptr);
  EXPECT_NEAR(w, h, 1e-9);
  EXPECT_NEAR(hstrlength("iW"), 2 * w, 1e-9);
  hsetfixed(0);
  // Centred text moves the pen back by half the string and half the height
  // before the first stroke; the pen then ends half the string right.
  hsetcentred(1);
  pen_ = recording_pen{};
  hcharstr("AA");
  ASSERT_FALSE(pen_.ops.empty());
  EXPECT_NEAR(pen_.ops[0].x, -hstrlength("AA") / 2, 1e-4);
  EXPECT_NEAR(pen_.ops[0].y, -hgetfontheight() / 2, 1e-4);
  EXPECT_NEAR(pen_.x, hstrlength("AA") / 2, 1e-4);
  // Right-justified: the pen names the end of the baseline.
  hsetrightjust(1);
  pen_ = recording_pen{};
  hcharstr("AA");
  EXPECT_NEAR(pen_.x, 0, 1e-4);
}

void put16(std::FILE* f, int v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>((v >> 8) & 0xff)};
  std::fwrite(b, 1, 2, f);
}

TEST_F(StrokeFont, FontFilesLoadWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  const temp_folder scratch("kv_hft_");
  const fs::path& dir = scratch.path();
  // Two characters: a space and a vertical bar 4 wide.
  const std::string glyphs[] = {"PT", "PTRKRY"};
  const auto write = [&](const char* name, size_t cut) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    put16(f, 2), put16(f, 4), put16(f, 7), put16(f, -9), put16(f, 4);
    std::string body;
    for (const std::string& g : glyphs) body += std::string(1, static_cast<char>(g.size())) + '\0' + g;
    std::fwrite(body.data(), 1, body.size() - cut, f);
    std::fclose(f);
  };
  write("whole.hft", 0);
  write("short.hft", 3);
  ::setenv("HFONTLIB", dir.c_str(), 1);
  struct file_case {
    const char* name;
    int loaded;
    int count;
  } const cases[] = {{"whole.hft", 1, 2}, {"short.hft", 0, 0}, {"none.hft", 0, 0}};
  for (const file_case& c : cases) {
    ASSERT_EQ(hloadbuiltin("futural"), 1);
    EXPECT_EQ(hloadfile(c.name), c.loaded) << c.name;
    if (c.loaded) {
      EXPECT_EQ(hnumchars(), c.count);
      EXPECT_NEAR(hgetascender(), 7, 1e-9);
      EXPECT_NEAR(hgetdecender(), -9, 1e-9);
      pen_ = recording_pen{};
      hdrawchar('!');
      EXPECT_EQ(pen_.count('d'), 1);
      EXPECT_NEAR(pen_.x, 4, 1e-6);
    }
  }
  // A short file leaves no font; a missing one leaves the font there was.
  EXPECT_TRUE(hfont_loaded());
  EXPECT_EQ(hloadfile("short.hft"), 0);
  EXPECT_FALSE(hfont_loaded());
  ::unsetenv("HFONTLIB");
}

}  // namespace
