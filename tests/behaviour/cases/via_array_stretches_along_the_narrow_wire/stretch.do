# Each via joins a 30-wide wire on M1 to a 14-wide wire on M2 in line with
# it.  The array stretches along the wires (more rows along y for ALONG,
# more columns along x for FREE), never across them: ALONG's rule stops the
# stretch at 60, FREE's lets it run the wide wire's length.
criticize
write wires criticized.w
check
quit
