(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 3000 2000 8000)
    (net A ))
 (wire (path BOTTOM 100  2000 8000 6000 8000 6000 3000)
    (net A ))
   (via via_round_30 6000 3000 (net A ))
   (via via_round_30 2000 8000 (net A ))
   (via via_round_30 15000 12000 (net Orphan_net )
    (type protect))
# Special Net 
   (via via_round_30 17000 12000 (net sp_net5 ))
# Special Net 
 (wire (path BOTTOM 100  12000 10000 16000 10000)
    (net sp_net3 ))
)
