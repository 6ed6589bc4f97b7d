/*
 * Checks the ledger detail page by building it from a raw JSON ledger row, an optional account and
 * three money figures, then reading back its texts, colours and buttons. Most tests go through a
 * small window helper that shows the page without services, so they cover only what the page
 * derives from its inputs. The last test instead starts a session harness and clicks the funding
 * buttons to see which pages land on the stack. Expected values come from data tables where one
 * check runs over several rows.
 */
#include "features/forex/presentation/forex_ledger_detail_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "core/widgets/snack_bar.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_ledger_detail_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

using namespace qv;

namespace {

// Only the type varies between tests. The id and the accountId differ on purpose of checking: the
// "Account:" row is expected to show 12345678, so showing acc-1 would fail.
ForexAccount ledgerAccount(const char* type) {
  ForexAccount a;
  a.id = QStringLiteral("acc-1");
  a.accountId = QStringLiteral("12345678");
  a.type = QString::fromLatin1(type);
  return a;
}

// Labels are compared whole, including the trailing colon, and the first match wins. A missing row
// gives "(none)", so it can't be mistaken for a row whose value is empty.
QString recordValue(const ForexLedgerDetailPage& page, const QString& label) {
  for (const Mt5DottedSummaryRow* row : page.recordRows()) {
    if (row->label() == label) return row->value();
  }
  return QStringLiteral("(none)");
}

// A page stack window showing a detail page built without services behind it.
struct LedgerDetailWindow {
  std::unique_ptr<PageStack> window = std::make_unique<PageStack>(new QWidget);
  ForexLedgerDetailPage* page = nullptr;

  // The row text must be valid JSON, because it is parsed here. The stack already holds a plain
  // root widget, so the detail page sits on top of it, and the window is shown because visibility
  // checks and mouse clicks need that.
  LedgerDetailWindow(const char* row, std::optional<ForexAccount> account, double balance = 1000, double bonus = 50,
                     double credit = 25) {
    page = new ForexLedgerDetailPage({}, json::parse(row), std::move(account), balance, bonus, credit);
    window->push(page);
    window->resize(700, 900);
    window->show();
  }
  // The destructor body runs before the members are destroyed, so the snack bar host is looked up
  // while the stack still exists.
  ~LedgerDetailWindow() { SnackBarHost::of(window.get())->removeAll(); }
};

}  // namespace

void ForexLedgerDetailTest::rows_data() {
  QTest::addColumn<QByteArray>("row");
  // The title also supplies the expected type and tag: its first word is cut out in rows(), so it
  // must start with the kind's name.
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("reference");
  QTest::addColumn<QString>("stamp");
  QTest::addColumn<QColor>("color");
  const QColor blue = QColor::fromRgba(0xFF1A73E8);
  const QColor red = QColor::fromRgba(0xFFD93025);
  const QColor green = QColor::fromRgba(0xFF10B981);
  QTest::newRow("deposit") << QByteArray(R"({"id": "d1", "type": "DEPOSIT", "amount": 250, "status": "completed",
      "createdAt": "2026-12-15T09:30:00Z"})")
                           << "Deposit Details"
                           << "+$250.00"
                           << "COMPLETED"
                           << "d1"
                           << "2026.12.15 09:30:00" << blue;
  // Bonus is tested before credit.
  QTest::newRow("bonus credit") << QByteArray(R"({"id": "b1", "type": "BONUS_CREDIT", "amount": 30})")
                                << "Bonus Details"
                                << "+$30.00"
                                << "COMPLETED"
                                << "b1"
                                << "\u2013" << green;
  // The amount arrives as text and is negative. It is shown as $75.00 without a sign, and the
  // short type WITHDRAW still counts as a withdrawal.
  QTest::newRow("withdrawal as -75") << QByteArray(R"({"id": "w1", "type": "WITHDRAW", "amount": "-75",
      "status": "pending"})") << "Withdrawal Details"
                                     << "$75.00"
                                     << "PENDING"
                                     << "w1"
                                     << "\u2013" << red;
  // Zero gets the plus sign even on a withdrawal, while title and colour still follow the type.
  // The missing status reads as COMPLETED.
  QTest::newRow("withdrawal of 0") << QByteArray(R"({"id": "w0", "type": "WITHDRAWAL", "amount": 0})")
                                   << "Withdrawal Details"
                                   << "+$0.00"
                                   << "COMPLETED"
                                   << "w0"
                                   << "\u2013" << red;
  // referenceId wins over id and loses its outer spaces, so REF-77 is expected and not x. The
  // missing amount counts as 0.
  QTest::newRow("padded reference") << QByteArray(R"({"id": "x", "referenceId": "  REF-77  ", "type": "DEPOSIT"})")
                                    << "Deposit Details"
                                    << "+$0.00"
                                    << "COMPLETED"
                                    << "REF-77"
                                    << "\u2013" << blue;
  // A type that is no deposit, bonus or withdrawal gets the Balance title in blue. With neither id
  // nor referenceId the reference is a long dash, unlike the shorter one used for a missing date.
  QTest::newRow("no reference, date in created_at")
      << QByteArray(R"({"type": "ADJUSTMENT", "amount": 5, "created_at": "2026-12-14T08:05:09Z"})") << "Balance Details"
      << "+$5.00"
      << "COMPLETED"
      << "\u2014"
      << "2026.12.14 08:05:09" << blue;
  // A date that can't be parsed shows the same dash as a missing one.
  QTest::newRow("unreadable date") << QByteArray(R"({"id": "u", "type": "DEPOSIT", "createdAt": "yesterday"})")
                                   << "Deposit Details"
                                   << "+$0.00"
                                   << "COMPLETED"
                                   << "u"
                                   << "\u2013" << blue;
}

void ForexLedgerDetailTest::rows() {
  QFETCH(QByteArray, row);
  QFETCH(QString, title);
  QFETCH(QString, amount);
  QFETCH(QString, status);
  QFETCH(QString, reference);
  QFETCH(QString, stamp);
  QFETCH(QColor, color);
  LedgerDetailWindow w(row.constData(), ledgerAccount("LIVE"));
  ForexLedgerDetailPage& page = *w.page;
  QCOMPARE(page.title(), title);
  // Cuts the title at its first space: "Withdrawal Details" gives WITHDRAWAL here and Withdrawal
  // for the "Type:" row below.
  QCOMPARE(page.tagText(), title.section(u' ', 0, 0).toUpper());
  QCOMPARE(page.amountText(), amount);
  QCOMPARE(page.statusText(), status);
  QCOMPARE(QColor::fromRgba(page.look().color), color);
  QCOMPARE(recordValue(page, QStringLiteral("Type:")), title.section(u' ', 0, 0));
  // Relies on the type row being the first record row; reordering the rows breaks this check.
  QCOMPARE(page.recordRows()[0]->valueColor(), color);
  QCOMPARE(recordValue(page, QStringLiteral("Status:")), status);
  QCOMPARE(recordValue(page, QStringLiteral("Reference:")), reference);
  QCOMPARE(recordValue(page, QStringLiteral("Date / Time:")), stamp);
  // Without a description the label stands in.
  QCOMPARE(page.descriptionText(), title.section(u' ', 0, 0));
}

void ForexLedgerDetailTest::accountDecidesTheFundingButtons_data() {
  QTest::addColumn<QString>("type");  // empty: no account
  QTest::addColumn<QString>("account");
  QTest::addColumn<bool>("funding");
  QTest::newRow("no account") << QString() << "\u2014" << false;
  QTest::newRow("demo") << "DEMO"
                        << "12345678" << false;
  // Written in lower case to check that the live type is recognised whatever its case.
  QTest::newRow("live") << "live"
                        << "12345678" << true;
}

void ForexLedgerDetailTest::accountDecidesTheFundingButtons() {
  QFETCH(QString, type);
  QFETCH(QString, account);
  QFETCH(bool, funding);
  std::optional<ForexAccount> held;
  // The temporary byte array lives until the end of this statement, long enough for ledgerAccount
  // to copy the characters.
  if (!type.isEmpty()) held = ledgerAccount(type.toLatin1().constData());
  LedgerDetailWindow w(R"({"id": "d1", "type": "DEPOSIT", "amount": 10, "description": "  Card top-up  "})", held);
  QCOMPARE(recordValue(*w.page, QStringLiteral("Account:")), account);
  // An account that can't be funded has no button at all, so the pointer is null rather than the
  // button hidden.
  QCOMPARE(w.page->depositButton() != nullptr, funding);
  QCOMPARE(w.page->withdrawButton() != nullptr, funding);
  // The wallet button must be there in all three cases, even without an account.
  QVERIFY(w.page->walletButton() && w.page->walletButton()->isVisible());
  QCOMPARE(w.page->walletButton()->text(), QStringLiteral("Visit Account Wallet"));
  QCOMPARE(w.page->descriptionText(), QStringLiteral("Card top-up"));
}

void ForexLedgerDetailTest::equityBreakdown() {
  // The total is 1000 + 50 + 25 = 1075. The row's own amount of 10 must not be added, and
  // thousands are split by a space.
  LedgerDetailWindow w(R"({"id": "d1", "type": "DEPOSIT", "amount": 10})", ledgerAccount("LIVE"), 1000, 50, 25);
  const QList<Mt5DottedSummaryRow*>& rows = w.page->equityRows();
  QCOMPARE(rows.size(), 4);
  QCOMPARE(rows[0]->label(), QStringLiteral("Balance:"));
  QCOMPARE(rows[0]->value(), QStringLiteral("$1 000.00"));
  QCOMPARE(rows[1]->value(), QStringLiteral("$50.00"));
  QCOMPARE(rows[1]->valueColor(), QColor::fromRgba(0xFF10B981));
  QCOMPARE(rows[2]->value(), QStringLiteral("$25.00"));
  QCOMPARE(rows[2]->valueColor(), QColor::fromRgba(0xFF8B5CF6));
  QCOMPARE(rows[3]->label(), QStringLiteral("Total Margin Power:"));
  QCOMPARE(rows[3]->value(), QStringLiteral("$1 075.00"));
  QCOMPARE(rows[3]->valueColor(), QColor::fromRgba(0xFF1A73E8));
}

void ForexLedgerDetailTest::referenceRowCopies_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QString>("copied");
  QTest::newRow("reference") << QByteArray(R"({"id": "d1", "referenceId": " EP-123 ", "type": "DEPOSIT"})") << "EP-123";
  // Without a reference the dash shown in the row is itself what gets copied.
  QTest::newRow("none") << QByteArray(R"({"type": "DEPOSIT"})") << "\u2014";
}

void ForexLedgerDetailTest::referenceRowCopies() {
  QFETCH(QByteArray, row);
  QFETCH(QString, copied);
  LedgerDetailWindow w(row.constData(), std::nullopt);
  // Known text goes in first, so a click that copies nothing leaves "before" and fails the
  // comparison.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseClick(w.page->referenceRow(), Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), copied);
  QCOMPARE(SnackBarHost::of(w.window.get())->currentMessage(),
           std::optional<QString>(QStringLiteral("Reference ID copied")));
}

void ForexLedgerDetailTest::buttonsPushTheirPages() {
  PlatformWebView::setEngineDisabledForTesting(true);
  test::ForexSessionHarness fx;
  fx.startTerminal();
  // The harness keeps ownership of the session. The empty deleter lets the services share the
  // pointer without deleting it a second time.
  const ForexTerminalServices services{std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket,
                                       fx.service, &fx.clock};
  // Taken after startTerminal(). This account must be one that can be funded, or the page would
  // have no deposit and withdraw buttons to click.
  const ForexAccount live = fx.s().accounts().at(0);
  // The class of what each opener makes today, whichever page it is by then.
  const auto classOf = [](QWidget* made) {
    // The meta object is looked up virtually, so this names the real class behind the QWidget
    // pointer. The page is built only for its name and deleted at once.
    const QString name = QString::fromLatin1(made->metaObject()->className());
    delete made;
    return name;
  };
  const QString depositClass = classOf(makeForexDepositPage(services, live));
  const QString withdrawClass = classOf(makeForexWithdrawPage(services, live));
  const QString walletClass = classOf(makeForexWalletPage(services));
  {
    // The inner block destroys the stack and its pages before the last settle call and before the
    // web engine is switched back on.
    auto window = std::make_unique<PageStack>(new QWidget);
    auto* page = new ForexLedgerDetailPage(services, json::parse(R"({"id": "d1", "type": "DEPOSIT", "amount": 10})"),
                                           live, 1000, 0, 0);
    window->push(page);
    window->resize(700, 900);
    window->show();
    // Clicks a button and returns the class of the page that came up, or an empty string if the
    // detail page is still on top, which then fails the comparison. It pops back to the detail
    // page so the next click starts from the same place.
    const auto pushedBy = [&](QPushButton* button) {
      QTest::mouseClick(button, Qt::LeftButton);
      const QString pushed =
          window->top() == page ? QString() : QString::fromLatin1(window->top()->metaObject()->className());
      while (window->top() != page) window->pop();
      return pushed;
    };
    QCOMPARE(pushedBy(page->depositButton()), depositClass);
    QCOMPARE(pushedBy(page->withdrawButton()), withdrawClass);
    QCOMPARE(pushedBy(page->walletButton()), walletClass);
    // The root widget and the detail page make two, so no pushed page was left behind.
    QCOMPARE(window->depth(), 2);
    // Back leaves the detail page.
    page->appBar()->leadingButton()->click();
    QCOMPARE(window->depth(), 1);
    fx.settle(150);
  }
  fx.settle(100);
  PlatformWebView::setEngineDisabledForTesting(false);
}
