/*
 * Copies a model's sites into a snapshot piece by piece: start() goes through restart(), which
 * arms the timer, and takePiece() appends sites and re-arms it until all are in, then emits the
 * result. The number of sites held is also the next place to read from.
 */
#include "history/ReportSnapshotTaker.h"

#include "report/ReportTreeModel.h"

#include <QElapsedTimer>
#include <algorithm>

ReportSnapshotTaker::ReportSnapshotTaker(QObject *parent)
    : QObject(parent) {
    m_nextPiece.setSingleShot(true);
    m_nextPiece.setInterval(0);
    connect(&m_nextPiece, &QTimer::timeout, this, &ReportSnapshotTaker::takePiece);
}

void ReportSnapshotTaker::start(const ReportTreeModel &model, const QString &account, qint64 time) {
    m_model = &model;
    m_snapshot = ReportSnapshot{account, time, {}};
    restart();
}

void ReportSnapshotTaker::restart() {
    m_snapshot->sites.clear();
    m_snapshot->sites.reserve(size_t(m_model->siteCount()));
    m_version = m_model->contentVersion();
    m_nextPiece.start();
}

void ReportSnapshotTaker::takePiece() {
    if (!m_snapshot)
        return;
    if (!m_model) {
        m_snapshot.reset();
        return;
    }
    // A change may have shifted the places already read, so the sites are dropped; account and
    // time stay.
    if (m_model->contentVersion() != m_version)
        return restart();
    QElapsedTimer piece;
    piece.start();
    const int total = m_model->siteCount();
    int takenNow = 0;
    // A few sites at a time: the clock is read between them.
    constexpr int SitesBetweenClockReads = 16;
    while (int(m_snapshot->sites.size()) < total &&
           (m_sitesPerPiece == 0 || takenNow < m_sitesPerPiece) &&
           piece.elapsed() < PieceMilliseconds) {
        // Forty sites with no limit go as 16, 16 and 8, time permitting.
        int count = std::min(SitesBetweenClockReads, total - int(m_snapshot->sites.size()));
        if (m_sitesPerPiece > 0)
            count = std::min(count, m_sitesPerPiece - takenNow);
        m_snapshot->addSites(*m_model, int(m_snapshot->sites.size()), count);
        takenNow += count;
    }
    if (int(m_snapshot->sites.size()) < total) {
        m_nextPiece.start();
        return;
    }
    auto snapshot = std::make_shared<const ReportSnapshot>(std::move(*m_snapshot));
    // Cleared before the signal, so that a directly connected slot finds isTaking() false and may
    // call start().
    m_snapshot.reset();
    Q_EMIT taken(snapshot);
}
