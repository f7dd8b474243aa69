#pragma once

#include <QString>

// The properties a fuzz target asserts. A property that does not hold stops the target with
// abort() after printing which one failed and why: libFuzzer then keeps the input as a crash,
// and the corpus replay fails its CTest entry.
[[noreturn]] void fuzzFailure(const char *property, const QString &detail);

inline void fuzzRequire(bool holds, const char *property) {
    if (!holds)
        fuzzFailure(property, QString());
}

// detail is called only when the property fails, so that describing it costs nothing otherwise.
template <typename Detail>
void fuzzRequire(bool holds, const char *property, Detail detail) {
    if (!holds)
        fuzzFailure(property, detail());
}

// A text for a failure message: printable ASCII as it stands, everything else as \u or \x
// escapes, cut after limit characters.
QString fuzzShow(const QString &text, int limit = 200);
QString fuzzShow(const QByteArray &bytes, int limit = 200);
