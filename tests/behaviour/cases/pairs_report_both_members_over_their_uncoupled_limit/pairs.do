# The pair is routed side by side up its run and parts at the connectors
# at either end; each member's uncoupled length is the stretch where it
# leaves its partner.  A limit below those stretches is broken by both
# members, one over it for each, and lifting it clears both.
route 5
rule net P1 (max_uncoupled_length 20)
report pairs over.rpt
rule net P1 (max_uncoupled_length 2000)
report pairs within.rpt
quit
