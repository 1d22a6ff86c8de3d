// The name a simplified image takes: the next "_sim" number after the one
// the name carries, passing over the names the design's images hold.
#include <gtest/gtest.h>

#include "database/library.h"
#include "place/dataprep/simplified_images.h"
#include "support/design_builder.h"

namespace {

TEST(SimplifiedImageName, NextFreeSimNumber) {
  design_builder b;
  new_image("TAKEN_sim1");
  new_image("TAKEN_sim2");
  const struct {
    const char* image;
    const char* suffix;
    const char* expected;
  } rows[] = {
      {"U7", "", "U7_sim1"},
      {"U7_sim3", "", "U7_sim4"},
      {"A_SIM", "", "A_SIM1"},           // the mark is found without regard to case
      {"core_simple", "", "core_sim1"},  // what follows the mark is no number
      {"TAKEN", "", "TAKEN_sim3"},       // numbers the design holds are passed over
      {"U7", "_x", "U7_x"},              // a suffix given is taken as it is
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.image);
    image_typ* image = new_image(r.image);
    EXPECT_EQ(simplified_image_name(image, r.suffix), r.expected);
  }
}

}  // namespace
