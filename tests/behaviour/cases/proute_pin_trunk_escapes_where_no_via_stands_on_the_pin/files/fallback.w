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
 (wire (path M2 300  2849 3000 1200 3000 (lead_ext 250))
    (net VDD )
    (type protect))
 (wire (path M1 300  2849 3000 3200 3000 (lead_ext 100))
    (net VDD )
    (type protect)
    (attr fanout))
   (via via20 2849 3000 (net VDD )
    (type protect)
    (attr fanout))
# Net SIG 
 (wire (path M1 100  2200 1000 2200 5000)
    (net SIG )
    (type protect))
# Net BLK2 
 (wire (path M2 100  3200 2500 3200 3500)
    (net BLK2 )
    (type protect))
)
