# A millimetre board reports its lengths in every unit the user picks:
# 25.4 mm are 1000 mil and one inch, 1 mm is 39.370 mil.
report netlength N1 in_mm.rpt
unit mil
report netlength N1 in_mil.rpt
unit inch
report netlength N1 in_inch.rpt
unit um
report netlength N1 in_um.rpt
