(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect BOTTOM 16000 2000 17000 3000)
    (net VCC )
    (type protect)
   )
# Net SIG1 
 (wire (path TOP 100  5400 5000 7500 5000)
    (net SIG1 ))
# Special Net 
   (wire (poly BOTTOM 0  1000 12000 3000 12000 3000 14000
     1000 12000)
    (net sp_net3 )
    (type normal)
   )
)
