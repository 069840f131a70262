// The HEVC encoder library (x265 3.5) keeps one parameter block of every
// encoder it opens; the leak checker is told to look past it, and past
// nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
