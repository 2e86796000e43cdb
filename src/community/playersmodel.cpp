/*
 * Serves rows held as maps from role name to value, where a role's number is Qt::UserRole plus the
 * name's position in the list given at construction. With three names, the last one is
 * Qt::UserRole + 2.
 */
#include "src/community/playersmodel.h"

namespace quorin {

PlayersModel::PlayersModel(QStringList roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

int PlayersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlayersModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    const int i = role - Qt::UserRole;
    if (!index.isValid() || r < 0 || r >= m_rows.size() || i < 0 || i >= m_roles.size()) return {};
    return m_rows[r].value(m_roles[i]);
}

QHash<int, QByteArray> PlayersModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + i, m_roles[i].toUtf8());
    return names;
}

void PlayersModel::setRows(QList<QVariantMap> rows) {
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Emitted after the reset has ended, so a handler that reads the model already sees the new
    // rows. Replacing 50 rows by 50 others leaves the count signal silent.
    if (count() != before) Q_EMIT countChanged();
}

void PlayersModel::setValue(int row, const QString& role, const QVariant& value) {
    const int i = int(m_roles.indexOf(role));
    // An unknown role name gives index -1 and changes nothing.
    if (row < 0 || row >= m_rows.size() || i < 0) return;
    m_rows[row].insert(role, value);
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::UserRole + i});
}

QVariant PlayersModel::value(int row, const QString& role) const {
    if (row < 0 || row >= m_rows.size()) return {};
    return m_rows[row].value(role);
}

}  // namespace quorin
