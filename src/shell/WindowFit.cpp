/*
 * Picks the area that shares the most pixels with the frame, limits the size to it, then places
 * each axis on its own. An empty frame or an empty area list gives the frame back unchanged.
 */
#include "shell/WindowFit.h"

#include <algorithm>

namespace {
qint64 overlap(const QRect &a, const QRect &b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Moves [start, start + length) into [low, high) as little as possible; to low when it is longer.
int placed(int start, int length, int low, int high) {
    // The high edge goes first so that the low edge wins: in [0, 1920), start 1800 with length 300
    // gives 1620, with length 2000 gives 0.
    if (start + length > high)
        start = high - length;
    return std::max(start, low);
}
} // namespace

QRect WindowFit::fitted(const QRect &frame, const QList<QRect> &availableAreas,
                        const QSize &minimumSize) {
    if (availableAreas.isEmpty() || frame.isEmpty())
        return frame;
    QRect area = availableAreas.constFirst();
    qint64 best = 0;
    // The strict comparison keeps the earlier area on a tie.
    for (const QRect &candidate : availableAreas) {
        if (const qint64 shared = overlap(frame, candidate); shared > best) {
            best = shared;
            area = candidate;
        }
    }
    const QSize size(std::max(std::min(frame.width(), area.width()), minimumSize.width()),
                     std::max(std::min(frame.height(), area.height()), minimumSize.height()));
    const int left = placed(frame.left(), size.width(), area.left(), area.left() + area.width());
    const int top = placed(frame.top(), size.height(), area.top(), area.top() + area.height());
    return QRect(QPoint(left, top), size);
}
