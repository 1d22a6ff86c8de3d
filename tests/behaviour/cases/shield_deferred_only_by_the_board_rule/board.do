# With the board rule's switch on, the route leaves both nets bare and the
# shield word shields them and turns the switch off.
rule pcb (defer_shield on)
route 10
write wire bare.w
shield
check
write wire shielded.w
quit
