# Routing in the pad's own width whichever way the route leaves it is a
# developer's tool: for a user the command says so and is not run, and
# the width chosen before stays.
edit_pick 540 500
edit_use_pin_wide
edit_use_pin_width
edit_irt_pt 540 700
