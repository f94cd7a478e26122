# The text form of stream properties (I2_BE_4_skip_8).
qb_add_fuzz_target(format_text format-text-seeds qb_sys_streams)
