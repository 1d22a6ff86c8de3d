(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  17000 10000 10954 10000 10954 10954)
    (net A ))
 (wire (path TOP 60  10530 10530 10954 10954)
    (net A )
    (type protect))
# Net B 
 (wire (path TOP 60  3000 10000 3000 9894 9894 9894)
    (net B ))
 (wire (path TOP 60  9470 9470 9894 9894)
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
