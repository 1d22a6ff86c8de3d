# D+ and D- are matched within a class and come half wired.  The length
# set-up that the report runs first plans the class's target and range from
# what is wired, so a report typed before any route already shows them
# (D+ too short); the route then lengthens D+ into the range.  Every
# attempt of the first pass is kept: a new route that falls outside the
# range is lengthened before it is judged, not thrown away for the old.
define (class DATA D+ D-)
rule class DATA (match_net_length on (tolerance 20))
read wires routed.w
report length before.rpt
route 2
report length after.rpt
quit
