(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  9840 2000 9840 8160 10440 8160
     10440 8670 13840 12070 13840 15000)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  10160 2000 10160 7840 10760 7840
     10760 8530 14160 11930 14160 15000)
    (net N1 )
    (type fix))
)
