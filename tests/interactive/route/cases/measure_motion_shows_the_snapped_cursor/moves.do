# In the measure mode the pointer moving shows the measuring cursor at
# the point snapped to the measure grid (5 mil here): while motion is
# transcribed each motion is a "ghost_measure_cursor" line with the
# snapped point (462 803 gives 460 805); once it is off, motion journals
# nothing.
mode measure
grid measure 5
transcript_motion on
edit_cursor_absolute 462 803
transcript_motion off
edit_cursor_absolute 301 299
