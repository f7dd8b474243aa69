/*
 * Joins request bodies from ready-encoded values, sends logins, and checks parsed answers for the
 * test classes. The two verify functions run in turn: verifyViewerAnswer fills the document that
 * verifyServiceError then examines.
 */
#include "ViewerRequests.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Nothing is encoded here; callers rely on that to send broken escapes such as "de%zzmo".
QByteArray loginBody(const QByteArray &ac, const QByteArray &pw) {
    return "&vda=1&ac=" + ac + "&pw=" + pw + "&view=xml&action=login&slp=1";
}

QByteArray summaryBody(const QByteArray &session, const QByteArray &ac, const QByteArray &pw) {
    return "&vda=1&ac=" + ac + "&pw=" + pw + "&vtSession=" + session + "&slp=0&action=summary";
}

QByteArray logoutBody(const QByteArray &session) {
    return "&vda=1&action=logout&vtSession=" + session + "&slp=0";
}

// Makes no checks itself: a refused login gives an empty array, which the caller must test for.
QByteArray loginSession(quint16 port, const QByteArray &ac, const QByteArray &pw) {
    const ResponseDocument doc =
        ResponseDocument::parse(HttpExchange::post(port, loginBody(ac, pw)).body);
    return doc.header.value(QStringLiteral("sessionid")).toLatin1();
}

void verifyViewerAnswer(const HttpReply &reply, ResponseDocument &doc) {
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.headerCount("Content-Type"), 1);
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/xml"));
    QVERIFY(reply.header("Content-Encoding").isNull());
    // Compared before parsing, so a cut body is reported as such and not as an XML error.
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
    QVERIFY2(reply.body.startsWith(xmlDeclaration), reply.body.left(80).constData());
    doc = ResponseDocument::parse(reply.body);
    QVERIFY2(doc.wellFormed, qPrintable(doc.error));
    QCOMPARE(doc.rootName, QStringLiteral("response"));
}

void verifyServiceError(const ResponseDocument &doc, const QString &action, const QString &eid) {
    QCOMPARE(doc.header.value(QStringLiteral("action")), action);
    QCOMPARE(doc.header.value(QStringLiteral("eid")), eid);
    QVERIFY(!doc.header.value(QStringLiteral("msg")).isEmpty());
    // value() cannot tell a missing field from an empty one, so its presence is checked
    // separately.
    QVERIFY(doc.header.contains(QStringLiteral("sessionid")));
    QCOMPARE(doc.header.value(QStringLiteral("sessionid")), QString());
    QCOMPARE(doc.header.value(QStringLiteral("sites")), QStringLiteral("0"));
    QVERIFY(!doc.hasBody);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The file is closed on return, so a server started
    // afterwards reads it complete.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
