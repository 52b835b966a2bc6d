// Running tatamix-admin (and the Python oracles) from tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace admin_test {

using testing_support::Lines;
using testing_support::PythonHas;
using testing_support::Quote;
using testing_support::Run;
using testing_support::RunProgram;

inline Run Admin(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  return RunProgram(TATAMIX_ADMIN, args, scratch / "stderr.txt");
}

}  // namespace admin_test
