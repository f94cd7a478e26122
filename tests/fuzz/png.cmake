# The fast and the full PNG reader over arbitrary bytes, checked against the image loader.
qb_add_fuzz_target(png png-seeds qb_gfx PkgConfig::ZLIB)
