route 1
sh grep "Completion" monitor.sts
route 2
clean 2
sh grep -o "^|.\{0,15\}" monitor.sts
quit
