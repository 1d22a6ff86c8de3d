(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D 
 (wire (path L1 100  14000 3500 13570 3500 13570 4046
     13082 4046 13082 4500 6150 4500)
    (net D ))
# Net E 
 (wire (path L1 100  6150 3500 13197 3500)
    (net E ))
 (wire (path L1 100  13870 3916 13870 4400)
    (net E ))
 (wire (path L2 100  13197 3500 13197 3916 13870 3916)
    (net E ))
   (via via20 13197 3500 (net E ))
   (via via20 13870 3916 (net E ))
# Net F 
 (wire (path L1 100  6150 2500 14000 2500)
    (net F ))
)
