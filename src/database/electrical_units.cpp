/*
 * Stores a unit name and its counts per unit for each of seven quantities, and derives scale
 * factors from them. A name's place in its list serves as its power of one thousandth, so the
 * order of the lists matters to the arithmetic. Until a unit is set its name is empty and
 * unit_scale_factor gives 0.
 */
#include "database/electrical_units.h"

#include <cstring>
#include <string>

#include "database/design.h"
#include "runtime/messages.h"

namespace {

struct quantity_units {
  const char* names[6];
  double base_factor;
};

// The row is the quantity number. Empty strings pad the shorter lists and are skipped by the
// lookup, so an empty name never matches.
const quantity_units kQuantities[7] = {
    {{"sec", "msec", "usec", "nsec", "psec", ""}, 0.001},
    {{"volt", "mvolt", "", "", "", ""}, 0.001},
    {{"amp", "mamp", "", "", "", ""}, 0.001},
    {{"kohm", "ohm", "mohm", "", "", ""}, 1.0},
    {{"kg", "g", "mg", "", "", ""}, 1.0},
    {{"farad", "mfarad", "ufarad", "nfarad", "pfarad", "ffarad"}, 0.001},
    {{"mhenry", "uhenry", "nhenry", "", "", ""}, 0.000001},
};

struct unit_record {
  std::string name;
  int resolution = 1000;
  std::string display_name;
  int display_resolution = 1000;
};

unit_record* records() {
  static auto* r = new unit_record[7];
  return r;
}

}  // namespace

int electrical_unit_place(const char* name, int quantity) {
  if (!name || quantity < 0 || quantity > 6) return -1;
  for (int i = 0; i < 6; ++i) {
    const char* n = kQuantities[quantity].names[i];
    if (*n && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

int set_electrical_unit(const char* name, int resolution, int quantity) {
  if (electrical_unit_place(name, quantity) < 0) {
    emit_message("unknownObjectType", "resolution unit", name ? name : "");
    return 1;
  }
  // Zero passes and is stored; the conversions test for it and return 0.0 instead of dividing.
  if (resolution < 0) return 1;
  unit_record& r = records()[quantity];
  r.name = r.display_name = name;
  r.resolution = r.display_resolution = resolution;
  return 0;
}

double unit_scale_factor(int quantity) {
  if (quantity < 0 || quantity > 6) return 0.0;
  const unit_record& r = records()[quantity];
  const int place = electrical_unit_place(r.name.c_str(), quantity);
  if (place < 0 || r.resolution == 0) return 0.0;
  // For nsec at 1000 counts per unit this starts at 0.001 / 1000 * 1000 = 0.001, and three steps
  // for place 3 make it 1e-12 sec for one count.
  double f = kQuantities[quantity].base_factor / r.resolution * 1000.0;
  for (int k = 0; k < place; ++k) f *= 0.001;
  return f;
}

double convert_to_unit(int count, int quantity) {
  if (quantity < 0 || quantity > 6 || records()[quantity].display_resolution == 0) return 0.0;
  return static_cast<double>(count) / records()[quantity].display_resolution;
}

int electrical_resolution(int quantity) {
  return quantity < 0 || quantity > 6 ? 0 : records()[quantity].display_resolution;
}

const char* electrical_unit_name(int quantity) {
  return quantity < 0 || quantity > 6 ? "" : records()[quantity].display_name.c_str();
}

// Follows the mode at the time of the call and overwrites all seven records, so units that a
// design declares have to be set afterwards.
void set_default_electrical_units() {
  const char* pcb[7] = {"nsec", "volt", "mamp", "mohm", "kg", "nfarad", "nhenry"};
  const char* ic[7] = {"nsec", "volt", "mamp", "ohm", "mg", "pfarad", "nhenry"};
  for (int q = 0; q < 7; ++q) set_electrical_unit(is_ic_mode() ? ic[q] : pcb[q], 1000, q);
}
