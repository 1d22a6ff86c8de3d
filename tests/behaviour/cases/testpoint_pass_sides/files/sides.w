(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net UNSET 
 (wire (path TOP 100  3000 3000 7000 3000)
    (net UNSET ))
 (wire (path BOTTOM 100  7000 3000 11000 3000)
    (net UNSET ))
   (via via30 7000 3000 (net UNSET )
    (attr test))
# Net BACK 
 (wire (path TOP 100  3000 7000 7000 7000)
    (net BACK ))
 (wire (path BOTTOM 100  7000 7000 11000 7000)
    (net BACK ))
   (via via30 7000 7000 (net BACK )
    (attr test))
# Net FRONT 
 (wire (path TOP 100  3000 11000 7000 11000)
    (net FRONT ))
 (wire (path BOTTOM 100  7000 11000 11000 11000)
    (net FRONT ))
   (via via30 7000 11000 (net FRONT )
    (attr test))
# Net BOTH 
 (wire (path TOP 100  3000 15000 7000 15000)
    (net BOTH ))
 (wire (path BOTTOM 100  7000 15000 11000 15000)
    (net BOTH ))
   (via via30 7000 15000 (net BOTH )
    (attr test))
# Net PIN_FRONT 
 (wire (path TOP 100  15000 3000 23000 3000)
    (net PIN_FRONT ))
 (test_points
  (point 7000 3000 back (net UNSET ))
  (point 7000 7000 back (net BACK ))
  (point 7000 11000 front (net FRONT ))
  (point 7000 15000 back (net BOTH ))
  (point 23000 3000 front (net PIN_FRONT ))
 )
)
