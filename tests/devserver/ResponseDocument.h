#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A response document of the service, read the way the client reads it: the header fields of
// the "header" element and, when present, the sites of the "body" element.
struct ResponseDocument {
    struct Site {
        QString name;            // as on the wire, still encoded
        QList<QStringList> rows; // val0 to val4 of each row
    };

    bool wellFormed = false;
    QString error;
    QString rootName;
    QMap<QString, QString> header;
    bool hasBody = false;
    QList<Site> sites;

    static ResponseDocument parse(const QByteArray &xml);
};
