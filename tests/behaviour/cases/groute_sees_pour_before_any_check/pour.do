# A GND pour on TOP covers the SIG1 pad of R1 (an SMD pad on TOP): the
# global router finds that pad blocked on a board just loaded, as it does
# after a check and as the detail router meets it.
cb_groute 1
check
cb_groute 1
quit
