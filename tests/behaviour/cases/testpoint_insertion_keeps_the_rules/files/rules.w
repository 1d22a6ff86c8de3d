(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net PLAIN 
 (wire (path TOP 100  3000 3000 7000 3000)
    (net PLAIN ))
 (wire (path TOP 100  7000 3000 11000 3000)
    (net PLAIN ))
   (via via30 7000 3000 (net PLAIN )
    (attr test))
# Net OFF_GRID 
 (wire (path TOP 100  3000 5000 6000 5000)
    (net OFF_GRID ))
 (wire (path BOTTOM 100  6000 5000 11000 5000)
    (net OFF_GRID ))
   (via via30 6000 5000 (net OFF_GRID )
    (attr test))
# Net OWN_GRID 
 (wire (path BOTTOM 100  3000 7000 6920 7000 6920 7200
     7200 7200)
    (net OWN_GRID ))
 (wire (path BOTTOM 100  7200 7200 7480 7200 7480 7000
     11000 7000)
    (net OWN_GRID ))
   (via via30 7200 7200 (net OWN_GRID )
    (attr test))
# Net BACK 
 (wire (path TOP 100  3000 9000 7000 9000)
    (net BACK ))
 (wire (path BOTTOM 100  7000 9000 11000 9000)
    (net BACK ))
   (via via30 7000 9000 (net BACK )
    (attr test))
# Net BOTH 
 (wire (path BOTTOM 100  3000 11000 7000 11000)
    (net BOTH ))
 (wire (path BOTTOM 100  7000 11000 11000 11000)
    (net BOTH ))
   (via via30 7000 11000 (net BOTH )
    (attr test))
# Net CLOSE_A 
 (wire (path TOP 100  3000 13000 7000 13000)
    (net CLOSE_A ))
 (wire (path TOP 100  7000 13000 11000 13000)
    (net CLOSE_A ))
   (via via30 7000 13000 (net CLOSE_A )
    (attr test))
# Net CLOSE_B 
 (wire (path TOP 100  3000 13600 5220 13600 5220 13500
     5500 13500)
    (net CLOSE_B ))
 (wire (path TOP 100  5500 13500 5780 13500 5780 13600
     11000 13600)
    (net CLOSE_B ))
   (via via30 5500 13500 (net CLOSE_B )
    (attr test))
# Net WIDE 
 (wire (path TOP 100  3000 17000 7500 17000)
    (net WIDE ))
 (wire (path TOP 100  7500 17000 11000 17000)
    (net WIDE ))
   (via via30 7500 17000 (net WIDE )
    (attr test))
# Net EXEMPT 
 (wire (path TOP 100  3000 20000 11000 20000)
    (net EXEMPT ))
# Net OFFSET 
 (wire (path TOP 100  3000 22250 7250 22250)
    (net OFFSET ))
 (wire (path TOP 100  7250 22250 11000 22250)
    (net OFFSET ))
   (via via30 7250 22250 (net OFFSET )
    (attr test))
# Net SHOVE 
 (wire (path TOP 100  6000 25000 3000 25000)
    (net SHOVE ))
 (wire (path BOTTOM 100  6000 25000 11000 25000)
    (net SHOVE ))
   (via via30 6000 25000 (net SHOVE )
    (attr test))
# Net BLOCK 
 (wire (path BOTTOM 100  5800 23800 5800 24720 5720 24720
     5720 25280 5800 25280 5800 26200)
    (net BLOCK ))
 (test_points
  (point 7000 3000 front (net PLAIN ))
  (point 6000 5000 front (net OFF_GRID ))
  (point 7200 7200 front (net OWN_GRID ))
  (point 7000 9000 back (net BACK ))
  (point 7000 11000 back (net BOTH ))
  (point 7000 13000 front (net CLOSE_A ))
  (point 5500 13500 front (net CLOSE_B ))
  (point 7500 17000 front (net WIDE ))
  (point 7250 22250 front (net OFFSET ))
  (point 6000 25000 front (net SHOVE ))
 )
)
