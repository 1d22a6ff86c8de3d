(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (via via_round_30 2000 5000 (net VCC ))
   (via via_round_30 2000 10400 (net GND ))
   (via via_round_30 5400 7750 (net SIG1 ))
   (via via_round_30 5000 7250 (net SIG2 ))
)
