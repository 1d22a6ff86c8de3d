(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net U0 
 (wire (path TOP 100  2000 2000 5860 2000 5860 2600
     9000 2600)
    (net U0 )
    (attr bus))
# Net U1 
 (wire (path TOP 100  2000 2500 5680 2500 5680 3100
     9000 3100)
    (net U1 )
    (attr bus))
# Net U2 
 (wire (path TOP 100  2000 3000 5500 3000 5500 3600
     9000 3600)
    (net U2 )
    (attr bus))
# Net U3 
 (wire (path TOP 100  2000 3500 5320 3500 5320 4100
     9000 4100)
    (net U3 )
    (attr bus))
# Net U4 
 (wire (path TOP 100  2000 4000 5140 4000 5140 4600
     9000 4600)
    (net U4 )
    (attr bus))
# Net W0 
 (wire (path TOP 100  2000 7000 5230 7000 5230 6400
     9000 6400)
    (net W0 )
    (attr bus))
# Net W1 
 (wire (path TOP 100  2000 7500 5410 7500 5410 6900
     9000 6900)
    (net W1 )
    (attr bus))
# Net W2 
 (wire (path TOP 100  2000 8000 5590 8000 5590 7400
     9000 7400)
    (net W2 )
    (attr bus))
)
