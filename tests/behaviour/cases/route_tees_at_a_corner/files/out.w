(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net TEE 
 (wire (path TOP 100  4000 4000 10000 4000)
    (net TEE )
    (type protect))
 (wire (path TOP 100  10000 4000 10000 1000)
    (net TEE ))
 (wire (path TOP 100  10000 4000 10000 10000)
    (net TEE )
    (type protect))
)
