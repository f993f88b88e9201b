// SPDX-License-Identifier: GPL-3.0-or-later
// TextListModel: rows are the list's entries, decoded from Windows-1252.
#include "ui/kit/text_list_model.h"

#include "ui/kit/cp1252.h"

namespace kavrell::ui {

TextListModel::TextListModel(const TextList& list, QObject* parent) : QAbstractListModel(parent), m_list(list) {
    sync();
}

int TextListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant TextListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) return {};
    return ToQString(m_list.at(index.row()));
}

void TextListModel::sync() {
    const int count = m_list.count();
    if (m_list.erasures() != m_erasures) {
        // Entries were taken out (the paste box's earlier text): rebuilt.
        beginResetModel();
        m_erasures = m_list.erasures();
        m_rows = count;
        endResetModel();
        return;
    }
    if (count <= m_rows) return;
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

}  // namespace kavrell::ui
