(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 80  9250 8000 9730 8000)
    (net A )
    (attr fanout))
 (wire (path TOP 80  25000 8000 24520 8000)
    (net A )
    (attr fanout))
   (via via20 9730 8000 (net A )
    (attr fanout))
   (via via20 24520 8000 (net A )
    (attr fanout))
# Net B 
 (wire (path TOP 80  5000 16000 25000 16000)
    (net B ))
)
