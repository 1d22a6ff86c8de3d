write wire original.w
mode delete wire
edit_click 800 600
write wire clicked.w
undo
write wire undone.w
mode delete segment
edit_cursor_absolute 700 500
edit_set_cursor_bump 100 0
edit_cursor_right
edit_click
mode cut
edit_click 1000 778
edit_cursor_absolute 1000 778
edit_click
mode delete net
edit_click 1700 200
mode delete wire
edit_click 300 700
write wire interactive.w
transcript_motion on
mode delete wire
edit_cursor_absolute 100 100
edit_click 1700 200
transcript_motion off
edit_cursor_absolute 200 200
edit_click 1700 200
