# With the bottom layer unselected every connection is routed on the top
# layer alone: the wires file shows no bottom-layer path and no via.
unselect layer BOTTOM
route 3
write wire top_only.w
