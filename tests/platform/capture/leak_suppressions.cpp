// The HEVC library (x265, under libheif and FFmpeg) keeps a little memory of
// every encoder it opens, and photos and movies here encode HEVC; the leak
// checker is told to look past it, and past nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
