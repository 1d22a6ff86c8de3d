# A group's from-to over wiring that already joins its pins, then a pair
# naming that from-to and one of a three-pin net: the pair is made, and
# each net keeps one connection for each from-to, the wiring's included.
define (group G (fromto A1-1 A2-1))
define (pair (wires (fromto A1-1 A2-1) (fromto B1-1 B3-1)))
report net A a.rpt
report net B b.rpt
quit
