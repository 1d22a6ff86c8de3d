# Each over-limit line names the level of the rule the length was judged
# under, so that the user knows which rule to change: the pcb rule, the
# pair's class, the net, and the gather-length rule's level where one is
# given (here the class's, over the net's own limit).
route 5
rule pcb (max_uncoupled_length 20)
report pairs pcb.rpt
rule class PAIRS (max_uncoupled_length 20)
report pairs class.rpt
rule net P1 (max_uncoupled_length 20)
report pairs net.rpt
rule class PAIRS (ignore_gather_length off)
report pairs gather.rpt
quit
