# The written wires read back by a fresh program: the necks are known as
# necks again, so the check judges their members by the neck gap.
read wire pairs.w
check
quit
