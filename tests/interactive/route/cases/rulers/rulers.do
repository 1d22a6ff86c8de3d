# A ruler that is neither horizontal, vertical nor at 45 degrees, and one
# of two equal points, are refused and are no step of undo; the first
# click, each ruler added and a deletion are; hiding and showing the
# rulers are not.
edit_ruler_add 0 0 100 50
edit_ruler_add 10 10 10 10
edit_ruler_point1 0 0
ghost_ruler_add 100 100
edit_ruler_add 0 0 100 100
edit_ruler_add 0 0 0 200
edit_ruler_hide_all
edit_ruler_delete_last
edit_ruler_show_all
undo
undo
undo
undo
undo
edit_ruler_delete_all
edit_ruler_dump
