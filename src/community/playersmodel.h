#pragma once
// PlayersModel is a list model of the players' screens: the leaderboard, the followed players
// and a profile's public scripts. Each row is a set of named values, its roles; the views'
// delegates read them as required properties. Rows are replaced whole (a rebuild), and one
// value of one row may change in place (an avatar that arrives). Interface thread only.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace quorin {

class PlayersModel : public QAbstractListModel {
    Q_OBJECT
    /// @brief The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit PlayersModel(QStringList roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // Replaces every row; a value a row lacks reads as an empty value.
    void setRows(QList<QVariantMap> rows);
    // Sets one named value of row `row`.
    void setValue(int row, const QString& role, const QVariant& value);
    /// @brief The value `role` of row `row` (tests and tools read the list through it).
    Q_INVOKABLE QVariant value(int row, const QString& role) const;

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};

}  // namespace quorin
