// SPDX-License-Identifier: GPL-3.0-or-later
// The plots' tests run as GoogleTest cases inside one Qt application (offscreen under CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
