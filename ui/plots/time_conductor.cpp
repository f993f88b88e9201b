// SPDX-License-Identifier: GPL-3.0-or-later
// TimeConductor: the shared time range and its moves.
#include "ui/plots/time_conductor.h"

#include <algorithm>
#include <cmath>

#include "core/base/utc_time.h"

namespace kavrell::ui {

namespace {

// Room left and right of the data when everything is shown: enough to see
// the first and last points whole, not weeks of nothing beside a log that
// spans years.
constexpr double kMarginFraction = 0.01;
// Room right of the newest record while the range follows it.
constexpr double kFollowMarginFraction = 0.02;

}  // namespace

QString TimeConductor::BoundText(double seconds) {
    const std::string iso = IsoUtcText(std::floor(seconds));
    return QString::fromStdString(iso.substr(0, 10) + " " + iso.substr(11, 8));
}

void TimeConductor::setExtent(double first, double last) {
    m_extentFrom = first;
    m_extentTo = last;
    m_hasExtent = true;
}

void TimeConductor::clearExtent() {
    const bool had = m_hasExtent || m_hasRange;
    m_hasExtent = false;
    m_hasRange = false;
    m_from = 0;
    m_to = 1;
    if (had) emit rangeChanged(m_from, m_to);
}

void TimeConductor::setRange(double from, double to) {
    double width = to - from;
    if (!(width >= kNarrowestSeconds)) width = kNarrowestSeconds;  // also a range that is not a number
    if (width > kWidestSeconds) width = kWidestSeconds;
    if (!(to - from == width)) {
        const double middle = std::isfinite(from + to) ? (from + to) / 2 : m_from + this->width() / 2;
        from = middle - width / 2;
        to = middle + width / 2;
    }
    if (m_hasRange && from == m_from && to == m_to) return;
    m_from = from;
    m_to = to;
    m_hasRange = true;
    emit rangeChanged(m_from, m_to);
}

std::optional<QString> TimeConductor::setRangeText(const std::optional<QString>& fromText,
                                                   const std::optional<QString>& toText) {
    double bounds[2] = {m_from, m_to};
    const std::optional<QString>* texts[2] = {&fromText, &toText};
    for (int i = 0; i < 2; ++i) {
        if (!*texts[i]) continue;
        const ParsedTime typed = ParseUserTime((*texts[i])->toStdString());
        if (!typed.seconds) return QString::fromStdString(typed.error);
        bounds[i] = *typed.seconds;
    }
    if (!(bounds[0] < bounds[1])) return QStringLiteral("The end must be later than the start");
    setRange(bounds[0], bounds[1]);
    return std::nullopt;
}

void TimeConductor::zoom(double factor, double anchor) {
    setRange(anchor - (anchor - m_from) * factor, anchor + (m_to - anchor) * factor);
}

void TimeConductor::pan(double fraction) {
    const double shift = width() * fraction;
    setRange(m_from + shift, m_to + shift);
}

void TimeConductor::showAll() {
    if (!m_hasExtent) return;
    const double margin = std::max((m_extentTo - m_extentFrom) * kMarginFraction, 30.0);
    setRange(m_extentFrom - margin, m_extentTo + margin);
}

void TimeConductor::extentGrew(double first, double last) {
    const bool following = followsNewest();
    const bool newer = last > m_extentTo;
    setExtent(first, last);
    if (!following || !newer) return;
    // The chosen width, the newest record just inside the right edge,
    // wherever it stood in the range before.
    const double width = this->width();
    const double to = last + width * kFollowMarginFraction;
    setRange(to - width, to);
}

}  // namespace kavrell::ui
