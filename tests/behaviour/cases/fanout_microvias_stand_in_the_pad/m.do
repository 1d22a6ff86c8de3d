# Two like pads are escaped one layer down with vias in pads allowed.
# Without microvias A's escape leaves its pad for a via beside it; with
# them B's search keeps to the pad, whose via stands in it.
select component A
fanout (depth down 1)
unselect all components
set microvia on
select component B
fanout (depth down 1)
check
write wire m.w
quit
