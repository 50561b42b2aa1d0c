#include <gtest/gtest.h>

#include <cstdlib>

// The dialog tests read and write texts in UTF-8, whatever the locale of the machine.
int main(int argc, char** argv) {
  setenv("SCRIVET_CODEPAGE", "65001", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
