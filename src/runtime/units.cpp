/*
 * Holds one global unit state: the master unit with its whole-number resolution, and the current
 * user unit as an exact ratio of database units. adopt_master_unit fills the master half;
 * set_unit, push_unit and pop_unit then derive the ratio from the exponent and divisor tables, and
 * the conversions and formatters only read it. Keeping num and den apart instead of one rounded
 * number lets metric and imperial units mix without drift. Unit changes made through set_unit are
 * passed on to set_unit_var, which writes the GUI variables when the name differs from the one
 * published last.
 */
#include "runtime/units.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

int32_t pseudo_inch = 2540000;
double pseudo_inch_d = 2540000.0;
bool reader_scaling_flag = false;

namespace {

const char* const kUnitNames[] = {"INCH", "MIL", "CM", "MM", "UM", "NM"};
constexpr int kStackLevels = 8;

// Exponent table E[master][target].
constexpr int kExponent[6][6] = {
    {0, -3, 2, 1, -2, -5}, {3, 0, 5, 4, 1, -2},   {-2, -5, 0, -1, -4, -7},
    {-1, -4, 1, 0, -3, -6}, {2, -1, 4, 3, 0, -3}, {5, 2, 7, 6, 3, 0},
};
// Divisor table D[master][target]: positive divides, negative multiplies.
constexpr int kDivisor[6][6] = {
    {1, 1, 254, 254, 254, 254},     {1, 1, 254, 254, 254, 254},
    {-254, -254, 1, 1, 1, 1},       {-254, -254, 1, 1, 1, 1},
    {-254, -254, 1, 1, 1, 1},       {-254, -254, 1, 1, 1, 1},
};

// The defaults agree with each other: 2540000 is 254 x 10^4, and the ratio 2540000 / 1 holds
// because the current unit is the master. Code that changes the master has to renew the mantissa,
// the exponent and the ratio together.
struct unit_state {
  int master_index = 1;
  std::string master_name = "INCH";
  int32_t master_resolution = 2540000;
  int32_t master_mantissa = 254, master_exponent = 4;
  std::string current_name = "INCH";
  // Database units per current unit as the ratio num / den in lowest terms.
  int64_t current_num = 2540000, current_den = 1;
  int stack[kStackLevels] = {};
  // Index of the top entry, so -1 means empty and 0 means one saved unit; unit_stack_depth returns
  // this value as it is.
  int depth = -1;
};
unit_state units;

// Splits r into mantissa x 10^exponent, so 2540000 gives 254 and 4. The test for zero is needed
// because 0 % 10 is 0 and the loop would not end.
void decompose(int32_t r, int32_t& mantissa, int32_t& exponent) {
  exponent = 0;
  while (r != 0 && r % 10 == 0) {
    r /= 10;
    ++exponent;
  }
  mantissa = r;
}

int64_t gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Sets the current ratio; a unit the 64-bit ratio cannot hold (only with
// absurd master resolutions) loses its lowest digits, not its magnitude.
void set_current_ratio(__int128 num, __int128 den) {
  // Below 2^62 both numbers fit the casts to int64_t. Dividing both by ten keeps their quotient,
  // and the clamps to 1 keep either from becoming a zero divisor, so a resolution of 0 ends as 1 /
  // 1.
  constexpr __int128 kLimit = static_cast<__int128>(1) << 62;
  while (num > kLimit || den > kLimit) {
    num = (num + 5) / 10;
    den = (den + 5) / 10;
  }
  if (den < 1) den = 1;
  if (num < 1) num = 1;
  const int64_t g = gcd(static_cast<int64_t>(num), static_cast<int64_t>(den));
  units.current_num = static_cast<int64_t>(num) / g;
  units.current_den = static_cast<int64_t>(den) / g;
}

// Allocated at first use and never deleted, so it can be used during start-up and shutdown of
// other static objects.
std::string& published_unit() {
  static std::string* u = new std::string();
  return *u;
}

// The unit as the GUI shows it.
void publish_unit() { set_unit_var(units.current_name.c_str()); }

}  // namespace

int lookup_unit(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < 6; ++i)
    if (strings_equal(name, kUnitNames[i], false)) return i + 1;
  return 0;
}

const char* unit_table_name(int index) {
  return index >= 1 && index <= 6 ? kUnitNames[index - 1] : nullptr;
}

// A known unit comes back in the table's spelling, so one set as "mm" reads "MM". Otherwise the
// pointer is into the stored name and lasts only until that name changes.
const char* current_unit_name() {
  int i = lookup_unit(units.current_name.c_str());
  return i ? kUnitNames[i - 1] : units.current_name.c_str();
}
const char* master_unit_name() { return units.master_name.c_str(); }
int32_t master_resolution() { return units.master_resolution; }
double current_resolution() {
  return static_cast<double>(units.current_num) / static_cast<double>(units.current_den);
}
int64_t current_resolution_num() { return units.current_num; }
int64_t current_resolution_den() { return units.current_den; }
int unit_stack_depth() { return units.depth; }

// The name published last is left alone; forget_published_unit clears that.
void reset_unit_table() {
  units = unit_state();
  pseudo_inch = 2540000;
  pseudo_inch_d = 2540000.0;
  reader_scaling_flag = false;
}

// The index must be 1..6, since database_units_in uses it less one as a table row. Nothing is
// published here.
void adopt_master_unit(int index, const char* name, int32_t resolution) {
  units.master_index = index;
  units.master_name = name;
  units.current_name = name;
  units.master_resolution = resolution;
  decompose(resolution, units.master_mantissa, units.master_exponent);
  set_current_ratio(resolution, 1);
}

namespace {

// Database units per one of the target unit at the master resolution, as
// num / den: mantissa x 10^(e + exponent), times or divided by 254 where the
// two units belong to different systems; kept as a ratio, since dividing
// would round a mil on a millimetre board to 25 units instead of 25.4.
void database_units_in(int target, __int128* num, __int128* den) {
  // With an inch master at 2540000, a mil has e = -3 and n = 1, giving 2540 / 1; a millimetre has
  // e = 1 and n = 5, giving 25400000 / 254 = 100000. Only one of the two loops runs, as n has one
  // sign.
  int e = kExponent[units.master_index - 1][target - 1];
  int d = kDivisor[units.master_index - 1][target - 1];
  int n = e + units.master_exponent;
  *num = units.master_mantissa, *den = 1;
  for (int i = 0; i < n; ++i) *num *= 10;
  for (int i = 0; i < -n; ++i) *den *= 10;
  if (d > 0) *den *= d;
  if (d < 0) *num *= -d;
}

}  // namespace

bool unit_holds_database_unit(const char* name) {
  const int target = lookup_unit(name);
  if (!target || units.master_index < 1) return false;
  __int128 num, den;
  database_units_in(target, &num, &den);
  // Compares without dividing: at 2540000 per inch a nanometre is 254 / 2540, a tenth of a
  // database unit, so the answer is false.
  return num >= den;
}

void set_unit(const char* name) {
  // The unit already in force is neither computed nor published again.
  if (!name || strings_equal(name, units.current_name.c_str(), false)) return;
  if (strings_equal(name, units.master_name.c_str(), false)) {
    set_current_ratio(units.master_resolution, 1);
    units.current_name = name;
  } else {
    int target = lookup_unit(name);
    // The lookup comes before any change, so an unknown name leaves the current unit and its ratio
    // as they were.
    if (!target) {
      emit_message("unitUnknownSym", name);
      return;
    }
    units.current_name = name;
    __int128 num, den;
    database_units_in(target, &num, &den);
    // Lengths in a unit below one database unit still convert exactly;
    // what is read in it rounds to whole database units.
    if (num < den) emit_message("unitSizeTooSmall");
    set_current_ratio(num, den);
  }
  publish_unit();
}

// Saves the table index, not the name. When all eight levels are in use it neither saves nor
// switches.
void push_unit(const char* name) {
  if (units.depth + 1 >= kStackLevels) {
    emit_message("unitStackOvflow");
    return;
  }
  units.stack[++units.depth] = lookup_unit(units.current_name.c_str());
  set_unit(name);
}

void pop_unit() {
  if (units.depth < 0) {
    emit_message("unitStackUdflow");
    return;
  }
  int index = units.stack[units.depth];
  int depth = units.depth--;
  // Index 0 was saved if the current name was not in the table. The entry is already taken off by
  // then, and the current unit stays.
  if (index < 1 || index > 6) {
    emit_message("unknownUnitIndex", format_int(index), format_int(depth));
    return;
  }
  set_unit(kUnitNames[index - 1]);
}

// Multiplies by den before dividing by num: at 127 / 5 units per mil, 254 database units give 254
// x 5 / 127 = 10.
double to_user_units(int32_t length) {
  if (length == 0) return 0.0;
  return static_cast<double>(length) * static_cast<double>(units.current_den) /
         static_cast<double>(units.current_num);
}
double to_user_units_ref(const int32_t& length) { return to_user_units(length); }
double* to_user_units_d(int32_t length, double* out) {
  *out = to_user_units(length);
  return out;
}
void scale_to_user_units(double value, double* out) {
  *out = value == 0.0 ? 0.0 : value * static_cast<double>(units.current_den) / static_cast<double>(units.current_num);
}

void format_user_units(int32_t length, char* text, int max_digits) {
  // Long division of length x den by num: exact decimal digits of the
  // length in user units, whatever the ratio.
  __int128 v = length;
  const __int128 r = units.current_num;
  char* p = text;
  if (v < 0) {
    *p++ = '-';
    // Negating in 128 bits also works for the lowest int32_t, which has no positive counterpart in
    // 32 bits.
    v = -v;
  }
  v *= units.current_den;
  long long whole = static_cast<long long>(v / r);
  __int128 rest = v % r;
  p += std::sprintf(p, "%lld", whole);
  if (rest == 0) return;
  int count = 0;
  // Digits before the point count towards max_digits, the minus sign does not. If they use up the
  // limit, the text ends at the whole part that sprintf has already terminated.
  if (whole != 0) count = static_cast<int>(std::strlen(text) - (length < 0 ? 1 : 0));
  if (count >= max_digits) return;
  *p++ = '.';
  while (count < max_digits) {
    rest *= 10;
    int digit = static_cast<int>(rest / r);
    rest %= r;
    *p++ = static_cast<char>('0' + digit);
    // Zeros straight after "0." are not significant and are not counted: one database unit at 127
    // / 5 prints 0.0393700787401 with twelve digits.
    if (digit != 0 || count > 0) ++count;
    if (rest == 0) break;
  }
  *p = '\0';
}

void format_user_length(int32_t length, char* text) { format_user_units(length, text, 12); }

// The flag is set even when -1.0 comes back. With a master of INCH at 2540000, input in INCH at
// 1000 gives 2540, and input in MM at 1000 gives 100000 / 1000 = 100; the second case switches the
// current unit for a moment to get its resolution.
double scale_for_unit(const char* name, int32_t resolution) {
  reader_scaling_flag = true;
  bool is_master = strings_equal(name, units.master_name.c_str(), false);
  if (is_master && resolution == units.master_resolution) return -1.0;
  if (log_level >= 2) {
    out_printf("Transform two different resolutions.\n");
    out_printf("New unit: %s at %d; Master Unit: %s at %d.\n", name, resolution,
               units.master_name.c_str(), units.master_resolution);
  }
  if (is_master) return static_cast<double>(units.master_resolution) / resolution;
  push_unit(name);
  double q = current_resolution() / resolution;
  pop_unit();
  return q;
}

int set_unit_var(const char* unit_name) {
  if (!unit_name) return 0;
  std::string& last = published_unit();
  if (last.empty() || !strings_equal(last.c_str(), unit_name, false)) {
    // Recorded before the variables are set, so a watch that calls back with the same unit does
    // not publish it again. The three coordinate texts are blanked along with the change.
    last = unit_name;
    std::string lower = unit_name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    gui_set_variable("units", lower.c_str(), nullptr, 3);
    gui_set_variable("x_coord", "  ", nullptr, 2);
    gui_set_variable("y_coord", "  ", nullptr, 2);
    gui_set_variable("xy_delta", "  ", nullptr, 2);
  }
  return lookup_unit(unit_name);
}

// After this the next set_unit_var publishes even an unchanged name.
void forget_published_unit() { published_unit().clear(); }
