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
    (net N1 ))
# Net P2 
 (wire (path TOP 80  19840 2000 19840 8160 20440 8160
     20440 8670 23840 12070 23840 15000)
    (net P2 ))
# Net N2 
 (wire (path TOP 80  20160 2000 20160 7840 20760 7840
     20760 8530 24160 11930 24160 15000)
    (net N2 )
    (type fix))
)
