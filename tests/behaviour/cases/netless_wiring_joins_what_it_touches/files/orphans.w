(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  3000 3000 5500 3000)
    (net A ))
# Net B 
 (wire (path TOP 100  3000 8000 3000 5000 8000 5000
     8000 3000)
    (net B ))
# Net Orphan_net 
 (wire (path TOP 100  15000 12000 18000 12000)
    (net Orphan_net )
    (type protect))
# Special Net 
 (wire (path BOTTOM 100  15000 3000 18000 3000)
    (net sp_net3 ))
)
