# Net A's two wires together run 12000 against its limit of 4000: the net
# is one violation, however many of its wires are over.  Net B's limits sit
# on its two from-tos, each wired 10000 against 4000: two violations.
check
report length lengths.rpt
quit
