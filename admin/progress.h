#pragma once
// Progress of a command that works through many items: on a terminal, one bar redrawn in
// place ("[#####.....] 12/40 accounts"); elsewhere nothing but the lines the command prints.
// A line printed while the bar is shown clears it first and the bar comes back below it.
// Main thread only.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quorin::admin {

class Progress {
public:
    Progress(std::ostream& bar, bool terminal, std::size_t total, std::string unit);
    ~Progress();

    // Marks one more item done.
    void step();
    // A line for the operator on `to`, with the bar kept out of its way.
    void line(std::ostream& to, std::string_view text);
    // Clears the bar; later steps draw nothing.
    void finish();

private:
    void draw();
    void clear();

    std::ostream& m_bar;
    bool m_terminal;
    bool m_shown = false;
    std::size_t m_total;
    std::size_t m_done = 0;
    std::string m_unit;
};

}  // namespace quorin::admin
