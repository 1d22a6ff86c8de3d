(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net TEE 
 (wire (path TOP 100  7000 4400 7000 4000 2000 4000)
    (net TEE ))
 (wire (path TOP 100  7000 4400 7000 4000 12000 4000)
    (net TEE ))
# Net FORK 
 (wire (path TOP 100  2000 12000 8000 12000 8000 15000
     12000 15000)
    (net FORK ))
 (wire (path TOP 100  2000 12000 8000 12000 8000 9000
     12000 9000)
    (net FORK ))
)
