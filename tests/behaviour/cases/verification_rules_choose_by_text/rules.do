# A selection of figures by their texts asked twice is made once, and a
# check asked twice of it marks once; the file written after holds the
# markers.  A selection by purpose needs purposes the design has.
drevo_cmd load("texts.rul")
write session texts.ses
drevo_cmd load("purpose.rul")
quit
