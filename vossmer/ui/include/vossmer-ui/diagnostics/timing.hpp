#pragma once
// The start-up milestones (switched on by VOSSMER_TIMING, read at every
// call), the one-line error writer of the redraw road, and the fatal end of a
// failed first resume.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace vossmer::ui {

// Whole milliseconds since the Unix epoch; 0 for an instant before it.
std::uint64_t epoch_ms(std::chrono::system_clock::time_point instant);

// The milestone the UI loop writes each time it comes to rest after drawing
// (no redraw asked for, every animation settled): the window then shows the
// last model it was given.
inline constexpr std::string_view rest_milestone = "reposo";

// "[vossmer-timing] {name} epoch_ms={ms}" on standard output when
// VOSSMER_TIMING is set (the empty value included). Any thread.
void timing_hito(std::string_view name);

// `text` as one diagnostic line on standard output.
void aviso_error(std::string_view text);

// Writes "<step>: <error>" on standard error, flushes both standard streams
// and ends the process at once with status 101, running no static destructor
// under the detached threads.
[[noreturn]] void fatal_de_arranque(std::string_view step, std::string_view error);
// The same with a bare text, for a broken invariant of the start-up.
[[noreturn]] void fatal_de_arranque(std::string_view text);

}  // namespace vossmer::ui
