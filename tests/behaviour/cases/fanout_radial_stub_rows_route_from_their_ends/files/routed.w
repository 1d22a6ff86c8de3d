(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 60  15000 7900 10904 7900 10904 9916)
    (net N1 ))
 (wire (path TOP 60  10494 9506 10904 9916)
    (net N1 )
    (type protect))
# Net N2 
 (wire (path TOP 60  15000 8500 11264 8500 11264 10057
     10763 10057)
    (net N2 ))
 (wire (path TOP 60  10353 9647 10763 10057)
    (net N2 )
    (type protect))
# Net N3 
 (wire (path TOP 60  15000 9100 11504 9100 11504 10198
     10622 10198)
    (net N3 ))
 (wire (path TOP 60  10212 9788 10622 10198)
    (net N3 )
    (type protect))
# Net N4 
 (wire (path TOP 60  15000 9700 11984 9700 11984 10340
     10480 10340)
    (net N4 ))
 (wire (path TOP 60  10070 9930 10480 10340)
    (net N4 )
    (type protect))
# Net N5 
 (wire (path TOP 60  15000 10300 12944 10300 12944 10480
     10340 10480)
    (net N5 ))
 (wire (path TOP 60  9930 10070 10340 10480)
    (net N5 )
    (type protect))
# Net N6 
 (wire (path TOP 60  15000 10900 10198 10900 10198 10622)
    (net N6 ))
 (wire (path TOP 60  9788 10212 10198 10622)
    (net N6 )
    (type protect))
# Net N7 
 (wire (path TOP 60  15000 11500 10057 11500 10057 10763)
    (net N7 ))
 (wire (path TOP 60  9647 10353 10057 10763)
    (net N7 )
    (type protect))
# Net N8 
 (wire (path TOP 60  15000 12100 9916 12100 9916 10904)
    (net N8 ))
 (wire (path TOP 60  9506 10494 9916 10904)
    (net N8 )
    (type protect))
)
