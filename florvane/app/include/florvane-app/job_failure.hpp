#pragma once
// How work off the UI thread reports a failure that it turns into a value:
// one line "florvane · <job>: <what>" on standard error.

#include <exception>
#include <string_view>

namespace florvane {

// Writes "florvane · <job>: <what>" and a newline to standard error.
void report_job_failure(std::string_view job, std::string_view what);

// `body()`, or `failure()` after its exception has been reported as `job`'s.
template <class Body, class Failure>
auto guard_job(std::string_view job, Body&& body, Failure&& failure) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& error) {
        report_job_failure(job, error.what());
    } catch (...) {
        report_job_failure(job, "excepción desconocida");
    }
    return failure();
}

}  // namespace florvane
