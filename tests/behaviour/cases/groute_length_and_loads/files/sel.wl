set_load 4.915200e+04 find(net, "SIG1")
set_resistance 0.061440 find(net, "SIG1")
