(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
 (wire (path M2 400  1500 1000 1500 3000)
    (net VDD )
    (type protect))
 (wire (path M2 400  1500 3000 1500 5000)
    (net VDD )
    (type protect))
 (wire (path M1 300  3200 3000 1500 3000 (trail_ext 250))
    (net VDD )
    (type protect))
   (via via20 1500 3000 (net VDD )
    (type protect))
# Net GND 
 (wire (path M2 400  6500 1000 6500 3000)
    (net GND )
    (type protect))
 (wire (path M2 400  6500 3000 6500 5000)
    (net GND )
    (type protect))
 (wire (path M1 300  4800 3000 6500 3000 (trail_ext 250))
    (net GND )
    (type protect))
   (via via20 6500 3000 (net GND )
    (type protect))
# Net SIG 
 (wire (path M2 300  2500 3000 2500 4500 (lead_ext 50))
    (net SIG ))
# Net FAR 
 (wire (path M2 300  5000 1000 5000 2000)
    (net FAR ))
)
