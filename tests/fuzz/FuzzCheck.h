#pragma once

#include <QString>

// The properties a fuzz target asserts. A property that does not hold stops the target with
// abort() after printing which one failed and why: libFuzzer then keeps the input as a crash,
// and the corpus replay fails its CTest entry.
//
// A fuzzing run can be told to get past defects that are known and being fixed: the
// environment variable VANTIRO_FUZZ_PENDING lists their properties, one a line (scripts/fuzz.sh
// takes them from tests/fuzz/regressions-pending/<target>.txt). A violation of such a property
// is printed once and the run goes on. The test suite's replays never set it.

// Stops the target, whatever VANTIRO_FUZZ_PENDING says.
[[noreturn]] void fuzzFailure(const char *property, const QString &detail);

// Stops the target unless the property is pending; then it returns.
void fuzzViolation(const char *property, const QString &detail);

// True when the property holds; false after a violation of a pending property, so that the
// caller can leave out what depends on it.
inline bool fuzzRequire(bool holds, const char *property) {
    if (!holds)
        fuzzViolation(property, QString());
    return holds;
}

// detail is called only when the property fails, so that describing it costs nothing otherwise.
template <typename Detail> bool fuzzRequire(bool holds, const char *property, Detail detail) {
    if (!holds)
        fuzzViolation(property, detail());
    return holds;
}

// A text for a failure message: printable ASCII as it stands, everything else as \u or \x
// escapes, cut after limit characters.
QString fuzzShow(const QString &text, int limit = 200);
QString fuzzShow(const QByteArray &bytes, int limit = 200);
