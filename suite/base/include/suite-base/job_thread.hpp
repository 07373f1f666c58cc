#pragma once
// The one way to start a job thread (the UI handle's jobs and timers, the
// animation-frame thread), with one rule for each way it can fail.

#include <functional>
#include <string_view>

namespace suite {

// Starts `body` on a new unnamed thread with the default stack and lets it
// run detached. An exception escaping `body` is caught there and written as
// one line on standard error, "<who>: un hilo de trabajo terminó con una
// excepción: <what>"; the thread ends and the process goes on. When the
// system refuses the thread, the process ends at once (other threads may
// still run, so static destructors do not) with "failed to spawn thread: "
// and the system's error on standard error and exit status 101.
void start_job_thread(std::string_view who, std::move_only_function<void()> body);

}  // namespace suite
