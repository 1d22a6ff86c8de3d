# Net A's wire runs between its two small pads 5 mil below B's two
# segments, 600-700 and 700-800, which meet at a free point where a third
# wire goes north to U7; the far ends are junctions too, each joining a
# wire north to a pin and a wire round to a pin beside.  Each segment
# moves whole with its ends, and the two share the middle point: shoved,
# they go north together with all three points, 3 to y = 518, the wires
# at the points following (the one to U7 shortened, the ones beside with
# a step up).  Each taken as following the other, neither would move.
check
shove
check
write wire moved.w
quit
