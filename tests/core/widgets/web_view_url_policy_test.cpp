#include "core/widgets/web_view_url_policy_test.h"

#include <QTest>

#include "core/widgets/web_view_url_policy.h"

using namespace qv;

void WebViewUrlPolicyTest::allowed_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("allowed");
  // Allowed host H = "pay.example.com".
  QTest::newRow("host") << "https://pay.example.com/checkout?id=1" << true;
  QTest::newRow("host in capitals") << "HTTPS://PAY.Example.COM/" << true;
  QTest::newRow("sub-domain a.H") << "https://a.pay.example.com/x" << true;
  QTest::newRow("deeper sub-domain") << "https://b.a.pay.example.com/" << true;
  QTest::newRow("with port") << "https://pay.example.com:8443/" << true;
  QTest::newRow("xH") << "https://xpay.example.com/" << false;
  QTest::newRow("H.evil") << "https://pay.example.com.evil.io/" << false;
  QTest::newRow("H as user info") << "https://pay.example.com@evil.io/" << false;
  QTest::newRow("user info") << "https://user:pw@pay.example.com/" << false;
  QTest::newRow("http") << "http://pay.example.com/" << false;
  QTest::newRow("javascript fragment") << "https://pay.example.com/#javascript:alert(1)" << false;
  QTest::newRow("JavaScript fragment") << "https://pay.example.com/#JavaScript:alert(1)" << false;
  QTest::newRow("other fragment") << "https://pay.example.com/#done" << true;
  QTest::newRow("PWD query key") << "https://pay.example.com/?PWD=1" << false;
  QTest::newRow("investor_password") << "https://pay.example.com/?a=1&investor_password=x" << false;
  QTest::newRow("encoded key") << "https://pay.example.com/?pass%77d=x" << false;
  QTest::newRow("password as value") << "https://pay.example.com/?field=password" << true;
  QTest::newRow("javascript scheme") << "javascript:alert(1)" << false;
  QTest::newRow("no host") << "https:///path" << false;
  QTest::newRow("other host") << "https://example.com/" << false;
}

void WebViewUrlPolicyTest::allowed() {
  QFETCH(QString, url);
  QFETCH(bool, allowed);
  const WebViewUrlPolicy policy({QStringLiteral("pay.example.com")});
  QCOMPARE(policy.isAllowed(QUrl(url)), allowed);
}

void WebViewUrlPolicyTest::initialUrl_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("error");
  QTest::newRow("http") << "http://pay.example.com/"
                        << "Only configured HTTPS pages can be opened inside the app.";
  QTest::newRow("ftp") << "ftp://pay.example.com/"
                       << "Only configured HTTPS pages can be opened inside the app.";
  QTest::newRow("no host") << "https:"
                           << "Only configured HTTPS pages can be opened inside the app.";
  QTest::newRow("user info") << "https://u:p@pay.example.com/"
                             << "Credentials must not be included in the page URL.";
  QTest::newRow("PWD") << "https://pay.example.com/login?PWD=secret"
                       << "Passwords must not be included in the page URL.";
  QTest::newRow("not listed") << "https://evil.io/"
                              << "This HTTPS host is not in the embedded browser allowlist.";
  QTest::newRow("script fragment") << "https://pay.example.com/#javascript:x()"
                                   << "This HTTPS host is not in the embedded browser allowlist.";
  QTest::newRow("fine") << "https://pay.example.com/checkout"
                        << "";
}

void WebViewUrlPolicyTest::initialUrl() {
  QFETCH(QString, url);
  QFETCH(QString, error);
  const WebViewUrlPolicy policy({QStringLiteral("pay.example.com")});
  QCOMPARE(policy.validateInitialUrl(QUrl(url)).value_or(QString()), error);
}

void WebViewUrlPolicyTest::allowListEntries() {
  const WebViewUrlPolicy policy({QStringLiteral("  Pay.Example.COM "), QString(), QStringLiteral("   ")});
  QCOMPARE(policy.allowedHosts(), QSet<QString>{QStringLiteral("pay.example.com")});
  QVERIFY(policy.isAllowed(QUrl("https://pay.example.com/")));
  // An empty entry allows nothing, not every host ending in ".".
  QVERIFY(!policy.isAllowed(QUrl("https://evil.io/")));
  QVERIFY(!WebViewUrlPolicy({}).isAllowed(QUrl("https://pay.example.com/")));
}
