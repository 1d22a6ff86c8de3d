# Nets A and B are wired alike: two wires leave the first pin along one
# path before they part (1300 mil of copper).  A follows a daisy order, so
# the length report measures it as the clean-up leaves it (the shared piece
# once: 1000 mil, within its 1100 mil limit); B has no order and is measured
# as it is wired.
rule net A (length 1100 0)
rule net B (length 1100 0)
report length lengths.rpt
write wire measured.w
quit
