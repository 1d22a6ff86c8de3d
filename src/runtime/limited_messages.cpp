/*
 * Counts repeats of a message: with limit 3, the third call returns true after the notice, the
 * fourth returns false.
 */
#include "runtime/limited_messages.h"

#include "runtime/output.h"
#include "runtime/run_flags.h"

bool count_limited_message(int* counter, int limit) {
  ++*counter;
  if (*counter == limit && view_engr)
    out_printf("## The following message has reached a max count of %d and will not appear again:\n", limit);
  return *counter <= limit;
}
