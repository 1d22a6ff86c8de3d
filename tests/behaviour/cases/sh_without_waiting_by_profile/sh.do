# The user's profile says that the program does not wait for what sh
# starts: the exit status of a program not waited for is 0.
sh sh -c "exit 4"
evaluate (sh_status)
sh kv-not-a-program-on-the-path
evaluate (sh_status)
