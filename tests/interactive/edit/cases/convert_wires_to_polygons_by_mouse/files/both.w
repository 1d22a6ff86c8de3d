(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly M1 0  2900 3100 2900 2900 8900 2900
     9100 2900 9100 3100 9100 5900 14900 5900
     14900 2900 15100 2900 15100 5900 15100 6100
     14900 6100 9100 6100 8900 6100 8900 5900
     8900 3100 2900 3100)
    (net A )
    (type normal)
   )
   (wire (poly M2 0  2900 11100 15100 11100 15100 10900
     2900 10900 2900 11100)
    (net B )
    (type normal)
   )
)
