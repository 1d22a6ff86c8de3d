(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 60  10000 10310 10000 10000)
    (net S )
    (attr fanout))
 (wire (path TOP 60  10000 16000 10000 15690)
    (net S )
    (attr fanout))
 (wire (path IN1 60  10000 15690 10000 10310)
    (net S ))
   (via blind20 10000 10310 (net S )
    (attr fanout))
   (via blind20 10000 15690 (net S )
    (attr fanout))
)
