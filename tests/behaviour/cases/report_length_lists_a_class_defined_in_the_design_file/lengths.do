# DATA is a class of the design file with a matching rule.  Its member
# nets are listed whether the report comes before the wiring is read
# (nothing routed yet) or after, and a net added to the class by command
# joins them.
report length unwired.rpt
read wires routed.w
report length wired.rpt
define (class DATA (add_net N$5))
report length added.rpt
quit
