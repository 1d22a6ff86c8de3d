# Each net faces a keepout across its straight line.  The keepout on the
# top layer is passed underneath at first and around once the search
# widens to its walls; the keepout on every layer is gone around.  Neither
# wire comes nearer a keepout than the clearance.
route 5
check
write wire out.w
quit
