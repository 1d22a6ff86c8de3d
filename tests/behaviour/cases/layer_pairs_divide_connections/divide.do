# Six layers give the inner pairs L2-L3 and L4-L5.  U1 and U2 have four
# signal pins each, enough for rows of the connection arrays.  D is routed
# on L4 already and counts in the second pair; E joins blind pins that
# reach L1 to L3 only and can have the first pair alone; A, B and C join
# through-hole pins and are spread by what each pair holds between the two
# connectors.  The route keeps each connection on its pair's layers; the
# second route divides nothing again and keeps the pairs.
set connect_array 4
set show_connection_array 1
set layer_pairs 1
route 1
write wire pairs.w
route 1
quit
