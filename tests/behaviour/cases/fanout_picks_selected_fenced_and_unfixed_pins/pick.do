# Which pins a fanout works on.  The fence holds U, W, X, T1, T2 and T3;
# V and T4 lie outside it; net E (W and T3) is fixed.  With X selected only
# X's pads are escaped.  With nothing selected the pins inside the fence
# are, but not those of the fixed net.  With soft fences the pins outside
# the fence are escaped too; the fixed net's never.
fence 500 300 2500 2300
fix net E
select component X
fanout
write wire selected.w
unselect all components
fanout
write wire fenced.w
set soft_fence 1
fanout
write wire soft.w
quit
