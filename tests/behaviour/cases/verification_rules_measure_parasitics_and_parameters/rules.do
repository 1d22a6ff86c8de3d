# Measurements compile beside the checks of the layout, which still mark
# the narrow pin; the refused ones say why and check nothing.
drevo_cmd load("measure.rul")
drevo_cmd load("bad.rul")
quit
