# X's fixed wire is 250.1 um wide, an odd number of steps of 0.1 um, so its
# edges lie half a step off the grid; A is routed 200 wide and 200 um is
# asked.  A's only way from U1 to U2 is over the round end of X's wire: its
# centre must stand at least 325.05 um above that end's centre, at 7425.1
# um or higher (200.05 um of copper between).  A router that kept clearance
# from X's half width rounded down took 7425.0, 199.95 um off.
route 3
check
report conflicts
write wire routed.w
quit
