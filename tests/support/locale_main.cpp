// The entry of every test binary without a Qt application: the process takes its locale from
// the environment, as Qt's start-up makes the program's do, so `LANG=fr_FR.UTF-8 ctest` runs
// the engines under the C library's French settings.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
