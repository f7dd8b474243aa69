#pragma once

#include <QList>
#include <QtGlobal>

class QObject;

// What the process holds at one moment:
//   heap       bytes the C library's allocator has handed out and not got back (mallinfo2:
//              the arena's blocks in use plus the blocks mapped of their own);
//   resident   the resident set (/proc/self/statm);
//   open files the entries of /proc/self/fd;
//   objects    the QObjects reachable as children, grandchildren... of the application
//              object, of every top-level widget, of every QWindow, and of the further roots
//              given (objects without a parent that the caller knows of). Objects without a
//              parent that none of these reach are not counted;
//   widgets    QApplication::allWidgets(), every QWidget of the process;
//   written    the bytes the process has caused to be written to storage (/proc/self/io's
//              write_bytes).
struct ProcessFigures {
    qint64 heapBytes = 0;
    qint64 residentBytes = 0;
    int openFiles = 0;
    int objects = 0;
    int widgets = 0;
    qint64 writtenBytes = 0;

    static ProcessFigures now(const QList<const QObject *> &furtherRoots);
};
