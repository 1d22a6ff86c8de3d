(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net "Net-(D1-Pad1)" 
 (wire (path F.Cu 10000  1054700 -1000000 1054700 -1005501 1030000 -1005501
     1030000 -1010000 1020000 -1000000 1011300 -1000000)
    (net "Net-(D1-Pad1)" ))
)
