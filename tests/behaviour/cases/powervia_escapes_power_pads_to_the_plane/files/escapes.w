(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  5000 10400 5000 10900)
    (net GND )
    (attr fanout))
 (wire (path TOP 100  11500 6750 10850 6750)
    (net GND )
    (attr fanout))
   (via via_round_30 5000 10900 (net GND )
    (attr fanout) (contact IN2))
   (via via_round_30 10850 6750 (net GND )
    (attr fanout) (contact IN2))
)
