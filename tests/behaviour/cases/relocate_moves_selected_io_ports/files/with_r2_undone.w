(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect TOP 11450 13900 11550 14000)
    (net SIG1 )
    (type normal)
    (io_port normal p1)
   )
   (wire (rect TOP 0 6450 100 6550)
    (net SIG2 )
    (type normal)
    (io_port normal p2)
   )
)
