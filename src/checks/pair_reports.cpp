#include "checks/pair_reports.h"

#include "database/pair_measure.h"

// Stand-in until the checker's pair reports are built: one plain line per
// violation, without the report's headings.
void write_phase_violation(std::FILE* file, int kind, const match_record& wire_point,
                           const match_record& partner_point, int32_t tolerance, int32_t delay_flag,
                           double difference) {
  if (!file) return;
  std::fprintf(file, "phase %d at (%d, %d) and (%d, %d): %s difference %.1f over tolerance %d\n", kind, wire_point.x,
               wire_point.y, partner_point.x, partner_point.y, delay_flag > 0 ? "delay" : "length", difference,
               tolerance);
}
