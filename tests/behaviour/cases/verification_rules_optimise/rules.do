# Once a rules file is read its tasks are optimised: results nothing reads
# are dropped, and each resistance measurement finds its terminals among
# the connectivity's cuts and the devices; where it finds none, or a device
# comes after it, the rules cannot run.
drevo_cmd load("unused.rul")
drevo_cmd load("resist.rul")
drevo_cmd load("loose.rul")
drevo_cmd load("noconnect.rul")
drevo_cmd load("late.rul")
drevo_cmd load("after.rul")
quit
