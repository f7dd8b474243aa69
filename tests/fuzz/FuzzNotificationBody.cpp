// The body of the report's desktop notification, for a text of any characters: the input is
// UTF-8, or with a first byte 0x01 the rest as UTF-16 (which can hold half of a surrogate pair
// alone). The text goes the way an alert's text goes to a notification server: its lines
// (ReportAnnouncer), then the body for a server without and one with body markup.
//
// Properties: the plain body holds no control character but the line feed and is no longer
// than ServiceText allows; it is the text's lines with each control character as a blank and
// each carriage return left out, up to where it is cut with "…". The body for markup is
// well-formed (an XML reader takes it as the content of an element, with no element in it) and
// the reader gives back the plain body, with U+FFFD for what markup cannot hold.

#include "FuzzCheck.h"
#include "look/ServiceText.h"
#include "shell/DesktopNotifications.h"
#include "shell/ReportAnnouncer.h"

#include <QString>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Whether shown is text's characters in order, each control character as a blank and each
// carriage return left out, cut with "…" or whole.
bool showsTheText(const QString &text, const QString &shown) {
    qsizetype at = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        while (at < text.size() && text.at(at) == u'\r')
            ++at;
        if (at == text.size())
            return false;
        const QChar c = text.at(at++);
        const QChar expected = c == u'\n' || !isControl(c) ? c : QChar(u' ');
        if (shown.at(i) != expected)
            return i + 1 == shown.size() && shown.at(i) == QChar(0x2026);
    }
    while (at < text.size() && text.at(at) == u'\r')
        ++at;
    return at == text.size() || shown.endsWith(QChar(0x2026));
}

// What markup can hold of shown: lone halves of surrogate pairs, U+FFFE and U+FFFF as U+FFFD.
QString heldByMarkup(QString shown) {
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char32_t c = shown.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate())
            ++i;
        else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    QString input;
    if (size > 0 && data[0] == 0x01) {
        input.resize(qsizetype((size - 1) / 2));
        std::memcpy(input.data(), bytes + 1, size_t(input.size()) * 2);
    } else {
        input = QString::fromUtf8(bytes, qsizetype(size));
    }
    const QString text = ReportAnnouncer::notificationBody(input);

    const QString plain = DesktopNotifications::bodyFor(text, {QStringLiteral("body")});
    fuzzRequire(plain.size() <= ServiceText::TextLimit, "the body is cut",
                [&] { return QString::number(plain.size()); });
    for (const QChar c : plain)
        fuzzRequire(c == u'\n' || !isControl(c), "the body holds no control character",
                    [&] { return fuzzShow(plain); });
    fuzzRequire(showsTheText(text, plain), "the body shows the text",
                [&] { return fuzzShow(text) + QStringLiteral(" shown as ") + fuzzShow(plain); });

    const QString markup = DesktopNotifications::bodyFor(
        text, {QStringLiteral("actions"), QStringLiteral("body-markup"), QStringLiteral("body")});
    QXmlStreamReader reader(QStringLiteral("<b>") + markup + QStringLiteral("</b>"));
    fuzzRequire(reader.readNextStartElement(), "the markup is well-formed",
                [&] { return reader.errorString() + u' ' + fuzzShow(markup); });
    const QString read = reader.readElementText();
    fuzzRequire(!reader.hasError(), "the markup is well-formed",
                [&] { return reader.errorString() + u' ' + fuzzShow(markup); });
    fuzzRequire(read == heldByMarkup(plain), "the markup gives the text back",
                [&] { return fuzzShow(read) + QStringLiteral(" for ") + fuzzShow(plain); });
    return 0;
}
