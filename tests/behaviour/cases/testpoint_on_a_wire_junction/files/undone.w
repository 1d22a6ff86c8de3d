(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net TEE 
 (wire (path TOP 100  5000 1000 7000 3000)
    (net TEE ))
 (wire (path TOP 100  7000 3000 7200 3000 9200 5000)
    (net TEE ))
 (wire (path TOP 100  7000 3000 5000 5000)
    (net TEE ))
)
