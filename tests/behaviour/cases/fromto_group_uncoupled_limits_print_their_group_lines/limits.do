# A group of the pair's two from-tos limits their uncoupled lengths with a
# group rule: one by one (N1's 66.8 over 50; P1's 34.8 within it), then in
# total (101.6 over 80).  The pairs report lists each limit under the
# group's own head with the from-tos it names, and the count of the
# status report takes the total's violation in.
route 5
define (group G (fromto J1-1 J2-2) (fromto J1-2 J2-1))
rule group G (diffpair_group_level individual)
rule group G (max_uncoupled_length 50)
report pairs individual.rpt
rule group G (diffpair_group_level total)
rule group G (max_uncoupled_length 80)
report pairs total.rpt
report status status.rpt
sh grep Diffpair status.rpt
quit
