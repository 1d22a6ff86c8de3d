(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  17000 10000 17000 9894 9894 9894)
    (net A ))
 (wire (path BOTTOM 60  9470 9470 9894 9894)
    (net A )
    (type protect))
# Net B 
 (wire (path BOTTOM 60  3000 10000 3000 10106 10106 10106)
    (net B ))
 (wire (path BOTTOM 60  10530 10530 10106 10106)
    (net B )
    (type protect))
# Net C 
 (wire (path TOP 60  10000 5750 10000 5290 17000 5290
     17000 5000)
    (net C ))
# Net D 
 (wire (path TOP 60  10000 4250 10000 5000 3000 5000)
    (net D ))
)
