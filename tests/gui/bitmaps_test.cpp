// Pictures by name: cached once per name, the colour variant preferred,
// "unknown" for a name no picture has, and nothing loaded twice.
#include <gtest/gtest.h>

#include <string>

#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/form.h"
#include "platform/canvas.h"
#include "runtime/config_sources.h"
#include "support/capture.h"

namespace {

struct asked {
  gui_pixmap* record;
  int width, height;
  std::string said;
};

asked ask(const char* name) {
  capture_stdout();
  capture_stderr();
  asked a{};
  a.record = get_named_bitmap(name, &a.width, &a.height);
  a.said = captured_stdout() + captured_stderr();
  return a;
}

TEST(NamedBitmaps, EachNameIsLoadedOnceAndAMissingOneGetsTheUnknownPicture) {
  const asked pencil = ask("pencil");
  ASSERT_NE(pencil.record, nullptr);
  EXPECT_EQ(pencil.width, 16);
  EXPECT_EQ(pencil.height, 16);
  EXPECT_FALSE(pencil.record->colour);
  EXPECT_EQ(ask("pencil").record, pencil.record);
  // Names are compared exactly: a second entry, the same picture.
  const asked capital = ask("Pencil");
  EXPECT_NE(capital.record, pencil.record);
  EXPECT_EQ(capital.record->picture->pixels, pencil.record->picture->pixels);

  const asked missing = ask("bw_no_such_picture");
  EXPECT_NE(missing.said.find("Bitmap bw_no_such_picture does not exist"), std::string::npos) << missing.said;
  const asked unknown = ask("unknown");
  ASSERT_TRUE(missing.record->picture && unknown.record->picture);
  EXPECT_EQ(missing.record->picture->pixels, unknown.record->picture->pixels);
  EXPECT_EQ(ask("bw_no_such_picture").said, "");  // cached, said once

  // Known names without a picture of their own: a colour one says so; both
  // give an empty picture and no "unknown".
  struct known_case {
    const char* name;
    bool says_unusable;
  };
  for (const known_case& k : {known_case{"aligncomp", true}, known_case{"gear", false}}) {
    const asked a = ask(k.name);
    EXPECT_EQ(a.width, 0) << k.name;
    EXPECT_EQ(a.said.find("does not exist"), std::string::npos) << a.said;
    EXPECT_EQ(a.said.find("is unusable on this display") != std::string::npos, k.says_unusable) << a.said;
  }
}

TEST(NamedBitmaps, APictureIsDrawnWhereItIsOpaqueInItsOwnColoursOrInOne) {
  const gui_pixmap* unknown = get_named_bitmap("unknown", nullptr, nullptr);
  for (const bool one : {false, true}) {
    std::unique_ptr<platform::canvas> c = platform::make_image_canvas(20, 20);
    c->clear(0x112233);
    draw_pixmap(*c, *unknown, 2, 3, one ? std::optional<uint32_t>(0x808080) : std::nullopt);
    const std::vector<uint32_t> px = c->pixels();
    const uint32_t black = px[static_cast<size_t>((3 + 1) * 20 + 2 + 6)] & 0xffffff;
    const uint32_t white = px[static_cast<size_t>((3 + 2) * 20 + 2 + 6)] & 0xffffff;
    EXPECT_EQ(px[0] & 0xffffff, 0x112233u);                                  // outside
    EXPECT_EQ(px[static_cast<size_t>(3 * 20 + 2)] & 0xffffff, 0x112233u);   // transparent
    EXPECT_EQ(black, one ? 0x808080u : 0x000000u);
    EXPECT_EQ(white, one ? 0x808080u : 0xffffffu);
  }
}

TEST(NamedBitmaps, AFormsPictureButtonIsAsLargeAsItsPictureAndASwatchStillCannotBeMade) {
  register_builtin_definition("bw_pictures", R"((form "Pictures" (action_area (omit))
    (widgets (row (widgets (pushbutton (pixmap pencil) (command "mode pencil")))))))");
  register_builtin_definition("bw_swatch", R"((form "Swatch" (widgets (pushbutton (pixmap color3)))))");
  gui_form* form = open_form("bw_pictures", 0);
  ASSERT_NE(form, nullptr);
  auto* button = dynamic_cast<ZORWPixmapButton*>(form->root->getChildren()[0]->getChildren()[0]);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->pixmap(), get_named_bitmap("pencil", nullptr, nullptr));
  EXPECT_EQ(button->preferredWidth, button->leftMargin + button->rightMargin + button->innerPaddingH + 16);
  EXPECT_EQ(button->name(), "pencil");
  unregister_form("bw_pictures");
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(open_form("bw_swatch", 0), nullptr);
  const std::string said = captured_stdout() + captured_stderr();
  EXPECT_NE(said.find("Unable to create 'pixmap' widget"), std::string::npos) << said;
}

}  // namespace
