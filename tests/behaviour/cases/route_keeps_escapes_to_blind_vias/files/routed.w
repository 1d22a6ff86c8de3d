(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 60  10000 10000 10000 10401)
    (net S )
    (attr fanout))
 (wire (path TOP 60  10000 15599 10000 16000)
    (net S )
    (attr fanout))
 (wire (path IN1 60  10000 10401 10000 15599)
    (net S ))
   (via blind20 10000 10401 (net S )
    (attr fanout))
   (via blind20 10000 15599 (net S )
    (attr fanout))
)
