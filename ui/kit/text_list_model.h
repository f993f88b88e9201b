// SPDX-License-Identifier: GPL-3.0-or-later
// A list model over an arrival-ordered list of the Workspace. Loads and live
// frames only append, so sync() announces the new rows and the view adds
// them without rebuilding itself; only when entries were taken out (a new
// text of the paste box) is the view rebuilt.
#pragma once

#include <QAbstractListModel>

#include "core/store/workspace.h"

namespace kavrell::ui {

class TextListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TextListModel(const TextList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Catches up with the entries appended or taken out since the last call.
    void sync();

private:
    const TextList& m_list;
    int m_rows = 0;
    std::uint64_t m_erasures = 0;
};

}  // namespace kavrell::ui
