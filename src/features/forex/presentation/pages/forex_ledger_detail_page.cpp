/*
 * Builds a scrolling page for one ledger entry out of values handed to its constructor. The
 * constructor derives a look from the row, then stacks an app bar over the cards that the build
 * methods return; these methods also store the widgets that the accessors read later. A tap on the
 * reference goes to the clipboard, while the buttons create a page and hand it to the enclosing
 * PageStack. Button styles are worked out again on each theme change.
 */
#include "features/forex/presentation/pages/forex_ledger_detail_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/utils/money_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

constexpr int kLedgerDetailButtonHeight = 42;

// The kind's label in capitals on a light tint of its colour.
class LedgerDetailTag : public QWidget {
 public:
  // Takes the text as it should appear; the capitals are made by the caller.
  LedgerDetailTag(QString text, QColor color) : text_(std::move(text)), color_(color) {
    // Keeps the tag at its sizeHint, so the header's layout cannot stretch the tinted box.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  const QString& text() const { return text_; }
  QSize sizeHint() const override {
    const QFontMetrics metrics(tagFont());
    // Leaves 8 px at each side and 4 px above and below the centred text: text 50 wide and 13 high
    // gives a tag of 66 by 21.
    return QSize(metrics.horizontalAdvance(text_) + 16, metrics.height() + 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint is a copy, so the alpha stays off color_, which the text is drawn with.
    QColor tint = color_;
    tint.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setFont(tagFont());
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  // Shared by sizeHint and paintEvent, so the box is measured with the font that fills it.
  static QFont tagFont() {
    QFont font(AppFonts::family());
    font.setPixelSize(11);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
  }
  QString text_;
  QColor color_;
};

ThemedLabel* ledgerCardTitle(const QString& text) {
  auto* title = new ThemedLabel(
      text, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 800, 12, 0.6); });
  title->setContentsMargins(0, 0, 0, 6);
  return title;
}

// Without a border colour the card keeps the border QvCard gives it. The card is returned without
// a parent, so the caller has to add it to a layout.
QWidget* ledgerCard(QWidget* content, std::optional<QColor> border = std::nullopt) {
  auto* card = new QvCard(content, QMargins(16, 14, 16, 14));
  card->setRadius(10);
  if (border) {
    card->setBorderColor(border);
    card->setBorderWidth(1.5);
  }
  return card;
}

void styleLedgerButton(QPushButton* button, bool filled, const QString& icon, QWidget* owner) {
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(kLedgerDetailButtonHeight);
  // Captures by value because it lives on as the slot connected below. The theme is read through
  // owner, so owner must last as long as the button; here it is the page that holds the button.
  const auto paint = [button, filled, icon, owner] {
    const GlobalThemeExtensions t(owner);
    // The height is the sheet's too: the app's button rule would otherwise add its
    // own minimum and the border, growing the button past the card that holds it.
    const int border = filled ? 0 : 1;
    // Style sheet heights leave out the border: a filled button asks for 42, an outlined one for
    // 40 plus two border lines of 1, so both end up 42 high. The number replaces both places
    // marked %2.
    const QString base = QStringLiteral(
                             "font-family: \"%1\"; font-size: 14px; font-weight: 700; border-radius: 8px; "
                             "padding: 0px 12px; min-height: %2px; max-height: %2px;")
                             .arg(AppFonts::family())
                             .arg(kLedgerDetailButtonHeight - 2 * border);
    const QColor blue = QColor::fromRgba(ForexLedgerColors::kDepositBlue);
    if (filled) {
      button->setStyleSheet(
          QStringLiteral("QPushButton { %1 background: %2; color: white; border: none; }").arg(base, blue.name()));
      button->setIcon(QvIcons::icon(icon, Qt::white, 18));
    } else {
      button->setStyleSheet(
          QStringLiteral("QPushButton { %1 background: transparent; color: %2; border: 1px solid %3; }")
              .arg(base, t.textPrimary().name(), t.borderColor().name()));
      button->setIcon(QvIcons::icon(icon, t.textPrimary(), 18));
    }
  };
  // Styles the button now, as the signal comes only with the next theme change.
  paint();
  // With the button as context, the connection ends when the button is destroyed, so the slot
  // cannot run on a dead pointer.
  QObject::connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, button, paint);
}

// Sets just the symbol; the other options of moneyText keep their defaults.
QString ledgerDollars(double amount) {
  return moneyText(amount, {.symbol = QStringLiteral("$")});
}

}  // namespace

ForexLedgerDetailPage::ForexLedgerDetailPage(ForexTerminalServices services, Json row,
                                             std::optional<ForexAccount> account, double balance, double bonus,
                                             double credit, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      row_(std::move(row)),
      account_(std::move(account)),
      look_(ForexLedgerRowLook::of(row_)) {
  // look_ has been worked out from the member row_, as the parameter was moved from; this needs
  // row_ declared before look_ in the header. The build methods below read look_ and account_, so
  // both must be set by now.
  setObjectName(QStringLiteral("ledgerDetailPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new BackAppBar(look_.label + QStringLiteral(" Details"), fundingBarLook());
  column->addWidget(appBar_);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ledgerDetailContent"));
  content->setMaximumWidth(720);
  auto* list = new QVBoxLayout(content);
  // Read once while the page is built, so a later resize leaves these margins as they are.
  const QMargins pad = AppBreakpoints::pagePadding(this);
  list->setContentsMargins(pad.left(), 16, pad.right(), 24);
  list->setSpacing(14);
  list->addWidget(buildHeader());
  list->addWidget(buildRecord());
  // The three amounts are turned into text here and not kept as members.
  list->addWidget(buildEquity(balance, bonus, credit));
  list->addWidget(buildFunding());
  // Takes up spare height, so on a tall window the cards stay together at the top.
  list->addStretch(1);

  // The scroll area stretches this holder to its full width, and the holder centres the content,
  // which stops at 720: in a view 1000 wide, 140 stays free at each side. Set directly on the
  // scroll area, the content would sit at the left.
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->addWidget(content);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(holder);
  column->addWidget(scroll, 1);
}

QWidget* ForexLedgerDetailPage::buildHeader() {
  // This colour comes from the look and not from the theme, so the status and amount styles below
  // ignore their theme argument.
  const QColor kind = QColor::fromRgba(look_.color);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->addWidget(new LedgerDetailTag(look_.label.toUpper(), kind));
  top->addStretch(1);
  status_ = new ThemedLabel(look_.status,
                            [kind](const GlobalThemeExtensions&) { return AppFonts::inter(kind, 800, 12.5, 0.4); });
  // The status comes from the row's look; as plain text, anything resembling markup in it is shown
  // as written. The description is treated the same way.
  status_->setTextFormat(Qt::PlainText);
  top->addWidget(status_);
  column->addLayout(top);
  amount_ = new ThemedLabel(look_.detailAmount(),
                            [kind](const GlobalThemeExtensions&) { return AppFonts::inter(kind, 800, 30, -0.3); });
  column->addWidget(amount_);
  description_ = new ThemedLabel(look_.description, &GlobalThemeExtensions::bodyM);
  description_->setTextFormat(Qt::PlainText);
  // A long description grows downwards instead of forcing the card wider.
  description_->setWordWrap(true);
  column->addWidget(description_);
  return ledgerCard(box, kind);
}

QWidget* ForexLedgerDetailPage::buildRecord() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(ledgerCardTitle(QStringLiteral("TRANSACTION RECORD")));
  // Without an account the row still appears, with the placeholder text in place of an id.
  const QString accountText = account_ ? account_->accountId : kLedgerNoReference;
  recordRows_ = {
      new Mt5DottedSummaryRow(QStringLiteral("Type:"), look_.label, QColor::fromRgba(look_.color)),
      new Mt5DottedSummaryRow(QStringLiteral("Account:"), accountText),
      new Mt5DottedSummaryRow(QStringLiteral("Status:"), look_.status),
      new Mt5DottedSummaryRow(QStringLiteral("Date / Time:"), formatMt5Stamp(look_.time)),
      new Mt5DottedSummaryRow(QStringLiteral("Reference:"), look_.reference),
  };
  // The first four rows go straight into the card; the fifth, the reference, is put inside the
  // pressable row below. Anyone adding a row has to adjust this bound and the index 4 together.
  for (int i = 0; i < 4; ++i) column->addWidget(recordRows_[i]);
  // The reference row copies its text when tapped.
  referenceRow_ = new Mt5PressableRow;
  referenceRow_->setObjectName(QStringLiteral("referenceRow"));
  referenceRow_->setToolTip(QStringLiteral("Copy reference"));
  // Installing the layout on the pressable row makes it the parent of the reference row, so the
  // whole line takes the tap.
  auto* inner = new QVBoxLayout(referenceRow_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(recordRows_[4]);
  referenceRow_->setOnTap([this] { copyReference(); });
  column->addWidget(referenceRow_);
  return ledgerCard(box);
}

QWidget* ForexLedgerDetailPage::buildEquity(double balance, double bonus, double credit) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(ledgerCardTitle(QStringLiteral("ACCOUNT EQUITY BREAKDOWN")));
  // The total is added up from the numbers before they are formatted: a balance of 1000, a bonus
  // of 50 and a credit of 200 show 1250.
  equityRows_ = {
      new Mt5DottedSummaryRow(QStringLiteral("Balance:"), ledgerDollars(balance)),
      new Mt5DottedSummaryRow(QStringLiteral("Bonus:"), ledgerDollars(bonus),
                              QColor::fromRgba(ForexLedgerColors::kBonusGreen)),
      new Mt5DottedSummaryRow(QStringLiteral("Credit:"), ledgerDollars(credit),
                              QColor::fromRgba(ForexLedgerColors::kCreditViolet)),
      new Mt5DottedSummaryRow(QStringLiteral("Total Margin Power:"), ledgerDollars(balance + bonus + credit),
                              QColor::fromRgba(ForexLedgerColors::kDepositBlue)),
  };
  for (Mt5DottedSummaryRow* row : equityRows_) column->addWidget(row);
  return ledgerCard(box);
}

QWidget* ForexLedgerDetailPage::buildFunding() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(10);
  // Testing account_ first guards the dereference. The type is compared in capitals, so "live"
  // passes as well as "LIVE". In any other case deposit_ and withdraw_ stay null, and users of
  // their accessors have to check for that.
  if (account_ && account_->type.toUpper() == u"LIVE") {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    deposit_ = new QPushButton(QStringLiteral("Deposit"));
    deposit_->setObjectName(QStringLiteral("ledgerDeposit"));
    styleLedgerButton(deposit_, true, QStringLiteral("south_west"), this);
    withdraw_ = new QPushButton(QStringLiteral("Withdraw"));
    withdraw_->setObjectName(QStringLiteral("ledgerWithdraw"));
    styleLedgerButton(withdraw_, false, QStringLiteral("north_east"), this);
    // Copied out of the optional, so the click handlers carry their own account and need not test
    // account_ again.
    const ForexAccount account = *account_;
    // The page is created on each click, not ahead of time, and push takes charge of it.
    connect(deposit_, &QPushButton::clicked, this, [this, account] { push(makeForexDepositPage(services_, account)); });
    connect(withdraw_, &QPushButton::clicked, this,
            [this, account] { push(makeForexWithdrawPage(services_, account)); });
    row->addWidget(deposit_, 1);
    row->addWidget(withdraw_, 1);
    column->addLayout(row);
  }
  // Outside the LIVE test, so this button is there for other account types and without an account
  // too.
  wallet_ = new QPushButton(QStringLiteral("Visit Account Wallet"));
  wallet_->setObjectName(QStringLiteral("ledgerWallet"));
  styleLedgerButton(wallet_, false, QStringLiteral("account_balance_wallet"), this);
  connect(wallet_, &QPushButton::clicked, this, [this] { push(makeForexWalletPage(services_)); });
  column->addWidget(wallet_);
  return box;
}

// Takes over the page: it goes to the enclosing PageStack or, when there is none, is deleted so
// that it does not leak. The caller must not use the pointer afterwards.
void ForexLedgerDetailPage::push(QWidget* page) {
  if (PageStack* stack = PageStack::of(this)) {
    stack->push(page);
  } else {
    delete page;
  }
}

// Copies the string from the look, the same one the "Reference:" row was built with.
void ForexLedgerDetailPage::copyReference() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(look_.reference);
  SnackBarHost::of(this)->show({.message = kCopiedMessage, .durationMs = kCopiedMs});
}

QString ForexLedgerDetailPage::title() const {
  return appBar_->title();
}

// The tag widget is not kept as a member, so its text is made again from the look, with the same
// change to capitals as in buildHeader.
QString ForexLedgerDetailPage::tagText() const {
  return look_.label.toUpper();
}

// Read from the label itself, as are the amount and description, so the result is what the page
// shows.
QString ForexLedgerDetailPage::statusText() const {
  return status_->text();
}

QString ForexLedgerDetailPage::amountText() const {
  return amount_->text();
}

QString ForexLedgerDetailPage::descriptionText() const {
  return description_->text();
}

// Looks the background up on each paint, so a repaint after a theme change uses the new colour.
void ForexLedgerDetailPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
