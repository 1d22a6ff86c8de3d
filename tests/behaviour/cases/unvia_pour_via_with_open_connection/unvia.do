unvia
write wire after.w
quit
