(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 44140 67055 44140)
    (net A ))
# Net B 
 (wire (path TOP 1800  82203 110000 110000 110000)
    (net B ))
 (wire (path BOTTOM 1800  82203 110000 82203 60402)
    (net B ))
 (wire (path TOP 1800  82203 60402 69014 60402)
    (net B ))
   (via via600 82203 110000 (net B ))
   (via via600 82203 60402 (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 35429 110000 35429 55453
     55742 55453)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 10000 91503 10000 91503 73516
     62202 73516 54343 65657)
    (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 110000 80971 53234 80971
     53234 75571)
    (net E ))
)
