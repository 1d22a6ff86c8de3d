(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
 (wire (path M2 400  1200 1000 1200 3000)
    (net VDD )
    (type protect))
 (wire (path M2 400  1200 3000 1200 6000)
    (net VDD )
    (type protect))
 (wire (path M2 250  3200 3000 1200 3000 (lead_ext 225))
    (net VDD )
    (type protect))
   (via via20 3200 3000 (net VDD )
    (type protect)
    (attr fanout))
# Net SIG 
 (wire (path M1 100  2200 1000 2200 5000)
    (net SIG )
    (type protect))
)
