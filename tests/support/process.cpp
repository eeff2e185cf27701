// process.cpp - placeholder: running the intro binary from tests (see process.h).
