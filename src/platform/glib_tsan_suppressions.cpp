// For test programs that use GLib under ThreadSanitizer. GLib, GIO,
// libsecret and the libgcrypt under it are not instrumented, and GLib orders
// its threads with its own futex-based locks, which ThreadSanitizer cannot
// see; it would report races inside them (in GLib's slice allocator, say)
// that are not races. Accesses made from the program's own code are still
// checked.
// The name is the hook ThreadSanitizer looks for.
extern "C" const char* __tsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "called_from_lib:libglib-2.0.so.0\n"
         "called_from_lib:libgobject-2.0.so.0\n"
         "called_from_lib:libgio-2.0.so.0\n"
         "called_from_lib:libsecret-1.so.0\n"
         "called_from_lib:libgcrypt.so.20\n";
}
