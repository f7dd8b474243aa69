#include "ResponseRules.h"

#include "FuzzCheck.h"
#include "report/Utf8Transcoder.h"
#include "report/XmlDocument.h"
#include "report/XmlDocumentError.h"

#include <QStringDecoder>

XmlNode firstElementNamed(XmlNode parent, const char *name) {
    if (!parent)
        return {};
    for (XmlNode child = parent.firstChild(); child; child = child.nextSibling())
        if (child.kind() == XmlNode::Kind::Element && child.name() == QByteArrayView(name))
            return child;
    return {};
}

std::optional<QByteArrayView> documentedFieldText(XmlNode element) {
    int children = 0;
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling())
        ++children;
    const QByteArrayView value = element.value();
    if (!value.isEmpty())
        return children == 0 ? std::optional<QByteArrayView>(value) : std::nullopt;
    if (children == 0)
        return QByteArrayView();
    const XmlNode only = element.firstChild();
    if (children == 1 &&
        (only.kind() == XmlNode::Kind::Text || only.kind() == XmlNode::Kind::CData))
        return only.value();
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

bool readResponse(XmlDocument &document, const QByteArray &body) {
    try {
        document.load(body);
        return true;
    } catch (const XmlDocumentError &) {
        fuzzRequire(!document.hasNodes() && !document.document() && !document.documentElement(),
                    "a body that cannot be read leaves the document empty");
        return false;
    }
}
