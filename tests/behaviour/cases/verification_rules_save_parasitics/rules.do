# An extraction's rules save the values measured between nets as parasitic
# devices, and attach values measured on figures to devices; the
# measurements they read stay, and what a save cannot take is said.
drevo_cmd load("save.rul")
drevo_cmd load("bad.rul")
drevo_cmd load("attach.rul")
drevo_cmd load("wrong.rul")
quit
