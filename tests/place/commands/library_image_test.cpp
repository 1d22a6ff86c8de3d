// Images a component names that the design lacks: without an image library
// only the images that a placement lists as added or substituted stand, by
// name and without pins; any other name finds nothing and leaves nothing.
#include <gtest/gtest.h>

#include "database/library.h"
#include "place/commands/place_ops.h"
#include "reader/library_section.h"
#include "support/design_builder.h"

namespace {

TEST(LibraryImage, WithoutALibraryOnlyListedImagesStandByName) {
  design_builder b;
  reset_library_reader();
  plc_clear_lists();
  const struct {
    const char* name;
    int list;  // 0 none, 1 added, 2 substituted
    bool stands;
  } rows[] = {
      {"GHOST", 0, false},
      {"ADDED", 1, true},
      {"SUBST", 2, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.list == 1) plc_added_components().push_back({r.name, "X1"});
    if (r.list == 2) plc_substituted_components().push_back({r.name, "X2"});
    image_typ* image = plc_load_library_image(r.name);
    EXPECT_EQ(image != nullptr, r.stands);
    EXPECT_EQ(find_image(r.name), image) << "a name that finds nothing leaves no record";
    if (image) {
      EXPECT_FALSE(image->state & image_state::kDefined);
      EXPECT_EQ(image->pins, nullptr);
      EXPECT_EQ(plc_load_library_image(r.name), image) << "asked again, the same record";
    }
  }
  plc_clear_lists();
}

}  // namespace
