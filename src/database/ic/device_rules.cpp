/*
 * Holds one lazily made heap record; a reset deletes it, so references taken earlier must not be
 * kept.
 */
#include "database/ic/device_rules.h"

namespace {
device_rules_typ* rules_record = nullptr;
}

device_rules_typ& device_rules() {
  if (!rules_record) rules_record = new device_rules_typ;
  return *rules_record;
}

bool device_rules_made() { return rules_record != nullptr; }

void reset_device_rules() {
  delete rules_record;
  rules_record = nullptr;
}
