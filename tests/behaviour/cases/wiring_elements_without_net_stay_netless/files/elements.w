(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 3000 6000 3000)
    (net A ))
# Net B 
 (wire (path TOP 100  14000 3000 14000 8000)
    (net B ))
# Special Net 
   (via via_round_30 17000 10000 (net sp_net3 ))
# Special Net 
 (wire (path BOTTOM 100  2000 10000 8000 10000)
    (net sp_net4 ))
)
