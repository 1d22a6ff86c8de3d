write dspf net.dspf
quit
