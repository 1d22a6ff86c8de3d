# Definitions given after the wiring is read: each is checked against its
# own rules (a maximum length below the minimum, given to a class or to a
# net), and the nets they change keep their copper, which the length
# report measures against the class's and the net's limits.
read wires routed.w
define (class DATA D+ D- (circuit (length 100 200)))
define (net VCC (circuit (length 50 300)))
report length lengths.rpt
quit
