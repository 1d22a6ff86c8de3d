# Two parts carry polygon keepouts whose boxes reach far past them: L1 an
# L-shaped place keepout over (200..1200, 200..500) and (200..500,
# 200..1200), K1 a wedge (1600,200) (2800,200) (1600,1200).  R1 stands in
# the L's empty corner and is placed well; R2 stands on the L.  Net C's
# wire runs inside the wedge and conflicts; net B runs straight at y 1100,
# in the wedge's box and past its slope (x 1720 there), and is clear.
# Moved, the wedge is built again where K1 stands and still bars only its
# outline: B stays clear, C still conflicts, and R2, moved into the L's
# corner, is placed well too.
check_type (include place)
check
report conflicts conflicts.txt
route 2
write wire routed.w
place K1 1500 300 front 0
place R2 800 800 front 0
check
report conflicts moved.txt
quit
