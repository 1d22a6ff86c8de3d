(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path L1 1500  0 0 30000 0)
    (net A ))
 (wire (path L2 1500  30000 0 30000 10000 20000 10000)
    (net A ))
 (wire (path L1 1500  30000 0 60000 0)
    (net A ))
   (via blind 30000 0 (net A ))
)
