set_resistance 0.094250 find(net, "VCC")
set_resistance 0.080750 find(net, "GND")
set_resistance 0.051350 find(net, "SIG1")
set_resistance 0.068780 find(net, "SIG2")
