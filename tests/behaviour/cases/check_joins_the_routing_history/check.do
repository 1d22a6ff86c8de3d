route 1
check
check -off
setup_check (clearance crosstalk diffpair length off)
check
sh grep "^| Route \|^| Check " monitor.sts
quit
