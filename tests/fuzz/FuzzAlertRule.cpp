// The alert rule on counters of any size. The input makes a site's name and a counter sampled
// over up to 9 days: a daily pattern of steps (a rise, a new start from 0, a jump of 19
// digits, the largest value) repeated every day, and the day's last steps, then the factor and
// the time since the report before.
//
// Properties: the judgement is the rule's, computed again here with exact (128-bit) sums:
// silence where the counter has not risen for 2 hours and usually does, a spike where the
// rise is the factor times the usual or more and at least 10 above it, a drop where the usual
// is 10 or more and the rise below its factor-th part, nothing else. Where a rise passes the
// largest qint64 the rule's figures are capped: then only silence is judged again here.
// The text names the site as ServiceText shows it on a line, and the figures the rule found.

#include "FuzzCheck.h"
#include "history/AlertRule.h"
#include "look/ServiceText.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Wide = __int128;
constexpr qint64 Day = 86400;
constexpr qint64 Now = 1800000000;
constexpr Wide Largest = std::numeric_limits<qint64>::max();

class Input {
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size) {}
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QByteArray bytes(size_t count) {
        count = std::min(count, m_size - m_at);
        const QByteArray taken(reinterpret_cast<const char *>(m_data + m_at), qsizetype(count));
        m_at += count;
        return taken;
    }
    QByteArray rest() { return bytes(m_size - m_at); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

qint64 stepped(qint64 value, uint8_t step) {
    if (step < 0xE0)
        return qint64(std::min<Wide>(Wide(value) + step, Largest));
    if (step < 0xE8)
        return 0; // a new start, as at midnight
    if (step < 0xF8)
        return qint64(std::min<Wide>(Wide(value) + (Wide(step - 0xE7) << 59), Largest));
    if (step < 0xFC)
        return value;
    return qint64(Largest - (0xFF - step));
}

// The value in force at time and the exact rise over (from, to], by the rule: the sample at or
// before a time holds until the next; each fall is a new start, whose value counts in full.
std::optional<Wide> exactRise(const std::vector<AlertRule::Point> &samples, qint64 from,
                              qint64 to) {
    std::optional<size_t> start;
    for (size_t i = 0; i < samples.size() && samples[i].time <= from; ++i)
        start = i;
    if (!start || to < from)
        return std::nullopt;
    Wide rise = 0;
    qint64 previous = samples[*start].value;
    for (size_t i = *start + 1; i < samples.size() && samples[i].time <= to; ++i) {
        rise += samples[i].value >= previous ? samples[i].value - previous : samples[i].value;
        previous = samples[i].value;
    }
    return rise;
}

// The usual rise over (from, to]: the median of the rises over the same stretch on each of the
// last 7 days, moved by -30, -15, 0, +15 and +30 minutes; at least 3 days must give one.
std::optional<Wide> exactUsual(const std::vector<AlertRule::Point> &samples, qint64 from, qint64 to,
                               bool &capped) {
    std::vector<Wide> rises;
    int days = 0;
    for (int day = 1; day <= 7; ++day) {
        bool known = false;
        for (const qint64 minutes : {-30, -15, 0, 15, 30}) {
            const qint64 moved = -day * Day + minutes * 60;
            if (const auto rise = exactRise(samples, from + moved, to + moved)) {
                rises.push_back(*rise);
                capped = capped || *rise > Largest;
                known = true;
            }
        }
        days += known ? 1 : 0;
    }
    if (days < 3)
        return std::nullopt;
    std::sort(rises.begin(), rises.end());
    const size_t middle = rises.size() / 2;
    return rises.size() % 2 ? rises[middle] : (rises[middle - 1] + rises[middle]) / 2;
}

QString number(Wide value) {
    return QString::number(qint64(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input(data, size);
    const int factor = input.byte() % 12; // below 2 counts as 2
    const qint64 step = 60 * (1 + input.byte() % 30);
    const int days = 1 + input.byte() % 9;
    const qint64 sinceLastReport = 60 * ((input.byte() << 8 | input.byte()) % (3 * 24 * 60));
    const QString site = QString::fromUtf8(input.bytes(input.byte()));
    const QByteArray program = input.rest();
    const qsizetype split = program.indexOf('\0');
    const QByteArray daily = split < 0 ? program : program.left(split);
    const QByteArray today = split < 0 ? QByteArray() : program.mid(split + 1);

    std::vector<AlertRule::Point> samples;
    const qint64 first = Now - days * Day;
    const qint64 count = (Now - first) / step + 1;
    const qint64 perDay = std::max<qint64>(1, Day / step);
    qint64 value = 0;
    for (qint64 k = 0; k < count; ++k) {
        const qint64 left = count - 1 - k;
        if (left < today.size())
            value = stepped(value, uint8_t(today.at(today.size() - 1 - left)));
        else if (!daily.isEmpty())
            value = stepped(value, uint8_t(daily.at((k % perDay) % daily.size())));
        if (samples.empty() || samples.back().value != value)
            samples.push_back({first + k * step, value});
    }

    const std::optional<qint64> lastReport =
        sinceLastReport > 0 ? std::optional<qint64>(Now - sinceLastReport) : std::nullopt;
    const QString counter = QStringLiteral("page views");
    const auto alert = AlertRule::judge(site, samples, lastReport, Now, factor, counter);

    // The judgement again, by the rule.
    const Wide f = std::max(factor, 2);
    bool capped = false;
    std::optional<AlertRule::Kind> kind;
    Wide rise = 0;
    Wide usual = 0;
    const std::optional<Wide> quiet = exactRise(samples, Now - 2 * 3600, Now);
    std::optional<Wide> quietUsual;
    if (quiet && *quiet == 0)
        quietUsual = exactUsual(samples, Now - 2 * 3600, Now, capped);
    if (quietUsual && *quietUsual > 0) {
        kind = AlertRule::Kind::Silence;
        usual = *quietUsual;
    } else if (lastReport) {
        const std::optional<Wide> r = exactRise(samples, *lastReport, Now);
        const std::optional<Wide> u = exactUsual(samples, *lastReport, Now, capped);
        capped = capped || (r && *r > Largest);
        if (r && u) {
            rise = *r;
            usual = *u;
            if (usual > 0 && rise >= f * usual && rise - usual >= 10)
                kind = AlertRule::Kind::Spike;
            else if (usual >= 10 && rise * f < usual)
                kind = AlertRule::Kind::Drop;
        }
    }

    if (alert)
        fuzzRequire(alert->text.startsWith(ServiceText::line(site) + QStringLiteral(": ")) &&
                        alert->text.size() <= ServiceText::LineLimit + 200,
                    "the alert names the site as one line shows it",
                    [&] { return fuzzShow(alert->text); });
    if (kind == AlertRule::Kind::Silence || !capped) {
        fuzzRequire(alert.has_value() == kind.has_value() && (!alert || alert->kind == *kind),
                    "the judgement is the rule's", [&] {
                        return QStringLiteral("rise %1, usual %2, factor %3, alert %4")
                            .arg(number(rise), number(usual), QString::number(int(f)),
                                 alert ? fuzzShow(alert->text) : QStringLiteral("none"));
                    });
        if (alert && kind && !capped) {
            QString figures;
            if (*kind == AlertRule::Kind::Silence)
                figures = QStringLiteral("about ") + number(usual) + u';';
            else if (*kind == AlertRule::Kind::Spike)
                figures = QStringLiteral(": ") + number(rise / usual) + QChar(0x00D7);
            else
                figures = QStringLiteral(" fell to ") + number(rise) + QStringLiteral(" in ");
            fuzzRequire(alert->text.contains(figures), "the text gives the rule's figures", [&] {
                return fuzzShow(alert->text) + QStringLiteral(" lacks ") + figures;
            });
        }
    }
    return 0;
}
