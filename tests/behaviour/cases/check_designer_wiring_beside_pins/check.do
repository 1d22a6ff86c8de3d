# Two wires each pass a round pad 199.867 from it where 200 is asked: net
# D's wire is the router's to move, net C's came with the design as routed
# (type route), as fixed as the pad beside it.  A check leaves pairs of two
# fixed objects out until protected wiring is asked for; the editor that
# imports the session counts both.  A keepout is as fixed: a wire of each
# net runs into it, and the first check finds D's there, the second C's too.
check
check_type (include protected)
check
quit
