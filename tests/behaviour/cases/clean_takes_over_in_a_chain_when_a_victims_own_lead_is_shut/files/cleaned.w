(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2032  90000 90000 71213 71213)
    (net N1 ))
# Net N3 
 (wire (path TOP 2032  59540 98000 138770 98000 138770 58770
     131213 51213)
    (net N3 ))
# Net N5 
 (wire (path TOP 2032  158000 39540 158000 29428 109428 29428
     109428 78000 119540 78000)
    (net N5 ))
)
