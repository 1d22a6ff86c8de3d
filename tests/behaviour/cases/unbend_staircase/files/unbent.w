(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 2000 6190 4600 6190
     4600 5000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 8000 4570 6750 11500 6750)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  1850 5000 1850 5500)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5000 7250 5000 9600)
    (net SIG2 ))
)
