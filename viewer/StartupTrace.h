// Start-up timing for tools/bench-startup.sh: the begin and end of each
// start-up step, in milliseconds since the process was created, from any
// thread. Nothing is recorded unless the variable QUARVEL_STARTUP_TRACE names
// a file; each step is written there as it happens: "begin NAME BEGIN" when
// it begins and "step NAME BEGIN END" when it ends, so that a start-up that
// never ends still shows how far it came.
#pragma once

namespace quarvel {

constexpr const char* kStartupTraceVariable = "QUARVEL_STARTUP_TRACE";

// Reads the variable and records the step "winmain" (process creation to
// this call). Call first, on the UI thread.
void beginStartupTrace();
// A step from construction to destruction (name: a string literal).
class TraceStep {
public:
    explicit TraceStep(const char* name);
    ~TraceStep();
    TraceStep(const TraceStep&) = delete;
    TraceStep& operator=(const TraceStep&) = delete;

private:
    const char* name_;
    double begin_;
};
// A moment (begin = end): "window", "final", ...
void traceMoment(const char* name);
// Closes the file (once; later steps are not recorded).
void writeStartupTrace();

} // namespace quarvel
