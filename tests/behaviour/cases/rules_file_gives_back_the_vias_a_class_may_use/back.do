# The same board without the via lists: running the rules file gives them
# back to the class and the net.
do vias.rul
write rules again.rul
quit
