(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect TOP 11450 14900 11550 15000)
    (net SIG1 )
    (type normal)
    (io_port normal p1)
   )
   (wire (rect TOP 0 7450 100 7550)
    (net SIG2 )
    (type normal)
    (io_port normal p2)
   )
)
