# SA runs on TOP from J1-1 along y 500, down x 900 and along y 1000 to
# J2-1.  A shift-click on its middle leg moves the whole wire to BOTTOM;
# a plain click moves only the leg.  The journal holds the words the
# releases ran, and replaying it writes the same files.
write wire original.w
edit_change_layer_params (layer BOTTOM)
mode change_layer
demo_event 0 1 900 750 1 1 0 0 0
demo_event 0 2 900 750 1 1 0 0 0
write wire whole_moved.w
undo
write wire whole_undone.w
demo_event 0 1 900 750 1 0 0 0 0
demo_event 0 2 900 750 1 0 0 0 0
write wire middle_moved.w
