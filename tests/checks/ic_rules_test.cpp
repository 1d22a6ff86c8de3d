// The contact spacing accessor of the IC well rules: what a layer pair
// without a record, an entry of the other mark and a shape without a contact
// class of its own are given.
#include <gtest/gtest.h>

#include "checks/check_state.h"
#include "checks/ic_rules.h"

TEST(ContactSpacing, RecordMarkAndClassBelowOne) {
  clear_contact_spacings();
  contact_spacing_typ* r = add_contact_spacing(2, 3);
  set_all_contact_spacings(r, 0);
  r->given[0][2] = r->given[2][0] = true;
  bool changed = false;
  set_contact_spacing(r, 1, 3, 40, true, &changed);  // enclosure entry (marked)
  EXPECT_TRUE(changed);
  set_contact_spacing(r, 1, 2, 25, false, &changed);  // spacing entry
  set_contact_spacing(r, 4, 4, 90, false, &changed);
  build_contact_spacing_table();

  struct row {
    int a, b, la, lb;
    bool mark;
    int32_t want;
  };
  const row rows[] = {
      {1, 3, 2, 3, true, 40},   // given entry asked with its mark
      {3, 1, 3, 2, true, 40},   // symmetric in classes and layers
      {1, 3, 2, 3, false, 0},   // the other mark
      {1, 2, 2, 3, false, 25},  //
      {0, 2, 2, 3, false, 25},  // no class counts as a diffusion pin
      {2, -3, 3, 2, false, 25},
      {4, 4, 2, 3, false, 90},
      {1, 2, 2, 4, false, -1},  // no record for the pair
  };
  for (const row& c : rows)
    EXPECT_EQ(contact_spacing(c.a, c.b, c.la, c.lb, c.mark), c.want)
        << c.a << "," << c.b << " on " << c.la << "/" << c.lb << " mark " << c.mark;
  clear_contact_spacings();
}
