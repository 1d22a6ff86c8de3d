(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net BOTH_SIDES 
 (wire (path BOTTOM 100  3000 3000 7000 3000)
    (net BOTH_SIDES ))
 (wire (path BOTTOM 100  7000 3000 11000 3000)
    (net BOTH_SIDES ))
   (via tpb 7000 3000 (net BOTH_SIDES )
    (attr test))
# Net UPPER 
 (wire (path TOP 100  3000 7000 7000 7000)
    (net UPPER ))
 (wire (path TOP 100  7000 7000 11000 7000)
    (net UPPER ))
   (via tpt 7000 7000 (net UPPER )
    (attr test))
# Net BACK_ONLY 
 (wire (path BOTTOM 100  15000 3000 23000 3000)
    (net BACK_ONLY ))
# Net FRONT_ONLY 
 (wire (path TOP 100  15000 7000 19000 7000)
    (net FRONT_ONLY ))
 (wire (path TOP 100  19000 7000 23000 7000)
    (net FRONT_ONLY ))
   (via tpt 19000 7000 (net FRONT_ONLY )
    (attr test))
)
