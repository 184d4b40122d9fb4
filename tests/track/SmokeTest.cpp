/*
 * Checks that readU16LE reads its first byte as the low byte.
 */
#include "track/Endian.h"
#include <gtest/gtest.h>
TEST(Smoke, Endian) { const unsigned char b[] = {1, 2}; EXPECT_EQ(ridgel::readU16LE(b), 0x0201); }
