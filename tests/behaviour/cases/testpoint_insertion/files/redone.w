(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net PUSH 
 (wire (path TOP 100  3000 3000 6000 3000)
    (net PUSH ))
 (wire (path BOTTOM 100  6000 3000 11000 3000)
    (net PUSH ))
   (via via30 6000 3000 (net PUSH )
    (attr test))
# Net MIDDLE 
 (wire (path TOP 100  3000 7000 7000 7000)
    (net MIDDLE ))
 (wire (path TOP 100  7000 7000 11000 7000)
    (net MIDDLE ))
   (via via30 7000 7000 (net MIDDLE )
    (attr test))
# Net NEAR 
 (wire (path TOP 100  3000 7500 6000 7500)
    (net NEAR ))
 (wire (path TOP 100  6000 7500 11000 7500)
    (net NEAR ))
   (via via30 6000 7500 (net NEAR )
    (attr test))
# Net OWN_GRID 
 (wire (path BOTTOM 100  3000 11200 7200 11200)
    (net OWN_GRID ))
 (wire (path BOTTOM 100  7200 11200 11000 11200)
    (net OWN_GRID ))
   (via via30 7200 11200 (net OWN_GRID )
    (attr test))
# Net BACK 
 (wire (path BOTTOM 100  15000 3000 19000 3000)
    (net BACK ))
 (wire (path BOTTOM 100  19000 3000 23000 3000)
    (net BACK ))
   (via tpb 19000 3000 (net BACK )
    (attr test))
# Net EXEMPT 
 (wire (path TOP 100  15000 15000 23000 15000)
    (net EXEMPT ))
# Net CROSSED 
 (wire (path TOP 100  3000 17000 6500 17000)
    (net CROSSED ))
 (wire (path TOP 100  6500 17000 11000 17000)
    (net CROSSED ))
   (via via30 6500 17000 (net CROSSED )
    (attr test))
# Net UNDER 
 (wire (path BOTTOM 100  7000 16000 7000 18000)
    (net UNDER ))
# Net BESIDE 
 (wire (path TOP 100  3000 13250 6720 13250 6720 13500
     7000 13500)
    (net BESIDE ))
 (wire (path TOP 100  7000 13500 7280 13500 7280 13250
     11000 13250)
    (net BESIDE ))
   (via via30 7000 13500 (net BESIDE )
    (attr test))
)
