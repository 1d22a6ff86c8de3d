# A relative rule is listed by its members' values, which the length rules
# keep in the constraints they build: the rules report brings them up to
# date itself, so it lists H's and S's relative rules on a design just read
# (it listed them only once a check or a route had built them).
report rules rules.rpt (group group_set)
quit
