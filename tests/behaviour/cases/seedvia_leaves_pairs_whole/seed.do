# Five long connections, four of them in pairs (P and N as nets, FP and FN
# by their connections): seedvia splits only the one alone, since a via in
# one member of a pair would part the two.
seedvia
write wire seeded.w
quit
