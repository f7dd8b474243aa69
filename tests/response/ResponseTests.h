#pragma once

#include "response/XmlNode.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// What the response test classes share.

// A response body kept among the report samples.
inline QByteArray responseSample(const QString &name) {
    QFile file(QStringLiteral(VANTIRO_TEST_DATA "/report/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test sample %s", qPrintable(name));
    return file.readAll();
}

inline QString kindLetter(XmlNode::Kind kind) {
    switch (kind) {
    case XmlNode::Kind::Document:
        return QStringLiteral("D");
    case XmlNode::Kind::Element:
        return QStringLiteral("E");
    case XmlNode::Kind::Text:
        return QStringLiteral("T");
    case XmlNode::Kind::CData:
        return QStringLiteral("C");
    case XmlNode::Kind::Comment:
        return QStringLiteral("M");
    case XmlNode::Kind::ProcessingInstruction:
        return QStringLiteral("P");
    }
    return QStringLiteral("?");
}

// A node and everything under it on one line: its kind's letter, its name, its value in
// quotes and its children in braces, e.g. E r{E a="x" M=" note "}.
inline QString dump(XmlNode node) {
    QString line = kindLetter(node.kind());
    if (!node.name().isEmpty())
        line += u' ' + QString::fromUtf8(node.name());
    if (!node.value().isEmpty())
        line += QStringLiteral("=\"") + QString::fromUtf8(node.value()) + u'"';
    QStringList children;
    for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
        children << dump(child);
    if (!children.isEmpty())
        line += u'{' + children.join(u' ') + u'}';
    return line;
}
