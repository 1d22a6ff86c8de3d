(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net "Net-(D1-Pad1)" 
 (wire (path F.Cu 10000  1011300 -1000000 1011300 -1015000 1054800 -1015000
     1054800 -1000000)
    (net "Net-(D1-Pad1)" ))
)
