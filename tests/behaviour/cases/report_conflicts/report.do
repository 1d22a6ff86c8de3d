report conflicts (type length) length_only.rpt
report conflicts
report conflicts clearance.rpt
