# The session's pin_placement section drops the same copies as one.pin.
report component U1 session_u1.rpt
report component U4 session_u4.rpt
quit
