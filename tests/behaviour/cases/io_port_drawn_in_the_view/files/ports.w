(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  17000 11000 17000 12000 17400 12000
     17400 11600 17800 11600 17800 11000 17000 11000)
     (poly BOTTOM 0  17000 11000 17000 12000 17400 12000
     17400 11600 17800 11600 17800 11000 17000 11000)
    (net GND )
    (type normal)
    (io_port normal drawn)
   )
)
