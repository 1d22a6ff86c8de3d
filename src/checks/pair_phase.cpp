/*
 * Judges how far the two paths of a pair drift apart in length or delay along their coupled
 * stretches. check_path_phase takes the rule values from the last wire and hands the records to
 * check_pair_phase, which compares one total for the whole path when the mode is not zero, and a
 * running total at each stretch when it is zero. The matches of a record come in twos, one entry
 * for each path. The result is the number of violations, which are also marked in the records.
 */
#include "checks/pair_phase.h"

#include <cmath>

#include "checks/pair_reports.h"
#include "database/net.h"
#include "database/pair_measure.h"
#include "database/wire.h"
#include "database/routing/pair_rule_values.h"

namespace {

double record_value(const match_record& r, int32_t delay_flag) { return delay_flag ? r.delay : r.length; }

}  // namespace

void pair_phase_rules(const wire_typ* owner, int kind, int32_t* mode, int32_t* tolerance, int32_t* delay_flag) {
  if (kind == 5) {
    int32_t m = dp_wire_rule_lookup(owner, 10);
    if (m == -1) m = dp_default_rule_lookup(10);
    *mode = m;
    int32_t t = dp_wire_rule_lookup(owner, 11);
    // The delay flag comes from the level that gave the tolerance, so a wire's own tolerance is
    // not paired with the default flag.
    bool wire_level = t != -1;
    if (!wire_level) t = dp_default_rule_lookup(11);
    *tolerance = t;
    int32_t d = wire_level ? dp_wire_rule_lookup(owner, 12) : dp_default_rule_lookup(12);
    if (d != -1 || t != -1) *delay_flag = d;
  } else if (kind == 10) {
    const net_typ* net = owner ? owner->net() : nullptr;
    *mode = dp_net_rule_lookup(net, 10);
    *tolerance = dp_net_rule_lookup(net, 11);
    *delay_flag = dp_net_rule_lookup(net, 12);
  }
}

int check_path_phase(std::FILE* report, wire_typ* last_wire, std::vector<coupling_record*>& records, int kind) {
  if (!last_wire) return 0;
  int32_t mode = 0, tolerance = -1, delay_flag = 0;
  pair_phase_rules(last_wire, kind, &mode, &tolerance, &delay_flag);
  // The tolerance starts at -1, so a kind other than 5 or 10 also ends here unchecked.
  if (tolerance < 0) return 0;
  return check_pair_phase(report, kind, mode, tolerance, delay_flag, records);
}

bool phase_difference_sum(std::FILE* report, std::vector<coupling_record*>& records, int32_t delay_flag,
                          double* difference) {
  double sum = 0.0;
  for (coupling_record* rec : records) {
    if (!rec || rec->matches.size() < 2) continue;
    // The last two matches stand for the whole record.
    const match_record &w = rec->matches[rec->matches.size() - 2], &wp = rec->matches.back();
    sum += record_value(w, delay_flag > 0) - record_value(wp, delay_flag > 0);
    if (delay_flag > 0 && report && w.length > 0 && wp.length > 0 && w.delay == 0 && wp.delay == 0) {
      std::fputs("   **** Time/Length Factor", report);
      std::fputs(" is not specified. ****\n", report);
    }
  }
  *difference = sum;
  return true;
}

int check_pair_phase(std::FILE* report, int kind, int32_t mode, int32_t tolerance, int32_t delay_flag,
                     std::vector<coupling_record*>& records) {
  bool delays = delay_flag > 0;
  int violations = 0;
  if (mode != 0) {
    double sum = 0.0;
    phase_difference_sum(report, records, delay_flag, &sum);
    // A difference equal to the tolerance passes.
    if (std::fabs(sum) <= tolerance) return 0;
    for (coupling_record* rec : records) {
      if (!rec || rec->matches.size() < 2) continue;
      rec->matches[0].code = rec->matches[1].code = MATCH_PHASE_VIOLATION;
      if (report)
        print_phase_tolerance_violation(report, kind, rec->matches[0], rec->matches[1], tolerance, delay_flag,
                                        std::fabs(sum));
      ++violations;
    }
    return violations;
  }
  double sw = 0.0, sp = 0.0;
  for (coupling_record* rec : records) {
    if (!rec || rec->matches.size() < 2) continue;
    for (size_t k = 0; k + 1 < rec->matches.size(); k += 2) {
      match_record &w = rec->matches[k], &wp = rec->matches[k + 1];
      if (w.code != MATCH_COUPLED || wp.code != MATCH_COUPLED) continue;
      // With 100 and 90 carried over and a match of 50 and 45, the difference is 150 - 135 = 15: a
      // violation at tolerance 10, not at 15.
      double diff = std::fabs((sw + record_value(w, delays)) - (sp + record_value(wp, delays)));
      if (diff > tolerance) {
        w.code = wp.code = MATCH_PHASE_VIOLATION;
        ++violations;
        if (report) print_phase_tolerance_violation(report, kind, w, wp, tolerance, delay_flag, diff);
      } else {
        w.code = wp.code = MATCH_PHASE_OK;
      }
    }
    // Every record with a full match moves the totals on, even when its matches were not judged.
    sw += record_value(rec->matches[rec->matches.size() - 2], delays);
    sp += record_value(rec->matches.back(), delays);
  }
  return violations;
}
