(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L2 100  11000 3230 11988 3230 11988 3000)
    (net A ))
 (wire (path L2 100  11000 3000 11000 3230)
    (net A ))
 (wire (path L1 100  2050 3000 11000 3000)
    (net A ))
 (wire (path L2 100  11000 3230 11000 8000)
    (net A ))
 (wire (path L1 100  11988 3000 22000 3000)
    (net A ))
   (via via20 11000 3000 (net A ))
   (via via20 11988 3000 (net A ))
   (via via20 11000 8000 (net A ))
)
