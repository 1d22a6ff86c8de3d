(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1500  1535286 -1018580 1535286 -1032197 1531367 -1036116
     1524559 -1029308)
    (net A ))
)
