set turbo_stagger on
pipeline
set pipelines 5
pipeline
set pipelines 4
pipeline
quit
