#pragma once
// The list models of the community's lists: rows of one plain struct, parsed once from what
// the database answered, replaced whole in one reset per arrival, changed in place one row at
// a time, and read by the views' delegates through roles. Interface thread only.

#include <QAbstractListModel>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorin {

// What every list shares: the number of rows as a property the screens bind to.
class CountedListModel : public QAbstractListModel {
    Q_OBJECT
    /// @brief The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    virtual int count() const = 0;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }

Q_SIGNALS:
    void countChanged();
};

template <typename Row>
class RowsModel : public CountedListModel {
public:
    using CountedListModel::CountedListModel;

    int count() const override { return int(m_rows.size()); }
    const Row* at(int row) const {
        return row >= 0 && row < count() ? &m_rows[std::size_t(row)] : nullptr;
    }
    const std::vector<Row>& rows() const { return m_rows; }
    // Replaces every row in one reset.
    void setRows(std::vector<Row> rows) {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (count() != before) Q_EMIT countChanged();
    }
    // Changes row `row` in place with `change`; `roles` are the roles it may change.
    template <typename F>
    void update(int row, F change, const QList<int>& roles) {
        if (!at(row)) return;
        change(m_rows[std::size_t(row)]);
        const QModelIndex i = index(row);
        Q_EMIT dataChanged(i, i, roles);
    }

private:
    std::vector<Row> m_rows;
};

}  // namespace quorin
