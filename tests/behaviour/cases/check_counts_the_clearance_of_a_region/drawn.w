(wiring
 (resolution um 10)
 (wire (path F.Cu 1500 0 0 60000 0) (net A))
 (wire (path F.Cu 1500 0 -60000 60000 -60000) (net C))
 (wire (path F.Cu 1500 0 18000 60000 18000) (net D))
)
