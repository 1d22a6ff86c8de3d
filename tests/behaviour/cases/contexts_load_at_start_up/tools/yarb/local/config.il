; The site's own context: its table of contents is read at start-up, and
; its functions load the context on their first call.
_initContext("kvUser" "local/context" "local/src/kvUser")
