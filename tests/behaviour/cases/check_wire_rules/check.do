# A wire longer than the stagger limit (one exactly as long passes), and
# one that strays across its horizontal layer further than the way limit
# allows, are counted; with no use_layer rule no layer is wrong.
check (type stagger limit_way use_layer)
quit
