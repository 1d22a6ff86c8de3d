# A crosses B on the top layer on its way to its via, which stands just
# above B; C hangs down over the via, nearer to the room round the via's
# far side than its clearance.  The single-crossing move takes the
# crossing over the via and B goes round the via's far side: C, which a
# push can move, gives way to it, and nothing crosses or comes too close
# any more.
set uncross 24
check
untangle
check
write wire untangled.w
quit
