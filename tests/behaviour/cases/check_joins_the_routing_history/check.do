route 1
check
check -off
setup_check (clearance crosstalk diffpair length off)
check
sh grep -o "^|.\{0,15\}" monitor.sts
quit
