(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect TOP 12450 13900 12550 14000)
    (net SIG1 )
    (type normal)
    (io_port normal p1)
   )
   (wire (rect TOP 1000 6450 1100 6550)
    (net SIG2 )
    (type normal)
    (io_port normal p2)
   )
)
