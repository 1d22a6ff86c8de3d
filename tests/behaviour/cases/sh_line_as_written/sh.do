sh echo a\"b 'single  quoted' "double  quoted"
sh (echo "(in a group)") ; testmessage oneCharString after_group
sh printf "%s\n" "semi;colon"
sh echo $HOME $(touch made_by_expansion) `touch made_by_quotes` ; touch made_after_semicolon > redirected.txt | cat
sh kv-not-a-program-on-the-path with words
evaluate (sh_status)
sh sh -c "exit 4"
evaluate (sh_status)
