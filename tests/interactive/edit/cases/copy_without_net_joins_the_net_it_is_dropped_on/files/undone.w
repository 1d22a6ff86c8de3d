(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  10500 9000 12500 9000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  10500 5000 12500 5000)
    (net SIG1 ))
   (wire (rect TOP 7000 4000 8000 6000)
    (net SIG1 )
    (type normal)
   )
# Special Net 
   (wire (rect TOP 7000 4000 8000 6000)
    (net sp_net1 )
    (type normal)
   )
)
