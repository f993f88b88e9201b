// SPDX-License-Identifier: GPL-3.0-or-later
// The one time range that every plot of the Plots window and the Map window
// show (the main window shares one conductor between them). Views read it
// and ask it to change; they never set each other's ranges.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kavrell::ui {

class TimeConductor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The narrowest and widest range: wider than any mission, the axis
    // labels stay within the calendar.
    static constexpr double kNarrowestSeconds = 1;
    static constexpr double kWidestSeconds = 100.0 * 365.25 * 86400;

    // A bound as the range boxes show it, "2017-05-20 14:00:07", to the second.
    static QString BoundText(double seconds);

    // Times are seconds since 1970-01-01 UTC.
    double from() const { return m_from; }
    double to() const { return m_to; }
    double width() const { return m_to - m_from; }
    bool hasRange() const { return m_hasRange; }

    // The times of the data: first and last record.
    void setExtent(double first, double last);
    // No record has a time: no extent and no range.
    void clearExtent();
    double extentFrom() const { return m_extentFrom; }
    double extentTo() const { return m_extentTo; }
    bool hasExtent() const { return m_hasExtent; }

    // The range; one narrower than a second or wider than a century is
    // made so about its middle.
    void setRange(double from, double to);
    // The range from bounds as a person types them, in any form that
    // ParseUserTime reads. A bound not given keeps its exact value, not its
    // text cut to the second. Nothing when the range was taken, else why
    // not, for the person; the range then stays.
    std::optional<QString> setRangeText(const std::optional<QString>& fromText, const std::optional<QString>& toText);
    // Shows `factor` times the width, the time `anchor` staying where it is
    // on the axis (the pointer's time for the wheel, the middle for keys).
    void zoom(double factor, double anchor);
    // Moves by `fraction` of the width, later for a positive fraction.
    void pan(double fraction);
    // The whole extent, with a little room on both sides.
    void showAll();
    // New records were added up to `last`: while the range shows the newest
    // record so far, it moves along, keeping its width, with the newest
    // record near its right edge.
    void extentGrew(double first, double last);
    // Whether the newest record is within the range. A range wholly after
    // it (zoomed into the room right of the data) shows nothing and stays.
    bool followsNewest() const { return m_hasRange && m_hasExtent && m_from <= m_extentTo && m_to >= m_extentTo; }

signals:
    void rangeChanged(double from, double to);

private:
    double m_from = 0;
    double m_to = 1;
    bool m_hasRange = false;
    double m_extentFrom = 0;
    double m_extentTo = 0;
    bool m_hasExtent = false;
};

}  // namespace kavrell::ui
