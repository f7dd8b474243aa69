#pragma once

#include "history/ReportSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

class ReportTreeModel;

// Takes a report's snapshot from the tree a few sites at a time, with the event loop running
// between the pieces, so that taking the records of a large report never adds to the window's
// longest freeze. A piece lasts about PieceMilliseconds. When the tree's records change before
// the last piece, the snapshot starts again from its first site; a new start() replaces the
// snapshot under way.
class ReportSnapshotTaker : public QObject {
    Q_OBJECT

public:
    static constexpr int PieceMilliseconds = 3;

    explicit ReportSnapshotTaker(QObject *parent = nullptr);

    void start(const ReportTreeModel &model, const QString &account, qint64 time);
    bool isTaking() const { return m_snapshot.has_value(); }
    // Sites taken in each piece at most, 0 for no limit but the time (tests take one at a time).
    void setSitesPerPiece(int sites) { m_sitesPerPiece = sites; }

Q_SIGNALS:
    void taken(const std::shared_ptr<const ReportSnapshot> &snapshot);

private:
    void takePiece();
    void restart();

    QPointer<const ReportTreeModel> m_model;
    std::optional<ReportSnapshot> m_snapshot;
    quint64 m_version = 0;
    int m_sitesPerPiece = 0;
    QTimer m_nextPiece;
};
