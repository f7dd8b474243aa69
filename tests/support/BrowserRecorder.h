/*
 * Stands in for a browser: each openAddress() call is appended to the public list pages, in call
 * order, and nothing is opened.
 */
#pragma once

#include "core/Browser.h"

#include <QList>
#include <QString>

// Records the pages the program asks to open.
class BrowserRecorder : public Browser {
public:
    struct Page {
        QString address;
        bool newWindow;
        bool operator==(const Page &other) const = default;
    };

    void openAddress(const QString &address, bool newWindow) override {
        pages << Page{address, newWindow};
    }

    QList<Page> pages;
};
