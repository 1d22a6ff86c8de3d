(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect TOP 17000 4750 17500 5250)
    (net N1 )
    (type normal)
    (io_port normal p1)
   )
)
