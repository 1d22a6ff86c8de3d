(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net "Net-(D1-Pad1)" 
 (wire (path F.Cu 10000  1011300 -1000000 1030000 -1000000 1030000 -1020000)
    (net "Net-(D1-Pad1)" ))
 (wire (path B.Cu 10000  1030000 -1020000 1045000 -1020000)
    (net "Net-(D1-Pad1)" ))
   (via Via[0-1]_600:400_um 1030000 -1020000 (net "Net-(D1-Pad1)" ))
)
