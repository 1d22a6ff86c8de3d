// The end of a routing pass: the conflict check, the improvement steps that
// belong there, the new attack level, the stop request and the report.
#pragma once

struct route_pass_record;

// Finishes the pass that the loop ran (mode as the loop's) and answers its
// statistics record, appended to the pass records.  The small-connection
// pass ends in short: it does not criticize.
route_pass_record* finish_routing_pass(int mode, bool push_after, bool criticize_as_check, bool last_pass,
                                       bool small_pass);

// Recomputes the stop request from the conflict counts: 2 (routing
// complete) when nothing is left outside the clean phase, back to 0 when
// it was 2 and something is back; a stop (1) stays.
void update_stop_request(int crossings, int clearances, int length, int crosstalk, int unrouted);

// After a pass every net that routing may have changed (all but the fixed
// ones, or the selected ones while a selection restricts routing) is
// checked: its redundant connections go and a net whose structure broke is
// taken out of routing.
void finish_nets_after_pass();
