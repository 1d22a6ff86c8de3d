(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net KEPT 
 (wire (path L2 100  2000 2000 5000 2000)
    (net KEPT ))
 (wire (path L3 100  5000 2000 8000 2000)
    (net KEPT ))
   (via thru 5000 2000 (net KEPT ))
# Net FREE 
 (wire (path L2 100  2000 5000 5000 5000)
    (net FREE ))
 (wire (path L3 100  5000 5000 8000 5000)
    (net FREE ))
   (via blind23 5000 5000 (net FREE ))
# Net LAYERS 
 (wire (path L2 100  2000 8000 5000 8000)
    (net LAYERS ))
 (wire (path L3 100  5000 8000 8000 8000)
    (net LAYERS ))
   (via thru 5000 8000 (net LAYERS ))
)
