#pragma once
// Runs the independent record checker (record_checker.py) on a record a test
// wrote: success when it finds nothing against the standard's field tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

::testing::AssertionResult passesRecordChecker(const std::vector<uint8_t>& record,
                                               const std::string& standard);
::testing::AssertionResult passesRecordChecker(const uint8_t* record, size_t length,
                                               const std::string& standard);
