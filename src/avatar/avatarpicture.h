#pragma once
// AvatarPicture draws one character of the kit: the appearance text seen from one facing with
// one expression, scaled into the item at the figure's own proportions. The screens put it in
// an AvatarView (src/qml/avatar/), which adds the animations. Interface thread (the picture is
// painted on the scene graph's thread through the locked AvatarPainter).

#include <QtQml/qqmlregistration.h>

#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

#include "src/avatar/avatarlayers.h"

namespace quorin {

class AvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// @brief The appearance text; empty or unreadable: the default appearance.
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    /// @brief 0 front, 1 left, 2 back, 3 right.
    Q_PROPERTY(int facing READ facing WRITE setFacing NOTIFY facingChanged)
    /// @brief "Default", "Angry", "Dead" or "Happy"; empty: the text's own expression.
    Q_PROPERTY(QString expression READ expression WRITE setExpression NOTIFY expressionChanged)
    /// @brief The members drawn, back to front, as "Member=Collection/Item".
    Q_PROPERTY(QStringList layers READ layers NOTIFY figureChanged)
    /// @brief The members whose item the kit does not know (they draw nothing).
    Q_PROPERTY(QStringList unknownItems READ unknownItems NOTIFY figureChanged)
    /// @brief The expression drawn.
    Q_PROPERTY(QString shownExpression READ shownExpression NOTIFY figureChanged)

public:
    explicit AvatarPicture(QQuickItem* parent = nullptr);

    QString appearance() const { return m_appearance; }
    void setAppearance(const QString& text);
    int facing() const { return m_facing; }
    void setFacing(int facing);
    QString expression() const { return m_expression; }
    void setExpression(const QString& expression);
    QStringList layers() const;
    QStringList unknownItems() const;
    QString shownExpression() const { return QString::fromStdString(m_figure.expression); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void appearanceChanged();
    void facingChanged();
    void expressionChanged();
    void figureChanged();

private:
    void plan();

    QString m_appearance;
    int m_facing = 0;
    QString m_expression;
    avatar::Figure m_figure;
};

}  // namespace quorin
