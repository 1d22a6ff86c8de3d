# With "set muscle_push on" the muscle passes ask their push: a
# connection's new way may come too close to other wiring, which is then
# pushed round it, and a connection that was clean keeps its new way only
# where the push leaves it clear.  The board routes whole.
check
set muscle_push on
route 25
clean 2
check
quit
