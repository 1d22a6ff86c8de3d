route 1
check
delete net GND
check -off
setup_check (clearance crosstalk diffpair length off)
check
delete net SIG1
sh grep "^| Route \|^| Check \|^| Delete " monitor.sts
quit
