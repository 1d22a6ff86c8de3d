(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SHIFTED 
 (wire (path L1 100  2000 5000 5000 5000)
    (net SHIFTED ))
 (wire (path L2 100  5000 5000 8000 5000)
    (net SHIFTED ))
   (via thru 5000 5000 (net SHIFTED ))
# Net ONGRID 
 (wire (path L1 100  2000 8000 5000 8000)
    (net ONGRID ))
 (wire (path L2 100  5000 8000 8000 8000)
    (net ONGRID ))
   (via thru 5000 8000 (net ONGRID ))
)
