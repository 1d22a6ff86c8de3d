check (include clearance)
check (unknown clause)
# The do file stops at the refusal: this check does not run.
check
