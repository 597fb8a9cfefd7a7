#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "stand_in.h"

namespace ulvenark::e2e {

// A stand-in service started for each test, and the program pointed at it.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { service.start(); }

  Result ulvenark(std::vector<std::string> args, Invocation how = {}) {
    how.args = std::move(args);
    how.env.emplace("ULVENARK_URL", service.baseUrl());
    return run(how);
  }

  standin::StandIn service;
};

}  // namespace ulvenark::e2e
