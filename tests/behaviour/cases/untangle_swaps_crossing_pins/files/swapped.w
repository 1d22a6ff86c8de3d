(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net INM 
 (wire (path TOP 100  8500 7250 7500 7250 7500 7570
     7320 7570 7320 7750 7000 7750 7000 6750
     4400 6750)
    (net INM ))
# Net INP 
 (wire (path TOP 100  8500 7750 7500 7750 7500 8250
     4400 8250)
    (net INP ))
)
