/*
 * Turns the XML of an answer into plain fields with a streaming reader. The list of open element
 * names serves as the position in the document: its length is the depth, and its entries tell
 * header fields, sites and rows apart. Malformed input does not stop the caller; what was read so
 * far is returned together with the reader's error.
 */
#include "ResponseDocument.h"

#include <QXmlStreamReader>

ResponseDocument ResponseDocument::parse(const QByteArray &xml) {
    ResponseDocument doc;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            path << name;
            if (path.size() == 1) {
                doc.rootName = name;
            } else if (path.size() == 2 && name == QLatin1String("body")) {
                doc.hasBody = true;
            } else if (path.size() == 3 && path[1] == QLatin1String("header")) {
                doc.header.insert(name, reader.readElementText());
                // readElementText() has already consumed the end tag, so the loop will not see it
                // and the name must come off here. Without this the depth would be one too great
                // for everything that follows.
                path.removeLast();
            } else if (path.size() == 3 && path[1] == QLatin1String("body")) {
                doc.sites.append(Site());
            } else if (path.size() == 4 && path[2] == QLatin1String("site") &&
                       name == QLatin1String("name")) {
                doc.sites.last().name = reader.readElementText();
                path.removeLast();
            } else if (path.size() == 4 && name == QLatin1String("row")) {
                doc.sites.last().rows.append(QStringList());
            } else if (path.size() == 5 && path[3] == QLatin1String("row")) {
                doc.sites.last().rows.last().append(reader.readElementText());
                path.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not yet mean that the document
    // was complete.
    doc.wellFormed = !reader.hasError();
    doc.error = reader.errorString();
    return doc;
}
