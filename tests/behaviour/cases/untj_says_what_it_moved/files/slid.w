(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net TEE 
 (wire (path TOP 100  7000 4400 7000 4000 2000 4000)
    (net TEE ))
 (wire (path TOP 100  7000 4400 7000 4000 12000 4000)
    (net TEE ))
)
