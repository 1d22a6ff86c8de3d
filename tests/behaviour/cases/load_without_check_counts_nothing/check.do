# Loaded without its initial check, the design has no conflict count to
# report yet: no "Total Conflicts" line until the check below counts the
# wire of N2 that runs too close to N1.
check
quit
