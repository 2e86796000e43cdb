/*
 * Keeps one flag per object and reports whether each step changed any of them. Clicks, drags and
 * clear all write through update, whose answers add up to that report. A drag keeps only its start
 * and latest pointer, and evaluate sets every flag anew from them, so no earlier step has to be
 * undone. reset must come first: until then there are no flags and every index is out of range.
 */
#include "src/maya/boxselection.h"

#include <cmath>
#include <utility>

namespace quorin {

void BoxSelection::reset(std::vector<bool> selected) {
    m_selected = std::move(selected);
    m_selecting = false;
}

std::vector<std::size_t> BoxSelection::selected() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i]) out.push_back(i);
    return out;
}

bool BoxSelection::update(std::size_t i, bool value) {
    if (i >= m_selected.size() || m_selected[i] == value) return false;
    m_selected[i] = value;
    return true;
}

bool BoxSelection::clear() {
    bool changed = false;
    // update stands before || so that it runs for every object; the other way round, the first
    // change would end the clearing.
    for (std::size_t i = 0; i < m_selected.size(); ++i) changed = update(i, false) || changed;
    return changed;
}

bool BoxSelection::press(ScreenPoint at, std::optional<std::size_t> hit, bool modifier,
                         const std::vector<std::optional<ScreenPoint>>& points) {
    // An index beyond the flags counts as no hit and goes on as a press on empty space.
    if (hit && *hit < m_selected.size()) {
        // A click on an object: with the modifier it toggles, otherwise it alone is selected.
        if (modifier) return update(*hit, !m_selected[*hit]);
        bool changed = false;
        for (std::size_t i = 0; i < m_selected.size(); ++i)
            changed = update(i, i == *hit) || changed;
        return changed;
    }
    if (!m_hasBox) return false;
    m_start = at;
    m_selecting = true;
    // The press is the rectangle's first step: a rectangle of no size at the press point.
    return evaluate(at, points);
}

bool BoxSelection::move(ScreenPoint at, const std::vector<std::optional<ScreenPoint>>& points) {
    if (!m_selecting) return false;
    return evaluate(at, points);
}

ScreenRect BoxSelection::box() const {
    // Dragging from (50, 20) to (30, 60) gives x 30, y 20, width 20, height 40, so the direction
    // does not matter.
    return {std::min(m_start.x, m_pointer.x), std::min(m_start.y, m_pointer.y),
            std::fabs(m_start.x - m_pointer.x), std::fabs(m_start.y - m_pointer.y)};
}

bool BoxSelection::evaluate(ScreenPoint at, const std::vector<std::optional<ScreenPoint>>& points) {
    m_pointer = at;
    const ScreenRect rect = box();
    bool changed = false;
    for (std::size_t i = 0; i < m_selected.size(); ++i) {
        // An object without a point, or beyond the end of a short list, counts as outside and is
        // deselected.
        const bool inside = i < points.size() && points[i] && rect.contains(*points[i]);
        changed = update(i, inside) || changed;
    }
    return changed;
}

}  // namespace quorin
