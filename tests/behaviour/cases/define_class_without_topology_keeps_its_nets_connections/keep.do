# A class defined by command with no topology makes no from-tos, so its
# nets keep their connections as they stand: unrouted, the net report
# lists them; over copper read before the definition, also their length,
# and the length report finds the wiring longer than the net's maximum.
define (class DATA D+)
report net D+ unrouted.rpt
read wires routed.w
define (net D- (circuit (length 1500 1000)))
define (class DATA (add_net D-))
report net D- routed.rpt
report length lengths.rpt
quit
