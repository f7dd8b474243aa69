#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

// How a counter's text is shown and read out: a plain integer ("-42", "137254", no sign "+",
// no leading zero, no separators yet) with the group separators of a locale ("137,254",
// "137.254"), any other text as it is. The model, copying and the CSV keep the text as the
// report sent it.
class CounterText {
public:
    static QString inLocale(const QString &text, const QLocale &locale);
    static bool isPlainInteger(QStringView text);
};
