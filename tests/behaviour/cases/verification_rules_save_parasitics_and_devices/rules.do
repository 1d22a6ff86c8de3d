# An extraction's rules save the values measured between nets as parasitic
# devices, attach values measured on figures to devices, and save devices'
# regions, parameters and properties; the measurements they read stay, and
# what a save cannot take is said.
drevo_cmd load("save.rul")
drevo_cmd load("bad.rul")
drevo_cmd load("attach.rul")
drevo_cmd load("wrong.rul")
drevo_cmd load("devices.rul")
drevo_cmd load("refused.rul")
quit
