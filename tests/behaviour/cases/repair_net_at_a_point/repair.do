# Each of SIG and OTHER is wired twice between its two pins.  A click on
# empty board picks nothing, one on the pin of FREE finds no net there; the
# repair mode asks first (a batch run agrees);
# a click on SIG's straight wire repairs SIG alone, which keeps one of its
# two ways; a box over both nets repairs OTHER too.
edit_repair_net 1500 1000
edit_repair_net 2800 200
mode repair net
edit_repair_net 1500 700
write wire sig_repaired.w
edit_repair_net 0 0 3000 1500
write wire both_repaired.w
quit
