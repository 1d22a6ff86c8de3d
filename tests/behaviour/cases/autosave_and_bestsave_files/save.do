# Autosave writes the wiring after every route pass, bestsave after each
# pass no worse than the best before it: after a routing that ends clean
# both files hold the final wiring.  Off, neither is written again.
autosave on auto.w
bestsave on best.w
route 5
write wire final.w
autosave off
bestsave off
delete all wires (no_confirm)
route 1
write wire again.w
quit
