#pragma once
// The stand-in browser program (browser_stand_in.cpp; the test program names it in
// QV_TEST_BROWSER_STAND_IN) played for the web views made while this lives, with
// a log of what each was told:
//
//   test::BrowserStandIn browser("fail:-105:connection");
//   ... a web view shows ...
//   QCOMPARE(browser.lines("load "), QStringList{"load https://pay.example/checkout/1"});

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "core/widgets/browser_process.h"
#include "core/widgets/platform_web_view.h"

namespace qv::test {

struct BrowserStandIn {
  QTemporaryDir dir;
  QString log = dir.filePath(QStringLiteral("browser.log"));

  // `behaviour` as QV_TEST_BROWSER reads it.
  explicit BrowserStandIn(const QByteArray& behaviour = {}) {
    PlatformWebView::setEngineDisabledForTesting(false);
    BrowserProcess::setProgramForTesting(QStringLiteral(QV_TEST_BROWSER_STAND_IN));
    qputenv("QV_TEST_BROWSER", behaviour);
    qputenv("QV_TEST_BROWSER_LOG", log.toLocal8Bit());
  }
  ~BrowserStandIn() {
    BrowserProcess::setProgramForTesting({});
    qunsetenv("QV_TEST_BROWSER");
    qunsetenv("QV_TEST_BROWSER_LOG");
  }

  // What the programs were told, in order.
  QStringList lines(const QString& start = {}) const {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList kept;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      if (line.startsWith(start)) kept.append(line);
    }
    return kept;
  }
};

}  // namespace qv::test
