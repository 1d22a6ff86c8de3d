# The image family report before any family exists, then after family
# rules made two (one name longer than the name column): each family on
# its line, the pair rules per side with -1 for a clearance not given.
# The placement rules report holds the same listing in its family part.
report family none.rpt
place_rule family_family (family OPAMPS A_VERY_LONG_FAMILY_NAME) (place_rule (spacing 10 (type pad_pad)))
place_rule family_family (family OPAMPS OPAMPS) (place_rule (family_family_spacing 20 (side back)))
report fami
report family window
report place_rule rules.rpt (family_family)
quit
