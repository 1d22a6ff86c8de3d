sh echo a\"b
sh echo "$(echo two  blanks)"
sh (echo "$(echo x y)") ; testmessage oneCharString after_group
sh printf "%s\n" "semi;colon"
