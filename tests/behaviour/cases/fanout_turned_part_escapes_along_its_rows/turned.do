# Q, a quad flat part of three pads a side, is turned 135 degrees on a
# board with a plane layer: its rows run across the board's axes.  Every
# pad is escaped along its own long axis, out of the part by the pad's
# outer end (away from the part's centre), with its via on that line
# beyond the pad; a neighbour's via stands farther out where two would
# touch.
fanout
write wire turned.w
quit
