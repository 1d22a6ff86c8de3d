(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net IO 
 (wire (path M1 100  3000 3000 9000 3000)
    (net IO ))
   (wire (rect M1 8950 8900 9050 9000)
    (net IO )
    (type normal)
    (io_port normal p1)
   )
   (wire (rect M1 8950 1000 9050 1100)
    (net IO )
    (type normal)
    (io_port normal p2)
   )
)
