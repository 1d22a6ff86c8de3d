/*
 * Keeps the pass records of a run in one linked list, oldest first, and marks where the passes of
 * the current command begin. The running totals in route_status are copied to the end of that list
 * after a pass. Starting a command only clears its two pointers, so older records stay and the
 * next pass becomes the command's first.
 */
#include "database/routing/pass_stats.h"

route_pass_record route_status;
route_pass_record* first_pass_record = nullptr;
route_pass_record* current_pass_record = nullptr;
route_pass_record* last_pass_record = nullptr;
route_pass_record* command_first_pass_record = nullptr;
int pass_record_smart_step = 0;

void free_failure_history(failure_history_entry* list) {
  while (list) {
    failure_history_entry* next = list->next;
    delete list;
    list = next;
  }
}

failure_history_entry* copy_failure_history(const failure_history_entry* list) {
  failure_history_entry* head = nullptr;
  failure_history_entry** tail = &head;
  for (; list; list = list->next) {
    *tail = new failure_history_entry{nullptr, list->classification, list->count};
    tail = &(*tail)->next;
  }
  return head;
}

void clear_route_status() {
  // The list goes first, because the assignment below overwrites the only pointer to it.
  free_failure_history(route_status.failure_history);
  route_status = route_pass_record();
}

route_pass_record* make_pass_stats(int pass_kind, long start_time, long end_time) {
  auto* r = new route_pass_record(route_status);
  r->next = nullptr;
  // The copy constructor took over only the list pointer; without a list of its own, the record
  // and the status would free the same entries twice.
  r->failure_history = copy_failure_history(route_status.failure_history);
  r->pass_kind = pass_kind;
  r->smart_step = pass_record_smart_step;
  r->start_time = start_time;
  r->end_time = end_time;
  if (last_pass_record) last_pass_record->next = r;
  else first_pass_record = r;
  if (!command_first_pass_record) command_first_pass_record = r;
  last_pass_record = current_pass_record = r;
  return r;
}

route_pass_record* nth_last_pass_record(int n) {
  int count = 0;
  for (const route_pass_record* r = command_first_pass_record; r; r = r->next) ++count;
  // With 5 records, n = 0 gives index 4 (the newest), n = 4 gives 0 (the oldest) and n = 5 gives
  // -1, so no record.
  const int index = count - 1 - n;
  if (n < 0 || index < 0) return nullptr;
  route_pass_record* r = command_first_pass_record;
  for (int i = 0; i < index; ++i) r = r->next;
  return r;
}

void forget_pass_records() {
  for (route_pass_record* r = first_pass_record; r;) {
    route_pass_record* next = r->next;
    free_failure_history(r->failure_history);
    delete r;
    r = next;
  }
  first_pass_record = current_pass_record = last_pass_record = command_first_pass_record = nullptr;
}

void start_command_pass_records() { current_pass_record = command_first_pass_record = nullptr; }
