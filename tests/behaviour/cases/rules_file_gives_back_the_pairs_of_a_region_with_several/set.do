# R1 holds rules between K and L and between K and M, R2 between each two
# of K, L and M (with a width of its own on In1.Cu).  The rule command on a
# region sets the pair of each of its classes with every class after it:
# R1's three pairs then differ (L to M has only the width), R2's are still
# alike.  The rules file gives R2's pairs back by one rule command on the
# region (their In1.Cu parts by definitions), R1's pair by pair.
rule region R1 (width 170)
rule region R2 (width 160)
report rules given.rpt (class_class region)
write rules rules.rul
quit
