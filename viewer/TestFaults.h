// Test hook for the fault-injection runs (tests/scripts/test_injected_faults_e2e.sh):
// QUARVEL_TEST_FAIL_ONCE=NAME[,NAME...] makes each named call fail the
// first time the viewer makes it, as the runtime would report it; every
// later call is made as usual. Unset (the default), nothing fails and the
// check costs one flag test. The names:
//   gl_context              the OpenGL context of a demo window
//   gl_compile, gl_link     a demo's shader compilation, program link
//   gl_texture              a demo's texture allocation
//   clCreateContext, clCreateCommandQueue, clBuildProgram,
//   clEnqueueNDRangeKernel  the OpenCL calls of that name
//   demo_setup_alloc        a demo's set-up runs out of memory (std::bad_alloc,
//                           once its OpenGL window is made)
//   demo_stop_hang          a demo asked to stop stays in its frame, holding
//                           the demo lock, for kStopHangMs (a driver that hangs)
#pragma once

namespace quarvel {

constexpr const char* kFailOnceVariable = "QUARVEL_TEST_FAIL_ONCE";
constexpr unsigned long kStopHangMs = 60000;

// True the first time a call named in QUARVEL_TEST_FAIL_ONCE asks (from any
// thread); false otherwise.
bool failOnceForTest(const char* call);

} // namespace quarvel
