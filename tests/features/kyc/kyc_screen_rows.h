#pragma once
// The rows of a screen capture test: light and dark, at a narrow and a wide window.

#include <QTest>

namespace qv::test {

inline void addKycScreenRows() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::newRow("light narrow") << false << 700;
  QTest::newRow("light wide") << false << 1400;
  QTest::newRow("dark narrow") << true << 700;
  QTest::newRow("dark wide") << true << 1400;
}

}  // namespace qv::test
