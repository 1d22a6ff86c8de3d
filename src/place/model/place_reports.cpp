#include "place/model/place_reports.h"

#include "database/component.h"
#include "place/model/place_data.h"
#include "runtime/messages.h"

void component_report_lines(const place_typ* c) {
  if (!c) return;
  if (c->logical_part && *c->logical_part) emit_message("twoStringShow", "    Part Number:", c->logical_part);
  if (c->electrical && c->electrical->value && *c->electrical->value)
    emit_message("twoStringShow", "    Value:", c->electrical->value);
}
