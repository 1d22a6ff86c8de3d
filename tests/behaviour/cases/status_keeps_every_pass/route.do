route 1
sh grep "Completion" monitor.sts
route 2
clean 2
sh cut -c1-16 monitor.sts | grep "^|"
quit
