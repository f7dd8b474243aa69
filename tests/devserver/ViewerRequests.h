#pragma once

#include "HttpExchange.h"
#include "ResponseDocument.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

class QTemporaryDir;

// What the reference service's test classes share: the bodies the client sends to the viewer
// address, the checks every answer passes, and files for the server to read.

inline const QByteArray xmlDeclaration = R"(<?xml version="1.0" encoding="windows-1252"?>)";
inline const QRegularExpression sessionPattern(QStringLiteral("^[0-9a-f]{32}$"));

QByteArray loginBody(const QByteArray &ac, const QByteArray &pw);
QByteArray summaryBody(const QByteArray &session, const QByteArray &ac = "demo",
                       const QByteArray &pw = "demo");
QByteArray logoutBody(const QByteArray &session);
// The session identifier a login hands out, or an empty array.
QByteArray loginSession(quint16 port, const QByteArray &ac, const QByteArray &pw);

// The checks every answer of the viewer address passes: status 200, the content type exactly
// "text/xml" (once), no compression, the whole declared body, and a well-formed document.
void verifyViewerAnswer(const HttpReply &reply, ResponseDocument &doc);
// A service error: "eid" not "0", a message, no session, nothing to load.
void verifyServiceError(const ResponseDocument &doc, const QString &action, const QString &eid);

// Writes a file into dir; the test run stops when it cannot.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content);
