(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 100  3000 3000 2000 3000)
    (net A ))
 (wire (path M1 100  3000 3000 9000 3000)
    (net A ))
# Special Net 
 (wire (path M2 100  12000 7000 12000 9000)
    (net sp_net3 ))
 (wire (path M2 100  10000 8000 14000 8000)
    (net sp_net3 ))
   (via via_round_30 14000 8000 (net sp_net3 ))
# Special Net 
   (via via_round_30 18000 14000 (net sp_net4 ))
# Special Net 
 (wire (path M2 100  12000 2000 17000 2000)
    (net sp_net5 ))
 (wire (path M2 100  17000 2000 17000 6000)
    (net sp_net5 ))
# Special Net 
 (wire (path M1 100  15000 10000 15000 13000)
    (net sp_net6 ))
)
