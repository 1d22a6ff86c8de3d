report order_violations
report order_violations nostubs.rpt (no_stubs)
report order_violations odd.rpt ( unknown_word )
report netecl
report ecl ecl.rpt
report no_fanout
report power_fanout_order_violations
report elongation_violations
report proute_failures
report proute_f
report order_violations bad.rpt junk
