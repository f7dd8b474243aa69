// Linked into every executable of an instrumented build (VANTIRO_SANITIZE): the sanitizers'
// settings, so that they hold wherever a program runs, also under `env -i`. Options in the
// environment (ASAN_OPTIONS, UBSAN_OPTIONS) still take precedence.

extern "C" {

// Leaks are not checked here: Qt's platform libraries (fontconfig, D-Bus, the X and GL
// libraries) keep what they cache until the process ends. Growth over a long run is what the
// soak benchmark measures.
const char *__asan_default_options() {
    return "detect_leaks=0:halt_on_error=1:detect_stack_use_after_return=0";
}

const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
