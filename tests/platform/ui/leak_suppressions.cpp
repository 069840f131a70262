// Fontconfig stores its patterns' pointers as offsets, so the patterns that
// Pango's and Cairo's font caches keep for the life of the process look
// unreachable; the leak checker is told to look past them, and past nothing
// else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
