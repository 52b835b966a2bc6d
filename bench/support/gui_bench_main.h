// The entry of the window benchmarks: the offscreen platform unless QT_QPA_PLATFORM says
// otherwise, the program's application object, then the benchmarks named on the command line.
#pragma once

#include <benchmark/benchmark.h>

#include "app/application.h"
#include "support/gui_events.h"

namespace bench_support {

inline int RunWindowBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
