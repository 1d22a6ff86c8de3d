# A quick troute sweeps without completing, so its result is kept; the
# refinement that follows only completes it, and then nothing is left to
# refine: a second refinement is refused.
troute (quick)
report status quick.rpt
sh grep "^| Troute\|Completion" quick.rpt
troute (refine)
report status refine.rpt
sh grep "^| \(Troute\|Clean\)\|Completion" refine.rpt
troute (refine)
quit
