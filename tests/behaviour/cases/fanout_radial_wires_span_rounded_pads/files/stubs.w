(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  9470 9470 9046 9046)
    (net A )
    (type protect))
 (wire (path BOTTOM 60  9470 9470 9894 9894)
    (net A )
    (type protect))
# Net B 
 (wire (path BOTTOM 60  10530 10530 10106 10106)
    (net B )
    (type protect))
 (wire (path BOTTOM 60  10530 10530 10954 10954)
    (net B )
    (type protect))
# Net C 
 (wire (path TOP 60  10000 5750 10000 5290)
    (net C )
    (attr fanout))
   (via via20 10000 5290 (net C )
    (attr fanout))
# Net D 
 (wire (path TOP 60  10000 4250 10000 4710)
    (net D )
    (attr fanout))
   (via via20 10000 4710 (net D )
    (attr fanout))
)
