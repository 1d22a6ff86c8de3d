# Two nets of 1000 mil along a row of 200 mil tiles.  SHORT must be at
# least 1600 mil: its global path takes a detour one tile deep (up a layer,
# across, back), and the detail route follows it to the minimum.  OVER may
# be no longer than 799 mil, which no path between its pins can be: it is
# routed again in the length-retry mode and keeps its straight path, and the
# routed wire is left with its length conflict.
set gtile_size 200
cb_groute 1
write wires (include gwires) paths.w
report groute length glen.rpt
route 1
write wires routed.w
report length lengths.rpt
quit
