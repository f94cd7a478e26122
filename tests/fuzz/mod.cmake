# The module loader and engine: arbitrary bytes as a module file.
qb_add_fuzz_target(mod mod-seeds qb_audio)
