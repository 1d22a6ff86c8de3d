# Q, a quad flat part of three pads a side, is turned 135 degrees on a
# board with a plane layer: its rows run across the board's axes.  The
# pad in the middle of each row is escaped along its own long axis, out
# of the part by the pad's outer end (away from the part's centre), with
# its via on that line beyond the pad.  The pads at the ends of the rows
# stand outermost on the board's axes, where the sides their place there
# gives close half of every way across their rows: each leaves straight
# out along its board row or column instead, away from the part.
fanout
write wire turned.w
quit
