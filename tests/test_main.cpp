/*
 * Runs all Google Test cases under a Qt core application, with private test folders.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "test_environment.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const VTestFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
