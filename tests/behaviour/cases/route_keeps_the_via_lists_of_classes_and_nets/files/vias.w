(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ONLY34 
 (wire (path BOTTOM 100  15360 3000 16000 3000)
    (net ONLY34 ))
 (wire (path TOP 100  4000 3000 15360 3000)
    (net ONLY34 ))
   (via via34 15360 3000 (net ONLY34 ))
# Net BOTH 
 (wire (path BOTTOM 100  15300 7000 16000 7000)
    (net BOTH ))
 (wire (path TOP 100  4000 7000 15300 7000)
    (net BOTH ))
   (via via40 15300 7000 (net BOTH ))
# Net ONLY40 
 (wire (path BOTTOM 100  15300 11000 16000 11000)
    (net ONLY40 ))
 (wire (path TOP 100  4000 11000 15300 11000)
    (net ONLY40 ))
   (via via40 15300 11000 (net ONLY40 ))
# Net OWN34 
 (wire (path BOTTOM 100  15360 15000 16000 15000)
    (net OWN34 ))
 (wire (path TOP 100  4000 15000 15360 15000)
    (net OWN34 ))
   (via via34 15360 15000 (net OWN34 ))
)
