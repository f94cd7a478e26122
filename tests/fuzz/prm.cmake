# The parameter-file reader over arbitrary bytes, plain and scrambled.
qb_add_fuzz_target(prm prm-fuzz-seeds qb_sys_prm)
