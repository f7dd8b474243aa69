#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Sets an environment variable (unsets it for a null value) until the object goes, then gives
// it back the value it had, or unsets it again.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ScopedVariable(const char *name, const QString &value)
        : ScopedVariable(name, value.isNull() ? QByteArray() : QFile::encodeName(value)) {}
    ~ScopedVariable() {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};
