# The pointer moving while a route is drawn shows what a click would do
# and changes nothing: with the ghosts computed without graphics, a pick
# on R1-1 (net A), then motion onto the target R2-1 (a click there would
# close the connection) and onto a bare point journal "ghost_edit" with
# the snapped pointer while motion is transcribed, and leave the wiring as
# the pick left it.  The word typed does the same.  An undo after a route
# point takes back the point, not a motion.
mode edit
edit_click 460 500
write wire picked.w
transcript_motion on
edit_cursor_absolute 500 960
edit_cursor_absolute 460 800
transcript_motion off
edit_cursor_absolute 460 700
write wire moved.w
sh cmp picked.w moved.w
ghost_edit 500 960
ghost_edit_with_cut 460 800 460 500
ghost_finish_target 500 960
ghost_via_site 460 800
ghost_start_bus 460 800
ghost_measure_cursor 460 800
write wire typed.w
sh cmp picked.w typed.w
edit_click 460 800
write wire point.w
undo
write wire undone.w
sh cmp picked.w undone.w
