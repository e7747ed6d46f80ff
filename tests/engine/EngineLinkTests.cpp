/*
 * Calls one engine function, so a broken library link shows at once.
 */
#include <gtest/gtest.h>

namespace dizoda { int engineLinked(); }

TEST (EngineLibrary, Links) { EXPECT_EQ (dizoda::engineLinked(), 1); }
