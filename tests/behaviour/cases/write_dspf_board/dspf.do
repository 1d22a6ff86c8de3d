write dspf (use_routed_wires_only) open.dspf
route 5
write dspf (use_r) routed.dspf
write dspf (selected) none.dspf
write dspf (bogus) bad.dspf
