# A via of 25 (26 across with its outline) over tracks of pitch 10 (width
# 5 and clearance 5) takes out two wires each way.
set wrt_density 1
density_analysis
# Nothing changed since: the last analysis is shown again, not redone.
density_analysis
# "off" hides the view and analyses nothing; showing it again reuses it.
density_analysis off
density_analysis
# The first routed wire changes the supply: the analysis runs again, once.
route 1
density_analysis
density_analysis
# With the wires gone the analysis runs again, once, and is then reused.
delete all wires (no_confirm)
density_analysis
density_analysis
