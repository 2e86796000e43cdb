#pragma once
// The heights of the list containers of the library. The rows themselves are placed by the
// containers' layouts (a column of category buttons, a grid of script rows, one below the
// other in the order made); the heights leave room for scrolling past the last row. Until a
// row is measured its height is 55.

namespace quorin::listlayout {

inline constexpr double kRowHeight = 55;

// Container height for n category buttons of height h.
inline double categoryContainerHeight(int n, double h) {
    return 2 * h + h * n;
}

// Container height for n script rows of height h.
inline double scriptContainerHeight(int n, double h) {
    return 3 * h + h * n;
}

}  // namespace quorin::listlayout
