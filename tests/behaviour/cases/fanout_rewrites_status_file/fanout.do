# A monitor following the status file sees the fanout's pass in the
# routing history once the fanout ends.
sh grep -o "^|.\{0,15\}" monitor.sts
fanout 1
sh grep -o "^|.\{0,15\}" monitor.sts
quit
