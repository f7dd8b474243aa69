#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>

// The history's files on disk: the database and the files SQLite keeps beside it (-wal, -shm,
// -journal). Every one of them is for the owner alone: prepare() makes the database 0600 before
// SQLite opens it, and SQLite gives the files it makes beside it the database's mode.
class HistoryFile {
    Q_DECLARE_TR_FUNCTIONS(HistoryFile)

public:
    // The names SQLite adds to the database's for the files it keeps beside it.
    static QStringList companionSuffixes();
    // The database's name and its companions' names.
    static QStringList namesOf(const QString &path);

    // Makes the folder (0700 where it is new) and the database file (0600, empty) when they
    // are missing, and takes the group's and others' access away from files an older run left.
    // Returns why the history cannot live at path (a symbolic link at its place, a folder that
    // cannot be made), or an empty text.
    static QString prepare(const QString &path);
    // The name a damaged database is set aside under: path.damaged-<date>, with -2, -3, ...
    // added when that name is taken.
    static QString setAsideName(const QString &path, const QDate &date);
    // Moves the database and its companions to setAsideName(); returns the new name, or an
    // empty text when the database could not be moved.
    static QString setAside(const QString &path, const QDate &date);
    // Removes the database and its companions (a symbolic link itself, never what it points
    // to); false when one of them stays.
    static bool remove(const QString &path);
};
