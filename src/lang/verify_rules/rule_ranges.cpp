#include "lang/verify_rules/rule_ranges.h"

#include <cstring>

#include "verify/rule_diagnostics.h"

namespace verify_rules {

namespace {

// 1 <, 2 <=, 3 >, 4 >=, 5 ==; 0 for anything else.
int operator_code(ilValue v) {
  if (!ilIsSymbol(v)) return 0;
  const char* n = ilGetPName(v);
  if (!std::strcmp(n, "lessp")) return 1;
  if (!std::strcmp(n, "leqp")) return 2;
  if (!std::strcmp(n, "greaterp")) return 3;
  if (!std::strcmp(n, "geqp")) return 4;
  if (!std::strcmp(n, "equal") || !std::strcmp(n, "eq")) return 5;
  return 0;
}

int mirrored(int op) { return op == 1 ? 3 : op == 3 ? 1 : op == 2 ? 4 : op == 4 ? 2 : op; }

const char* const kKeywords[] = {"app",    "area",    "enc",     "ignore", "keep",  "angle", "length",
                                 "lengtha", "lengthb", "notch",   "ovlp",   "sep",   "width", "edge",
                                 "edgea",  "edgeb"};

bool is_keyword(ilValue v) {
  if (!ilIsSymbol(v)) return false;
  for (const char* k : kKeywords)
    if (!std::strcmp(ilGetPName(v), k)) return true;
  return false;
}

int list_length(ilValue v) {
  int n = 0;
  for (; ilIsListWord(v); v = ilCdr(v)) ++n;
  return n;
}

bool number(ilValue v, double& out) {
  if (!ilIsNumber(v)) {
    verify::vcMessageKey("vcRequiresNumber", "vcParseRange -- ", "");
    return false;
  }
  out = ilGetNumber(v);
  return true;
}

// keyword op value
bool single(int op, double value, verify::range& r) {
  switch (op) {
    case 1: case 2: r.has_upper = true, r.upper = value, r.upper_inclusive = op == 2; break;
    case 3: case 4: r.has_lower = true, r.lower = value, r.lower_inclusive = op == 4; break;
    default:
      r.has_lower = r.has_upper = true;
      r.lower = r.upper = value;
      r.lower_inclusive = r.upper_inclusive = true;
  }
  return true;
}

}  // namespace

bool is_relation(ilValue form) { return list_length(form) == 3 && operator_code(ilCar(form)) != 0; }

bool parse_range(ilValue form, verify::range& r, std::string& keyword) {
  r = {};
  if (form == ilNil) return verify::vcMessageKey("vcRangeEmpty"), false;
  if (!ilIsListWord(form)) return verify::vcMessageKey("vcRangeNotList"), false;
  if (list_length(form) != 3) return verify::vcMessageKey("vcRangeThreeAtoms"), false;
  int op = operator_code(ilCar(form));
  if (op == 0) return verify::vcMessageKey("vcRangeOperator"), false;
  ilValue a = ilCar(ilCdr(form)), b = ilCar(ilCdr(ilCdr(form)));
  bool ka = is_keyword(a), kb = is_keyword(b);
  if (ka && kb) return verify::vcMessageKey("vcRangeKeyPair"), false;
  double value = 0;
  if (ka || kb) {
    keyword = ilGetPName(ka ? a : b);
    if (!number(ka ? b : a, value)) return false;
    return single(ka ? op : mirrored(op), value, r);
  }
  // value1 inner-op keyword, then outer-op value2.
  if (!ilIsListWord(a)) return verify::vcMessageKey("vcRangeKeyword"), false;
  if (list_length(a) != 3) return verify::vcMessageKey("vcRangeThreeAtoms"), false;
  int inner = operator_code(ilCar(a));
  ilValue v1 = ilCar(ilCdr(a)), key = ilCar(ilCdr(ilCdr(a)));
  if (!is_keyword(key)) return verify::vcMessageKey("vcRangeKeyword"), false;
  if (inner == 0) return verify::vcMessageKey("vcRangeOperator"), false;
  if (inner == 5 || op == 5) return verify::vcMessageKey("vcRangeOperatorPair"), false;
  bool inner_up = inner <= 2, outer_up = op <= 2;
  if (inner_up != outer_up) return verify::vcMessageKey("vcRangeInconsistent"), false;
  double lo = 0, hi = 0;
  if (!number(v1, lo) || !number(b, hi)) return false;
  keyword = ilGetPName(key);
  bool lo_in = inner == 2 || inner == 4, hi_in = op == 2 || op == 4;
  if (!inner_up) std::swap(lo, hi), std::swap(lo_in, hi_in);
  if (hi < lo) return verify::vcMessageKey("vcRangeUpperBelow"), false;
  if (hi == lo && !(lo_in && hi_in)) return verify::vcMessageKey("vcRangeUpperEqual"), false;
  r.has_lower = r.has_upper = true;
  r.lower = lo, r.upper = hi, r.lower_inclusive = lo_in, r.upper_inclusive = hi_in;
  return true;
}

}  // namespace verify_rules
