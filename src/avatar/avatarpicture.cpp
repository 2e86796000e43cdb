/*
 * Shows one avatar in a Qt Quick scene. A setter that changes something stores the value, plans
 * the figure anew and then emits its own signal, so a handler of that signal already finds the new
 * layers. paint() leaves the plan aside and asks the AvatarPainter for the picture of the same
 * text, facing and expression.
 */
#include "src/avatar/avatarpicture.h"

#include <QPainter>
#include <QQuickWindow>
#include <QtMath>

#include "src/avatar/avatarpainter.h"

namespace quorin {

AvatarPicture::AvatarPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(avatar::kFigureWidth, avatar::kFigureHeight);
    plan();
}

void AvatarPicture::setAppearance(const QString& text) {
    if (m_appearance == text) return;
    m_appearance = text;
    plan();
    Q_EMIT appearanceChanged();
}

void AvatarPicture::setFacing(int facing) {
    // Wrapped before the comparison, so setting 4 while facing 0 changes nothing and emits
    // nothing.
    facing = ((facing % 4) + 4) % 4;
    if (m_facing == facing) return;
    m_facing = facing;
    plan();
    Q_EMIT facingChanged();
}

void AvatarPicture::setExpression(const QString& expression) {
    if (m_expression == expression) return;
    m_expression = expression;
    plan();
    Q_EMIT expressionChanged();
}

QStringList AvatarPicture::layers() const {
    QStringList out;
    for (const avatar::Layer& l : m_figure.layers)
        out << QString::fromStdString(l.member + "=" + l.item);
    return out;
}

QStringList AvatarPicture::unknownItems() const {
    QStringList out;
    for (const std::string& m : m_figure.unknown) out << QString::fromStdString(m);
    return out;
}

void AvatarPicture::plan() {
    m_figure = AvatarPainter::instance().figure(m_appearance, m_facing, m_expression);
    Q_EMIT figureChanged();
    update();
}

void AvatarPicture::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Whole device pixels, rounded up: a width of 100.5 at ratio 1.5 is 150.75 and gives 151.
    const QSize size(qCeil(width() * dpr), qCeil(height() * dpr));
    if (size.isEmpty()) return;
    QImage img = AvatarPainter::instance().draw(m_appearance, m_facing, m_expression, size);
    img.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), img);
}

}  // namespace quorin
