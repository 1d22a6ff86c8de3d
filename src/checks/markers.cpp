#include "checks/markers.h"

#include "runtime/messages.h"

namespace {
marker_typ* marker_list = nullptr;
bool list_changed = false;
}  // namespace

marker_typ* first_marker() { return marker_list; }

void register_marker(marker_typ* m) {
  if (!m) return;
  m->next = marker_list;
  marker_list = m;
}

void unregister_marker(marker_typ* m) {
  for (marker_typ** p = &marker_list; *p; p = &(*p)->next) {
    if (*p != m) continue;
    *p = m->next;
    m->next = nullptr;
    list_changed = true;
    return;
  }
}

bool marker_list_changed() { return list_changed; }
void clear_marker_list_changed() { list_changed = false; }

void marker_info_report(const marker_typ* m) {
  if (!m) return;
  emit_message("showMarkerObject");
  emit_message("showMarkerRuleID", m->rule_id ? m->rule_id : "");
  emit_message("showMarkerInfo", m->info ? m->info : "");
}
