#pragma once

#include "TestSupport.h"
#include "core/Globals.h"

#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// Each test on a fresh delivered data file (path), opened as the program's data file and closed after the test;
// the settings start empty.
class DataFileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        path = makeTestDataFile();
        ASSERT_TRUE(openAsDataFile(path));
    }
    void TearDown() override { CloseDataFile(); }

    QString path;
};

} // namespace testsupport
