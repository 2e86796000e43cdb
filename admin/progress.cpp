/*
 * Draws a text bar on one stream and keeps ordinary lines clear of it: line wipes the shown bar,
 * prints and draws it again, until finish turns drawing off for good.
 */
#include "admin/progress.h"

#include <algorithm>

namespace quorin::admin {

namespace {
constexpr std::size_t kWidth = 30;
}

Progress::Progress(std::ostream& bar, bool terminal, std::size_t total, std::string unit)
    : m_bar(bar), m_terminal(terminal), m_total(total), m_unit(std::move(unit)) {
    draw();
}

Progress::~Progress() {
    finish();
}

void Progress::step() {
    ++m_done;
    draw();
}

void Progress::line(std::ostream& to, std::string_view text) {
    clear();
    to << text << "\n" << std::flush;
    draw();
}

void Progress::finish() {
    clear();
    m_terminal = false;
}

void Progress::draw() {
    if (!m_terminal) return;
    // 12 of 40 fills 12 * 30 / 40 = 9 places; a total of 0 shows a full bar instead of dividing by
    // it.
    const std::size_t filled = m_total == 0 ? kWidth : std::min(m_done, m_total) * kWidth / m_total;
    m_bar << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
          << m_done << "/" << m_total << " " << m_unit << std::flush;
    m_shown = true;
}

void Progress::clear() {
    if (!m_shown) return;
    m_bar << "\r\033[K" << std::flush;
    m_shown = false;
}

}  // namespace quorin::admin
