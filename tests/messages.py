"""The module's fixed error messages, quoted once for every test that expects them verbatim."""

BAD_CAST = "std::bad_cast"
NARROW = "width cannot be narrower than the automatically selected kernel width"
BAD_WIDTH = "width must be None, 0, 8, 16, 32, or 64"
BYTES_STR = "bytes and str inputs cannot be aligned directly against each other"
TARGETS = "targets must be a sequence of target sequences"
BOUND = "alignment score bound exceeds the 64-bit kernel capacity"
SYMBOLS = "Farrar token channel supports at most 256 distinct symbols"
