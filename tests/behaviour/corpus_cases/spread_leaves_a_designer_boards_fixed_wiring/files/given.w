(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net "Net-(D1-Pad2)" 
 (wire (path F.Cu 5000  1657500 -296600 1592900 -361200 1592900 -372800)
    (net "Net-(D1-Pad2)" )
    (type route))
# Net +5V 
 (wire (path F.Cu 5000  1477800 -296600 1477800 -346600 1516700 -385500)
    (net +5V )
    (type route))
 (wire (path F.Cu 5000  1477800 -296600 1477800 -282200 1490000 -270000
     1540900 -270000 1567500 -296600)
    (net +5V )
    (type route))
# Net data 
 (wire (path F.Cu 5000  1427800 -384400 1426700 -385500)
    (net data )
    (type route))
 (wire (path F.Cu 5000  1427800 -296600 1427800 -384400)
    (net data )
    (type route))
 (wire (path F.Cu 5000  1426700 -385500 1426700 -1084800 1573650 -1231750)
    (net data )
    (type route))
)
