#pragma once
// The library's two lists as the screens show them: the category names (CategoryListModel)
// and the scripts of what is listed (ScriptListModel), each row parsed once into a plain
// struct when the reads have arrived and set in one reset. The script list also holds the
// selected row that Return runs. Interface thread only.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace quorin {

class CategoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { Name = Qt::UserRole + 1, Selected };
    using QAbstractListModel::QAbstractListModel;

    void setNames(QStringList names);  // one reset
    // Marks the category whose scripts are listed; an empty name marks none.
    void setSelected(const QString& name);
    const QStringList& names() const { return m_names; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_names;
    QString m_selected;
};

// One script as its row shows it, and what its menu and details need.
struct ScriptRow {
    QString name;
    QString user;  // "custom" (the user's own), "locked" (built-in)
    QString description;
    QString documentation;
    QString video;
    QString clicks;
    QUrl icon;  // empty: the row's own picture
    // Where the script lives: its category (empty for the maker's set) and whether it is of the
    // maker's set; `place` names it on a search hit's row (empty while one category is listed).
    QString category;
    bool primeset = false;
    QString place;
};

class ScriptListModel : public QAbstractListModel {
    Q_OBJECT
    /// @brief The row that Return runs (-1: none), an index into the shown rows.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
public:
    enum Role {
        Name = Qt::UserRole + 1,
        Icon,
        User,
        Description,
        Documentation,
        Video,
        Clicks,
        Selected,
        Place,
        Primeset
    };
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row (one reset); the first is selected with `selectFirst` (a search's
    // hits, which Return runs), none otherwise.
    void setRows(std::vector<ScriptRow> rows, bool selectFirst = false);
    // Moves the selection by `step` shown rows; with none selected, the first (or last).
    void moveSelection(int step);
    void select(int row);
    int selectedRow() const { return m_selected; }
    int shownCount() const { return int(m_rows.size()); }
    // The shown row `row`; null past the end.
    const ScriptRow* at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void selectedRowChanged();

private:
    std::vector<ScriptRow> m_rows;
    int m_selected = -1;
};

}  // namespace quorin
