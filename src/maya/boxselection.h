#pragma once
// BoxSelection: selecting objects of a 3D scene as strategy games do. A click on an object
// selects it alone, or with the modifier held toggles it; a press on empty space starts a
// rectangle on the screen, and while it is dragged every object whose screen point lies in
// the rectangle (edges included) is selected and every other one deselected, so objects that
// leave it are deselected again and the modifier has no effect on a drag. Releasing ends the
// drag and keeps the selection of its last step. Without a rectangle (hasBox false) only
// clicks select.
//
// The objects are indices 0..count-1 in the order of the scene; their screen points come
// from the caller's camera, one per object, and a point the camera cannot show (behind it)
// is never inside a rectangle. Plain state, no Qt; one thread at a time.

#include <cstddef>
#include <optional>
#include <vector>

namespace quorin {

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

struct ScreenRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(ScreenPoint p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

class BoxSelection {
public:
    explicit BoxSelection(bool hasBox = true) : m_hasBox(hasBox) {}
    void setHasBox(bool on) {
        m_hasBox = on;
        if (!on) m_selecting = false;
    }

    // A new set of objects, with their selection as given.
    void reset(std::vector<bool> selected);
    std::size_t count() const { return m_selected.size(); }
    bool isSelected(std::size_t i) const { return i < m_selected.size() && m_selected[i]; }
    // The selected indices, in scene order.
    std::vector<std::size_t> selected() const;

    // The primary button went down at `at`. `hit` is the object under it (the nearest one a
    // ray through `at` meets), or none; `modifier` says whether the modifier key is held;
    // `points` are the objects' screen points (nullopt: not on screen). Answers whether the
    // selection changed.
    bool press(ScreenPoint at, std::optional<std::size_t> hit, bool modifier,
               const std::vector<std::optional<ScreenPoint>>& points);
    // The pointer moved to `at` with the button down; answers whether the selection changed.
    bool move(ScreenPoint at, const std::vector<std::optional<ScreenPoint>>& points);
    // The button went up.
    void release() { m_selecting = false; }

    bool selecting() const { return m_selecting; }
    // The rectangle while selecting: from the press point to the pointer.
    ScreenRect box() const;

    // Sets one object's state; answers whether it changed.
    bool update(std::size_t i, bool value);
    // Deselects every object; answers whether anything changed.
    bool clear();

private:
    bool evaluate(ScreenPoint at, const std::vector<std::optional<ScreenPoint>>& points);

    bool m_hasBox;
    std::vector<bool> m_selected;
    bool m_selecting = false;
    ScreenPoint m_start;
    ScreenPoint m_pointer;
};

}  // namespace quorin
