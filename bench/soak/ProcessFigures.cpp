/*
 * Takes one snapshot of what the process holds, from Qt's object trees, the files under /proc/self
 * and the allocator's own counters. Each helper reads a single figure afresh and keeps nothing
 * between calls. A figure whose /proc file cannot be opened becomes -1 instead of stopping the
 * caller.
 */
#include "ProcessFigures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <malloc.h>
#include <unistd.h>

namespace {

qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 residentSetBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field counts resident pages: 5000 pages of 4096 bytes give 20,480,000.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

int openDescriptors() {
    // Listing the folder opens one more descriptor while it runs; it is not counted.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size()) -
           1;
}

void collect(const QObject *object, QSet<const QObject *> &seen) {
    // The set also stops double counting: a dialog reached through its parent and again as a
    // top-level widget counts once.
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    for (const QObject *child : object->children())
        collect(child, seen);
}

int reachableObjects(const QList<const QObject *> &furtherRoots) {
    QSet<const QObject *> seen;
    collect(QCoreApplication::instance(), seen);
    for (const QWidget *widget : QApplication::topLevelWidgets())
        collect(widget, seen);
    for (const QWindow *window : QGuiApplication::allWindows())
        collect(window, seen);
    for (const QObject *root : furtherRoots)
        collect(root, seen);
    return int(seen.size());
}

} // namespace

ProcessFigures ProcessFigures::now(const QList<const QObject *> &furtherRoots) {
    ProcessFigures figures;
    // Counted first, so that the set of visited objects is freed again before the heap is read.
    figures.objects = reachableObjects(furtherRoots);
    figures.widgets = int(QApplication::allWidgets().size());
    figures.writtenBytes = bytesWritten();
    figures.openFiles = openDescriptors();
    figures.residentBytes = residentSetBytes();
    figures.heapBytes = heapInUse();
    return figures;
}
