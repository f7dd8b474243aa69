#include "ResponseRules.h"

#include "FuzzCheck.h"
#include "report/Utf8Transcoder.h"
#include "report/XmlDocument.h"
#include "report/XmlDocumentError.h"

#include <QStringDecoder>
#include <cstring>

pugi::xml_node firstElementNamed(pugi::xml_node parent, const char *name) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

std::optional<QByteArrayView> documentedFieldText(pugi::xml_node element) {
    int children = 0;
    for ([[maybe_unused]] pugi::xml_node child : element.children())
        ++children;
    const char *value = element.value();
    if (*value != '\0')
        return children == 0 ? std::optional<QByteArrayView>(QByteArrayView(value)) : std::nullopt;
    if (children == 0)
        return QByteArrayView();
    const pugi::xml_node only = element.first_child();
    if (children == 1 && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
        return QByteArrayView(only.value());
    return std::nullopt;
}

void checkTranscoding(const QByteArray &body) {
    qsizetype markLength = -1;
    QByteArray encoding;
    try {
        encoding = XmlDocument::detectEncoding(body, &markLength);
    } catch (const XmlDocumentError &) {
        fuzzRequire(body.startsWith("<?xml"), "only a declaration names an unknown encoding");
        return;
    }
    fuzzRequire(markLength >= 0 && markLength <= 4 && markLength <= body.size(),
                "a byte order mark lies at the start");
    if (encoding == "UTF-8")
        return;
    QStringDecoder decoder(encoding.constData());
    fuzzRequire(decoder.isValid(), "a detected encoding can be converted",
                [&] { return fuzzShow(encoding); });
    const QByteArrayView text = QByteArrayView(body).sliced(markLength);
    const QByteArray expected = QString(decoder.decode(text)).toUtf8();
    const QByteArray converted = Utf8Transcoder(encoding).toUtf8(text);
    fuzzRequire(converted == expected, "the 8-bit conversion gives what QStringDecoder gives", [&] {
        return fuzzShow(encoding) + QStringLiteral(": ") + fuzzShow(converted) +
               QStringLiteral(" instead of ") + fuzzShow(expected);
    });
}
