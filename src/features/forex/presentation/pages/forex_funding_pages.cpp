#include "features/forex/presentation/pages/forex_funding_pages.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_wallet_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"

namespace qv {

QWidget* makeForexDepositPage(const ForexTerminalServices& services, const ForexAccount& account) {
  return new ForexDepositPage(services, account);
}

QWidget* makeForexWithdrawPage(const ForexTerminalServices& services, const ForexAccount& account) {
  return new ForexWithdrawPage(services, account);
}

QWidget* makeForexWalletPage(const ForexTerminalServices& services) {
  return new ForexWalletPage(services);
}

ForexFundingPlaceholderPage::ForexFundingPlaceholderPage(const QString& title, const ForexAccount& account,
                                                         QWidget* parent)
    : QWidget(parent), account_(account) {
  setObjectName(QStringLiteral("fundingPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppBreakpoints::pagePadding(this));
  column->setSpacing(12);
  auto* back = new QPushButton(QStringLiteral("Back"));
  back->setProperty("variant", "text");
  back->setObjectName(QStringLiteral("fundingBack"));
  connect(back, &QPushButton::clicked, this, [this] { PageStack::popFrom(this); });
  column->addWidget(back, 0, Qt::AlignLeft);
  column->addWidget(title_ = new ThemedLabel(title, &GlobalThemeExtensions::h5));
  auto* note = new ThemedLabel(QStringLiteral("Trading account ") + account.accountId, &GlobalThemeExtensions::bodyM);
  note->setTextFormat(Qt::PlainText);
  column->addWidget(note);
  column->addStretch(1);
}

QString ForexFundingPlaceholderPage::title() const {
  return title_->text();
}

void ForexFundingPlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
