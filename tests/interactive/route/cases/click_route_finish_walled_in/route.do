# The target pad U1-2 lies under a keepout: the rest of the route cannot
# be found, and the hand-drawn part stays as it was.
define (keepout K1 (rect TOP 1060 700 1240 850))
edit_pick 540 500
edit_irt_pt 800 500
write wire picked.w
edit_finish
write wire after.w
