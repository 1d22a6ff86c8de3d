# D+ and D- are matched within a class.  The placement form of the report
# lists each member under the class's heading by its total alone, the one
# value column that heading has.
define (class DATA D+ D-)
rule class DATA (match_net_length on (tolerance 20))
read wires routed.w
report place_length placed.rpt
quit
