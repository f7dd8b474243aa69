#pragma once

#include <QString>
#include <array>
#include <optional>

// One sample of a row: its four counters at a time (seconds since the epoch), as texts and,
// where a text is a whole number (digits, group separators allowed), as that number.
struct HistorySample {
    qint64 time = 0;
    std::array<QString, 4> texts;
    std::array<std::optional<qint64>, 4> numbers;

    // The number a counter's text stands for: "1,234" and "1 234" are 1234; none for any
    // other text.
    static std::optional<qint64> numberOf(QStringView text);
};
