read wire stub.w
write wire before.w
unbreakout
write wire after.w
quit
