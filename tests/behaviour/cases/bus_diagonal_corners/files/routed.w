(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  2000 2000 8000 2000)
    (net D0 ))
# Net D1 
 (wire (path TOP 100  2000 2500 2000 2250 8000 2250
     8000 2500)
    (net D1 ))
# Net D2 
 (wire (path TOP 100  2000 3000 3510 3000 3510 3730
     6590 3730 6590 3000 8000 3000)
    (net D2 ))
# Net D3 
 (wire (path TOP 100  2000 3500 2790 3500 2790 3910
     7310 3910 7310 3670 8000 3670 8000 3500)
    (net D3 ))
# Net D4 
 (wire (path TOP 100  2000 4000 2000 4090 8000 4090
     8000 4000)
    (net D4 ))
# Net C0 
 (wire (path TOP 100  2000 6000 7000 6000)
    (net C0 ))
# Net C1 
 (wire (path TOP 100  2000 6500 7000 6500)
    (net C1 ))
# Net C2 
 (wire (path TOP 100  2000 7000 7000 7000)
    (net C2 ))
)
