# SPDX-License-Identifier: GPL-3.0-or-later
# Test check: Qt Test's checking macros (QVERIFY, QCOMPARE, QTRY_VERIFY, QTRY_COMPARE and their
# kin) only return from the function when they fail; inside a GoogleTest body that records a
# pass. Write ASSERT_TRUE(TestKit::waitUntil(...)) or EXPECT_* instead. Run with
#   cmake -DSOURCE_DIR=<repository> -P scripts/check-test-macros.cmake
set(macro "(^|[^A-Za-z0-9_])(QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z0-9_]*|QTRY_[A-Z0-9_]+|QFAIL|QEXPECT_FAIL)[ \t]*\\(")
include(${CMAKE_CURRENT_LIST_DIR}/matching-lines.cmake)
file(GLOB_RECURSE files ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
set(violations)
tavlin_matching_lines(violations "${macro}" ${SOURCE_DIR} ${files})
if(violations)
  list(LENGTH violations count)
  tavlin_print_lines(${violations})
  message(FATAL_ERROR "${count} Qt Test check(s) in the tests: a failure there is recorded as a "
                      "pass; use ASSERT_TRUE(TestKit::waitUntil(...)) or EXPECT_* instead")
endif()
list(LENGTH files count)
message("No Qt Test checking macro in the tests (${count} files)")
