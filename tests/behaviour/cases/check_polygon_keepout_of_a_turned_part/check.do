# A keepout polygon carried by a part turned 45 degrees: its lowest corner
# lies at (353.695, -565.827), drawn on the nearest unit at (353.7, -565.8).
# CLEAR ends 200.038 from it: clear.  Cut toward the part's origin, the
# corner stood at (353.6, -565.8), 199.983 from CLEAR, a conflict the
# copper does not make.  NEAR passes 199.954 from the opposite corner
# (-353.7, 565.8): one conflict, listed against the border there and against
# the piece of the keepout's area that reaches the same corner.  The area
# bars its inside too, turned as it is.
check
report conflicts conflicts.txt
quit
