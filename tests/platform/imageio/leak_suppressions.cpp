// The HEVC encoder behind HEIF writing (x265) keeps about a kilobyte of
// every encode it runs; the leak checker is told to look past it, and past
// nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
