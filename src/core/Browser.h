#pragma once

#include <QString>

// Opens web pages. The real one starts the desktop's browser with an argument list.
class Browser {
public:
    virtual ~Browser() = default;

    // Opens address; newWindow asks for the registered html handler in a new window.
    // A failure to open a page is silent.
    virtual void openAddress(const QString &address, bool newWindow) = 0;
};
