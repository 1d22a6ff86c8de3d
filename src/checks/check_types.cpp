#include "checks/check_types.h"

#include <initializer_list>

#include "database/design.h"

check_type_set check_types;
check_type_set configured_check_types;

check_type_set default_check_options() {
  check_type_set d;
  d.route = check_bit::kClearance | check_bit::kCrosstalk | check_bit::kDiffpair | check_bit::kLength;
  if (is_ic_mode()) d.route |= check_bit::kPolygonWire | check_bit::kReentrantPath | check_bit::kMinWidthWire;
  d.place = check_bit::kPlace | (is_ic_mode() ? 0u : check_bit::kCompOutline);
  return d;
}

void init_check_options() {
  const check_type_set d = default_check_options();
  copy_check_options(configured_check_types, d);
  copy_check_options(check_types, d);
}

void clear_check_options(check_type_set& o) {
  o.route = 0;
  o.place &= ~check_bit::kPlace;
  if (is_ic_mode()) o.place &= ~check_bit::kCompOutline;
  else o.place |= check_bit::kCompOutline;
}

void copy_check_options(check_type_set& to, const check_type_set& from) {
  to.route = from.route;
  to.place = (to.place & ~check_bit::kPlace) | (from.place & check_bit::kPlace);
  if (!is_ic_mode()) to.place |= check_bit::kCompOutline;
  else to.place = (to.place & ~check_bit::kCompOutline) | (from.place & check_bit::kCompOutline);
}

void merge_check_options(check_type_set& o, const check_type_set& parsed, bool on) {
  if (on) o.route |= parsed.route;
  else o.route &= ~parsed.route;
  if (parsed.place & check_bit::kCompOutline) {
    if (on) o.place |= check_bit::kCompOutline;
    else o.place &= ~check_bit::kCompOutline;
  }
  // The parser stores the on/off value of "place" in bit 0 and leaves it 0
  // when "place" is not named.
  if (((parsed.place & check_bit::kPlace) != 0) == on) {
    if (on) o.place |= check_bit::kPlace;
    else o.place &= ~check_bit::kPlace;
  }
}

void set_check_option_bits(uint32_t bits, bool on) {
  for (check_type_set* s : {&check_types, &configured_check_types}) {
    if (on) s->route |= bits;
    else s->route &= ~bits;
  }
}
