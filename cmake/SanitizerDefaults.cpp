// Linked into every executable of an instrumented build (VANTIRO_SANITIZE): the sanitizers'
// settings, so that they hold wherever a program runs, also under `env -i`. Options in the
// environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still take precedence.

extern "C" {

// Leaks are checked when a program ends. Allocations keep their whole stack (the slow
// unwinder: Qt's libraries have no frame pointers), so that a leak is told by the functions
// that made it.
const char *__asan_default_options() {
    return "detect_leaks=1:fast_unwind_on_malloc=0:halt_on_error=1:"
           "detect_stack_use_after_return=0";
}

const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// What libraries that are not ours never free. Each line names the library's own function
// that made the memory, never one of ours.
const char *__lsan_default_suppressions() {
    return
        // fontconfig's configuration, kept for the process.
        "leak:libfontconfig.so\n"
        // QtDBus: the meta-object of an interface that the peer's introspection does not
        // describe (the tray icon's StatusNotifierWatcher) is made and then dropped.
        "leak:QDBusMetaObject::createMetaObject\n"
        // Qt's Wayland client: the proxies of the registry and of the compositor's globals,
        // never destroyed, and what Mesa's EGL sets up once for its buffer integration.
        "leak:QtWaylandClient::QWaylandDisplay::QWaylandDisplay\n"
        "leak:QtWaylandClient::QWaylandDisplay::registry_global\n"
        "leak:QtWaylandClient::QWaylandEglClientBufferIntegration::initialize\n";
}
}
