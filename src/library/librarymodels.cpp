/*
 * Serves the category names and script rows to views as flat lists, each with a mark on the
 * selected entry. New content replaces the old in one model reset, while a change of selection
 * only announces the rows it touches. In the script list, keyboard-style steps end in select(),
 * and data() reads its rows through the bounds check in at().
 */
#include "src/library/librarymodels.h"

#include <algorithm>

namespace quorin {

// The selection is held as a name, not a row, so it outlasts the reset and marks that name
// wherever it now stands.
void CategoryListModel::setNames(QStringList names) {
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

void CategoryListModel::setSelected(const QString& name) {
    if (name == m_selected) return;
    // The old row must be found before m_selected is overwritten; -1 means nothing was selected or
    // the name is not listed.
    const qsizetype before = m_selected.isEmpty() ? -1 : m_names.indexOf(m_selected);
    m_selected = name;
    const qsizetype after = name.isEmpty() ? -1 : m_names.indexOf(name);
    for (const qsizetype row : {before, after})
        if (row >= 0) Q_EMIT dataChanged(index(int(row)), index(int(row)), {Selected});
}

int CategoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size()) return {};
    const QString& name = m_names[index.row()];
    switch (role) {
        case Name:
        case Qt::DisplayRole:
            return name;
        case Selected:
            return !m_selected.isEmpty() && name == m_selected;
    }
    return {};
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
    return {{Name, "name"}, {Selected, "selected"}};
}

void ScriptListModel::setRows(std::vector<ScriptRow> rows, bool selectFirst) {
    beginResetModel();
    m_rows = std::move(rows);
    // Asking for the first row of an empty list leaves -1, so m_selected never points past the
    // rows.
    m_selected = selectFirst && !m_rows.empty() ? 0 : -1;
    endResetModel();
    // Sent even when the number is unchanged, since row 0 may now be another script.
    Q_EMIT selectedRowChanged();
}

void ScriptListModel::select(int row) {
    // -1 is let through and clears the selection.
    if (row < -1 || row >= shownCount() || row == m_selected) return;
    const int before = m_selected;
    m_selected = row;
    for (const int r : {before, row})
        if (r >= 0) Q_EMIT dataChanged(index(r), index(r), {Selected});
    Q_EMIT selectedRowChanged();
}

void ScriptListModel::moveSelection(int step) {
    // With no rows, last would be -1 and std::clamp would get a low bound above its high one,
    // which is undefined.
    if (m_rows.empty() || step == 0) return;
    const int last = shownCount() - 1;
    // With 5 rows and row 3 selected, a step of 4 gives 7, clamped to 4; with none selected, a
    // step of -1 starts at row 4.
    select(m_selected < 0 ? (step > 0 ? 0 : last) : std::clamp(m_selected + step, 0, last));
}

const ScriptRow* ScriptListModel::at(int row) const {
    return row >= 0 && row < shownCount() ? &m_rows[row] : nullptr;
}

int ScriptListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCount();
}

QVariant ScriptListModel::data(const QModelIndex& index, int role) const {
    const ScriptRow* r = index.isValid() ? at(index.row()) : nullptr;
    if (!r) return {};
    switch (role) {
        case Name:
        case Qt::DisplayRole:
            return r->name;
        case Icon:
            return r->icon;
        case User:
            return r->user;
        case Description:
            return r->description;
        case Documentation:
            return r->documentation;
        case Video:
            return r->video;
        case Clicks:
            return r->clicks;
        case Selected:
            return index.row() == m_selected;
        case Place:
            return r->place;
        case Primeset:
            return r->primeset;
    }
    return {};
}

QHash<int, QByteArray> ScriptListModel::roleNames() const {
    return {{Name, "name"},
            {Icon, "icon"},
            {User, "user"},
            {Description, "description"},
            {Documentation, "documentation"},
            {Video, "video"},
            {Clicks, "clicks"},
            {Selected, "selected"},
            {Place, "place"},
            {Primeset, "primeset"}};
}

}  // namespace quorin
