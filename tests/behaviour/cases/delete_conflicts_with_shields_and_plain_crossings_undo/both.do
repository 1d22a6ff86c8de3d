# The shielded crossing of SIG and SIG2 beside two plain nets, C and D,
# crossing on the top layer.  The first round of deleting conflicts takes
# D's run across C (freed, as a deletion is while undo records); the second
# round, for the shield runs, takes the loop piece beside X's wire and must
# not look at the run the first round freed.  Undo gives the board back
# byte for byte and redo the deletion.
check
write wire read.w
delete conflicts
write wire conflicts.w
undo
write wire undone.w
redo
write wire redone.w
quit
