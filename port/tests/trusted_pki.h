// The fixture of the port's TLS tests: the test PKI, made once per test
// program, and a fresh device root per test whose Root store trusts its
// CA; the recorded events are forgotten before each test.
#pragma once

#include <gtest/gtest.h>

#include "ce/testing/devroot.h"
#include "ce/testing/testpki.h"

class TrustedPkiTest : public ::testing::Test {
 protected:
  static const VsTestPki& pki();
  void SetUp() override;

  CeDeviceRoot root_;
};
