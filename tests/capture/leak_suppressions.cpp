// The HEVC library (x265, under libheif) keeps a little memory of every
// encoder it opens, and photos here are encoded as HEIF; the leak checker is
// told to look past it, and past nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
