# A PCB has no ports to delete: the word is known but refused.
edit_delete_port 100 100
quit
