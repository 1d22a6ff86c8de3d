(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path TOP 100  2000 5000 10000 5000)
    (net SIG ))
# Net GND 
 (wire (path TOP 100 3000 5180 9000 5180)
  (shield SIG ) (net GND )
 )
 (wire (path TOP 100 3000 4640 9000 4640)
  (shield SIG ) (net GND )
 )
 (wire (path BOTTOM 100 3000 5000 9000 5000)
  (shield SIG ) (net GND )
 )
 (wire (path TOP 100 3000 4460 9000 4460)
  (shield SIG ) (net GND )
 )
 (wire (path TOP 100  3000 5560 9000 5560)
    (net GND ))
 (wire (path TOP 100  3000 6000 9000 6000)
    (net GND ))
)
