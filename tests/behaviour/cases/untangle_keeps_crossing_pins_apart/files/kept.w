(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net INM 
 (wire (path TOP 100  8500 7750 7000 7750 7000 6750
     4400 6750)
    (net INM ))
# Net INP 
 (wire (path TOP 100  8500 7250 7500 7250 7500 8250
     4400 8250)
    (net INP ))
# Net BN 
 (wire (path TOP 100  11500 7250 13000 7250 13000 6250
     15600 6250)
    (net BN ))
# Net BP 
 (wire (path TOP 100  11500 6750 12500 6750 12500 7750
     15600 7750)
    (net BP ))
)
