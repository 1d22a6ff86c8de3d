# The criticism mode's motion as its word: the box round the pointer that
# a click there would criticise.  It changes nothing and is no step of
# undo: after a click has cut N1's notch and the pointer has moved on,
# undo takes back the click.  With the motion transcribed the journal
# holds the motion too; otherwise it leaves it out.  A motion short of
# its box is refused.
mode critic wire
write wire original.w
edit_critic_wire 600 500 600 500
ghost_critic_wire 597 497 603 503
write wire clicked.w
undo
write wire undone.w
transcript_motion on
ghost_critic_wire 1197 497 1203 503
transcript_motion off
ghost_critic_wire 1297 497 1303 503
ghost_critic_wire 1297 497
