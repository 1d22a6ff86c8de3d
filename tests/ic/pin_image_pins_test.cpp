// An image pin given its placed pads: components built from the image
// afterwards have their pin there, and a padstack other pins share is
// copied, never changed under them.
#include <gtest/gtest.h>

#include "database/component.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_image_pins.h"
#include "support/design_builder.h"

namespace {

box_typ box_of(const shape_typ* s) { return {s->xlo, s->ylo, s->xhi, s->yhi}; }

void expect_box(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  EXPECT_EQ(b.xlo, xlo);
  EXPECT_EQ(b.ylo, ylo);
  EXPECT_EQ(b.xhi, xhi);
  EXPECT_EQ(b.yhi, yhi);
}

// Both pins start on the same padstack, so a change made for A would show on C unless A gets a
// copy first.
struct block_fixture {
  design_builder b{2};
  padstack_typ* pad = b.padstack("pad", 5, {{1, 1}});
  image_typ* image = b.image("BLK");
  term_typ* a = b.image_pin(image, "A", 0, 0, pad);
  term_typ* c = b.image_pin(image, "C", 20, 0, pad);
  // A on the right edge, 100 long across and 20 along it, on layer 2.
  const image_pin_rect right{2, {140, -50, 160, 50}};
};

TEST(ImagePinPlaces, ASharedPadstackIsCopiedAndTheOthersKeepIt) {
  block_fixture f;
  // The pad rectangle comes in image coordinates and is stored relative to the pin's new place:
  // 140..160 less 150 gives -10..10, and -50..50 less 0 stays as it is.
  ASSERT_TRUE(pinopt_reshape_image_pin(f.a, 150, 0, {f.right}));
  ASSERT_NE(f.a->p_pads, f.pad);
  EXPECT_EQ(f.c->p_pads, f.pad);
  // The shared padstack keeps its one square of 5 either side, so C looks as before.
  expect_box(box_of(f.pad->shapes), -5, -5, 5, 5);
  EXPECT_EQ(f.pad->shapes->next, nullptr);
  EXPECT_EQ(f.a->x, 150);
  EXPECT_EQ(f.a->y, 0);
  // The pin's layer range follows the pads it was given, here layer 2 alone.
  EXPECT_EQ(int(f.a->zlo), 2);
  EXPECT_EQ(int(f.a->zhi), 2);
  const shape_typ* s = f.a->p_pads->shapes;
  ASSERT_NE(s, nullptr);
  expect_box(box_of(s), -10, -50, 10, 50);
  EXPECT_EQ(int(s->zlo), 2);
  EXPECT_EQ(s->next, nullptr);
}

TEST(ImagePinPlaces, AComponentBuiltLaterHasThePinWhereItWasPlaced) {
  block_fixture f;
  ASSERT_TRUE(pinopt_reshape_image_pin(f.a, 150, 0, {f.right}));
  // Turned a quarter: the image's right edge is the component's top.
  place_typ* u = f.b.component("U9", f.image, 1000, 2000, 90.0);
  // A quarter turn takes (150, 0) to (0, 150), and the component's place at (1000, 2000) makes
  // that (1000, 2150). The pad turns too: 20 by 100 becomes 100 by 20.
  const term_typ* pin = f.b.pin(u, "A");
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->shape, nullptr);
  EXPECT_EQ(pin->x, 1000);
  EXPECT_EQ(pin->y, 2150);
  expect_box(box_of(pin->shape), 950, 2140, 1050, 2160);
  EXPECT_EQ(int(pin->shape->zlo), 2);
  // C, at (20, 0) in the image, lands on (1000, 2020) with its old square pad.
  const term_typ* other = f.b.pin(u, "C");
  ASSERT_NE(other, nullptr);
  expect_box(box_of(other->shape), 995, 2015, 1005, 2025);
}

TEST(ImagePinPlaces, ThePinsOwnPadstackChangesInPlaceAndTheSamePadsChangeNothing) {
  block_fixture f;
  ASSERT_TRUE(pinopt_reshape_image_pin(f.a, 150, 0, {f.right}));
  // The first reshape gave A a padstack no other pin uses, so the second may alter it without a
  // copy.
  padstack_typ* own = f.a->p_pads;
  const image_pin_rect top{1, {-30, 90, 30, 110}};
  ASSERT_TRUE(pinopt_reshape_image_pin(f.a, 0, 100, {top}));
  EXPECT_EQ(f.a->p_pads, own);
  // Again relative to the pin: 90..110 less 100 gives -10..10. The pin's place is also kept as the
  // padstack's origin.
  expect_box(box_of(own->shapes), -30, -10, 30, 10);
  EXPECT_EQ(own->origin_x, 0);
  EXPECT_EQ(own->origin_y, 100);
  // Comparing the address of the first shape shows that an equal request does not even rebuild the
  // shape list.
  const shape_typ* first = own->shapes;
  ASSERT_TRUE(pinopt_reshape_image_pin(f.a, 0, 100, {top}));
  EXPECT_EQ(f.a->p_pads, own);
  EXPECT_EQ(own->shapes, first);
  // An empty pad list and a pad on layer 0 are both refused.
  EXPECT_FALSE(pinopt_reshape_image_pin(f.a, 0, 100, {}));
  EXPECT_FALSE(pinopt_reshape_image_pin(f.a, 0, 100, {{0, top.box}}));
}

}  // namespace
