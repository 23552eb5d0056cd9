// A test fixture with the window shown, real keys proven to reach it, and the
// proving key's wait used up, so that each test starts with nothing queued.
#pragma once

#include "RealInput.h"

#include <gtest/gtest.h>

namespace graphtest {

class ShownWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ShowUntilKeysArrive())
            << "the window did not become foreground, or no key reaches it; " << FocusReport();
        // The wait that the proving key satisfies drops its presses and characters.
        ASSERT_TRUE(WaitForKeyReturnsWithin(5000)) << "a key reached the window but set no signal";
        ASSERT_FALSE(KeyPressed());
        ASSERT_FALSE(CharTyped());
    }
};

} // namespace graphtest
