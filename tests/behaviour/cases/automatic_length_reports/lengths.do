# With auto_report_length set, every time the length rules are set up for
# a pass the length report is written, named by the design, the pass and a
# count that starts again at 0 in each pass: before routing LONG is short
# of its minimum, after it TIGHT alone still fails (its pins lie 1000 mil
# apart where 600 are allowed).  Unset, no report is written: the next
# route starts again at pass 1 and leaves the first report as it was.
set auto_report_length 1
route 2
set auto_report_length 0
route 1
quit
