# S's wire crosses X's protected wire.  Undoing the conflict delete makes
# S's wire again, then the marker of the crossing; deleting S2 then takes
# the wire and its marker with it, so that nothing reads the marker of a
# wire that is gone, and the check finds no conflict left.
check
delete conflicts
undo
delete component S2
check
write wire deleted.w
quit
