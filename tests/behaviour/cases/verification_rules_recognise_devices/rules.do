# Device statements compile beside the checks of the layout, which still
# mark the narrow pin; the refused ones say why and check nothing, and
# outside the rules they only warn.
drevo_cmd load("devices.rul")
drevo_cmd load("bad.rul")
drevo_cmd load("named.rul")
drevo_cmd extractMOS(gate m2 m1 "nmos")
quit
