(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net INNER 
 (wire (path L2 100  2000 5000 5000 5000)
    (net INNER ))
 (wire (path L3 100  5000 5000 8000 5000)
    (net INNER ))
   (via blind23 5000 5000 (net INNER ))
# Net OUTER 
 (wire (path L1 100  2000 8000 5000 8000)
    (net OUTER ))
 (wire (path L4 100  5000 8000 8000 8000)
    (net OUTER ))
   (via thru 5000 8000 (net OUTER ))
)
