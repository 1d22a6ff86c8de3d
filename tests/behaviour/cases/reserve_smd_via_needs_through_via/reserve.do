# The only via spans TOP alone: there is no via to keep room for, and no
# area is made.
reserve smd_via
quit
