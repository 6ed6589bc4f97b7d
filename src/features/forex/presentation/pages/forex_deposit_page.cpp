#include "features/forex/presentation/pages/forex_deposit_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

namespace qv {

namespace {

const QColor kDepositAccent = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kDepositRed = QColor::fromRgba(Mt5Colors::kSellRed);
const QColor kDepositGreen = QColor::fromRgba(FundingTrackerColors::kCompletedGreen);
const QColor kDepositAmber = QColor::fromRgba(FundingTrackerColors::kLiveAmber);

const QString kAccountLabel = QStringLiteral("Account:");
const QString kCurrentBalanceLabel = QStringLiteral("Current Balance:");
const QString kBalanceAfterLabel = QStringLiteral("Balance After Deposit:");
const QString kDepositAmountLabel = QStringLiteral("Deposit Amount:");
const QString kFeeLabel = QStringLiteral("Processing Fee:");
const QString kRailLabel = QStringLiteral("Payment Rail:");
const QString kTargetLabel = QStringLiteral("Target Account:");

QString railIconOf(DepositRail rail) {
  switch (rail) {
    case DepositRail::card:
      return QStringLiteral("credit_card");
    case DepositRail::upi:
      return QStringLiteral("phone_transfer");
    case DepositRail::crypto:
      return QStringLiteral("crypto_coin");
  }
  return QStringLiteral("circle_outlined");
}

// A hairline between rail rows.
class DepositDivider : public QWidget {
 public:
  DepositDivider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect().adjusted(16, 0, 0, 0), GlobalThemeExtensions(this).dividerColor());
  }
};

// The "USD" tag after the amount field.
class CurrencyTag : public QWidget {
 public:
  CurrencyTag() { setFixedSize(46, 26); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlobalThemeExtensions t(this);
    p.setPen(QPen(t.borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(AppFonts::inter(t.textSecondary(), 700, 11.5, 0.6).font());
    p.setPen(t.textSecondary());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("USD"));
  }
};

// The page background behind the scrolling column and the bottom bar.
class DepositBackground : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background()); }
};

// The bar holding the submit button, with a hairline above it.
class DepositBottomBar : public DepositBackground {
 protected:
  void paintEvent(QPaintEvent* event) override {
    DepositBackground::paintEvent(event);
    QPainter(this).fillRect(QRect(0, 0, width(), 1), GlobalThemeExtensions(this).dividerColor());
  }
};

QWidget* centredColumn(QWidget* column) {
  column->setMaximumWidth(ForexDepositPage::kMaxContentWidth);
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(0);
  row->addWidget(column, 1);
  row->addStretch(0);
  return holder;
}

}  // namespace

// ---- Chips, rails and the submit button ------------------------------------------

DepositAmountChip::DepositAmountChip(int amount, QWidget* parent) : QAbstractButton(parent), amount_(amount) {
  setText(u'$' + QString::number(amount));
  setAccessibleName(text());
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
}

void DepositAmountChip::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

QSize DepositAmountChip::sizeHint() const {
  const TabularFigures figures(AppFonts::inter(kDepositAccent, 700, 13).font());
  return QSize(int(std::ceil(figures.width(text()))) + 28, 32);
}

void DepositAmountChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = selected_ ? kDepositAccent : t.textPrimary();
  fill.setAlphaF(selected_ ? 0.12 : (underMouse() ? 0.06 : 0.0));
  p.setBrush(fill);
  p.setPen(QPen(selected_ ? kDepositAccent : t.borderColor(), selected_ ? 1.4 : 1));
  p.drawRoundedRect(box, 16, 16);
  const QColor ink = selected_ ? kDepositAccent : t.textPrimary();
  const TabularFigures figures(AppFonts::inter(ink, 700, 13).font());
  p.setPen(ink);
  const qreal baseline = (height() + figures.metrics().ascent() - figures.metrics().descent()) / 2;
  figures.draw(p, QPointF((width() - figures.width(text())) / 2, baseline), text());
}

DepositRailRow::DepositRailRow(const DepositRailInfo& rail, QWidget* parent) : Mt5PressableRow(parent), rail_(rail) {
  setFixedHeight(kHeight);
  setAccessibleName(rail.title);
  setAttribute(Qt::WA_Hover);
}

void DepositRailRow::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void DepositRailRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  if (selected_ || underMouse()) {
    QColor tint = kDepositAccent;
    tint.setAlphaF(selected_ ? 0.06 : 0.03);
    p.fillRect(rect(), tint);
  }
  if (selected_) p.fillRect(QRect(0, 0, 4, height()), kDepositAccent);

  // The rail's icon on a rounded tile.
  const QRectF tile(16, (height() - 40) / 2.0, 40, 40);
  QColor tileFill = selected_ ? kDepositAccent : t.textPrimary();
  tileFill.setAlphaF(selected_ ? 0.12 : 0.06);
  p.setPen(Qt::NoPen);
  p.setBrush(tileFill);
  p.drawRoundedRect(tile, 8, 8);
  QvIcons::paint(p, tile.adjusted(9, 9, -9, -9), railIconOf(rail_.rail),
                 selected_ ? kDepositAccent : t.textSecondary());

  // The radio mark at the right end.
  const QPointF mark(width() - 28, height() / 2.0);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(selected_ ? kDepositAccent : t.textTertiary(), 2));
  p.drawEllipse(mark, 9, 9);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(kDepositAccent);
    p.drawEllipse(mark, 4.5, 4.5);
  }

  // Title and badge, then the subtitle cut to one line.
  const qreal left = tile.right() + 14;
  const qreal right = mark.x() - 20;
  const QFont titleFont = AppFonts::inter(t.textPrimary(), 700, 14).font();
  const QFontMetricsF titleMetrics(titleFont);
  const QString title = titleMetrics.elidedText(rail_.title, Qt::ElideRight, std::max(40.0, right - left - 80));
  p.setFont(titleFont);
  p.setPen(selected_ ? kDepositAccent : t.textPrimary());
  const qreal titleBaseline = height() / 2.0 - 4;
  p.drawText(QPointF(left, titleBaseline), title);

  const QColor badgeColour = rail_.rail == DepositRail::crypto ? kDepositAmber : kDepositGreen;
  const QFont badgeFont = AppFonts::inter(badgeColour, 800, 9.5, 0.5).font();
  const QFontMetricsF badgeMetrics(badgeFont);
  const QRectF badge(left + titleMetrics.horizontalAdvance(title) + 8, titleBaseline - titleMetrics.ascent() + 1,
                     badgeMetrics.horizontalAdvance(rail_.badge) + 10, badgeMetrics.height() + 2);
  QColor badgeFill = badgeColour;
  badgeFill.setAlphaF(0.14);
  p.setPen(Qt::NoPen);
  p.setBrush(badgeFill);
  p.drawRoundedRect(badge, 3, 3);
  p.setFont(badgeFont);
  p.setPen(badgeColour);
  p.drawText(badge, Qt::AlignCenter, rail_.badge);

  const QFont subtitleFont = AppFonts::inter(t.textSecondary(), 400, 12).font();
  const QFontMetricsF subtitleMetrics(subtitleFont);
  p.setFont(subtitleFont);
  p.setPen(t.textSecondary());
  p.drawText(QPointF(left, height() / 2.0 + 4 + subtitleMetrics.ascent()),
             subtitleMetrics.elidedText(rail_.subtitle, Qt::ElideRight, std::max(0.0, right - left)));
}

DepositSubmitButton::DepositSubmitButton(QWidget* parent) : QAbstractButton(parent), spin_(new QTimer(this)) {
  setFixedHeight(44);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  spin_->setInterval(40);
  connect(spin_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % 36;
    update();
  });
}

void DepositSubmitButton::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    spin_->start();
  } else {
    spin_->stop();
  }
  update();
}

void DepositSubmitButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = kDepositAccent;
  if (!isEnabled()) fill.setAlphaF(0.7);
  if (isEnabled() && (isDown() || underMouse())) fill = isDown() ? fill.darker(112) : fill.lighter(108);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 6, 6);

  const QFont font = AppFonts::inter(Qt::white, 700, 14, 0.4).font();
  const QFontMetricsF metrics(font);
  const qreal textWidth = metrics.horizontalAdvance(text());
  const qreal icon = 16;
  const qreal left = (width() - textWidth - icon - 10) / 2;
  const QRectF mark(left, (height() - icon) / 2, icon, icon);
  if (busy_) {
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(mark.adjusted(1, 1, -1, -1), -phase_ * 10 * 16, 270 * 16);
  } else {
    QvIcons::paint(p, mark, QStringLiteral("lock"), Qt::white);
  }
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(mark.right() + 10, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- The page --------------------------------------------------------------------

QCoro::Task<bool> openForexDepositPage(QWidget* from, ForexTerminalServices services, ForexAccount account) {
  PageStack* stack = PageStack::of(from);
  if (!stack) co_return false;
  const std::optional<bool> done =
      co_await stack->pushForResult<bool>(new ForexDepositPage(std::move(services), std::move(account)));
  co_return done.value_or(false);
}

ForexDepositPage::ForexDepositPage(ForexTerminalServices services, ForexAccount account, QWidget* parent)
    : QWidget(parent),
      services_(services),
      model_(new ForexDepositModel(std::move(services), std::move(account), this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  appBar_ = new FundingAppBar(kTitle, QStringLiteral("arrow_back"), QStringLiteral("Back"),
                              [this] { PageStack::popFrom(this); });
  appBar_->addAction(QStringLiteral("sync"), QStringLiteral("Refresh Status"), [this] { model_->refreshStatus(); });
  page->addWidget(appBar_);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new DepositBackground;
  auto* column = new QWidget;
  auto* body = new QVBoxLayout(column);
  body->setContentsMargins(0, 12, 0, 24);
  body->setSpacing(0);

  const auto summaryRow = [&](const QString& label, std::optional<QColor> colour = std::nullopt) {
    auto* row = new Mt5DottedSummaryRow(label, {}, colour);
    summaryRows_.append(row);
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(16, 3, 16, 3);
    line->addWidget(row);
    body->addWidget(holder);
  };
  summaryRow(kAccountLabel);
  summaryRow(kCurrentBalanceLabel);
  summaryRow(kBalanceAfterLabel, kDepositAccent);
  body->addSpacing(12);

  body->addWidget(new SectionBand(QStringLiteral("STEP 1 \u00B7 DEPOSIT AMOUNT (USD)")));
  auto* amountBox = new QWidget;
  auto* amountColumn = new QVBoxLayout(amountBox);
  amountColumn->setContentsMargins(16, 14, 16, 14);
  amountColumn->setSpacing(12);
  auto* amountRow = new QHBoxLayout;
  amountRow->setSpacing(10);
  amountRow->addWidget(new ThemedLabel(
      QStringLiteral("$"), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 28); }));
  amountField_ = new QLineEdit(model_->amountText());
  amountField_->setPlaceholderText(QStringLiteral("100.00"));
  amountField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
  amountField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amountField_->setAccessibleName(QStringLiteral("Deposit amount"));
  amountField_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 22px; font-weight: 700; }"));
  connect(amountField_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setAmountText(text); });
  amountRow->addWidget(amountField_, 1);
  amountRow->addWidget(new CurrencyTag);
  amountColumn->addLayout(amountRow);
  chipRow_ = new QWidget;
  auto* chips = new QHBoxLayout(chipRow_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  chips->addStretch(1);
  amountColumn->addWidget(chipRow_);
  body->addWidget(amountBox);

  body->addWidget(new SectionBand(QStringLiteral("STEP 2 \u00B7 SELECT PAYMENT METHOD")));
  for (const DepositRailInfo& info : DepositRailInfo::all()) {
    if (!rails_.isEmpty()) body->addWidget(new DepositDivider);
    auto* row = new DepositRailRow(info);
    const DepositRail rail = info.rail;
    row->setOnTap([this, rail] { model_->selectRail(rail); });
    rails_.append(row);
    body->addWidget(row);
  }

  body->addWidget(new SectionBand(QStringLiteral("ORDER SUMMARY")));
  body->addSpacing(8);
  summaryRow(kDepositAmountLabel);
  summaryRow(kFeeLabel);
  summaryRow(kRailLabel);
  summaryRow(kTargetLabel);
  body->addSpacing(16);

  trackedReference_ = model_->lastReference();
  tracker_ = new Mt5LiveFundingTracker(services_, model_->trackerOptions());
  body->addWidget(tracker_);
  body->addStretch(1);

  auto* contentRow = new QVBoxLayout(content);
  contentRow->setContentsMargins(0, 0, 0, 0);
  contentRow->addWidget(centredColumn(column));
  scroll->setWidget(content);
  page->addWidget(scroll, 1);

  auto* bottom = new DepositBottomBar;
  auto* bottomRow = new QVBoxLayout(bottom);
  bottomRow->setContentsMargins(16, 10, 16, 12);
  submit_ = new DepositSubmitButton;
  connect(submit_, &QAbstractButton::clicked, this, [this] { runDetached(model_->submit()); });
  auto* submitHolder = new QWidget;
  auto* submitColumn = new QVBoxLayout(submitHolder);
  submitColumn->setContentsMargins(0, 0, 0, 0);
  submitColumn->addWidget(submit_);
  bottomRow->addWidget(centredColumn(submitHolder));
  page->addWidget(bottom);

  model_->setPaymentOpener([this](PaymentPageOptions options) { return openPayment(std::move(options)); });
  connect(model_, &ForexDepositModel::changed, this, &ForexDepositPage::render);
  connect(model_, &ForexDepositModel::notice, this, &ForexDepositPage::showNotice);
  connect(model_, &ForexDepositModel::trackerRefreshRequested, this,
          [this] { runDetached(tracker_->state()->refresh()); });
  connect(model_, &ForexDepositModel::outcomeReady, this,
          [this](DepositOutcome outcome) { runDetached(showOutcome(outcome)); });
  render();
}

ForexDepositPage::~ForexDepositPage() {
  if (resultDialog_) resultDialog_->dismiss();
}

QAbstractButton* ForexDepositPage::refreshStatusAction() const {
  for (auto* button : appBar_->findChildren<FundingIconButton*>()) {
    if (button->toolTip() == u"Refresh Status") return button;
  }
  return nullptr;
}

QString ForexDepositPage::summaryValue(const QString& label) const {
  for (const Mt5DottedSummaryRow* row : summaryRows_) {
    if (row->label() == label) return row->value();
  }
  return {};
}

void ForexDepositPage::render() {
  const ForexDepositModel& m = *model_;
  appBar_->setSubtitle(m.appBarLine());
  summaryRows_[0]->setValue(m.account().accountId);
  summaryRows_[1]->setValue(m.currentBalanceText());
  summaryRows_[2]->setValue(m.balanceAfterText(), kDepositAccent);
  summaryRows_[3]->setValue(m.depositAmountText());
  summaryRows_[4]->setValue(QStringLiteral("$0.00 USD"));
  summaryRows_[5]->setValue(m.railInfo().label);
  summaryRows_[6]->setValue(m.account().accountId);
  if (amountField_->text() != m.amountText()) amountField_->setText(m.amountText());
  rebuildChips();
  for (DepositAmountChip* chip : chips_) chip->setSelected(m.isQuickAmountSelected(chip->amount()));
  for (DepositRailRow* row : rails_) row->setSelected(row->rail().rail == m.rail());
  submit_->setText(m.buttonText());
  submit_->setBusy(m.isBusy());
  submit_->setEnabled(!m.isBusy());
  if (m.lastReference() != trackedReference_) {
    trackedReference_ = m.lastReference();
    tracker_->setOptions(m.trackerOptions());
  }
}

void ForexDepositPage::rebuildChips() {
  if (shownChips_ == model_->quickAmounts()) return;
  shownChips_ = model_->quickAmounts();
  qDeleteAll(chips_);
  chips_.clear();
  auto* row = static_cast<QHBoxLayout*>(chipRow_->layout());
  for (int amount : shownChips_) {
    auto* chip = new DepositAmountChip(amount);
    connect(chip, &QAbstractButton::clicked, this, [this, amount] { model_->pickQuickAmount(amount); });
    row->insertWidget(row->count() - 1, chip);
    chips_.append(chip);
  }
}

void ForexDepositPage::showNotice(const DepositNotice& notice) {
  SnackBarSpec spec{.message = notice.message};
  if (notice.failure) spec.background = kDepositRed;
  SnackBarHost::of(this)->show(spec);
}

QCoro::Task<std::optional<PaymentResult>> ForexDepositPage::openPayment(PaymentPageOptions options) {
  PageStack* stack = PageStack::of(this);
  if (!stack) co_return std::nullopt;
  auto* page = new PaymentWebViewPage(services_.service, *services_.clock, std::move(options));
  co_return co_await stack->pushForResult<PaymentResult>(page);
}

QCoro::Task<void> ForexDepositPage::showOutcome(DepositOutcome outcome) {
  ConfirmOptions options;
  switch (outcome) {
    case DepositOutcome::completed:
      options = {.title = QStringLiteral("Deposit Completed"),
                 .message = QStringLiteral("Your trading account ") + model_->account().accountId +
                            QStringLiteral(" has been credited."),
                 .confirmLabel = QStringLiteral("Done"),
                 .cancelLabel = QStringLiteral("Check Status"),
                 .icon = QStringLiteral("check_circle"),
                 .iconColor = kDepositGreen,
                 .confirmColor = kDepositAccent};
      break;
    case DepositOutcome::trackedLive:
      options = {.title = QStringLiteral("Deposit Status Tracked Live"),
                 .message = QStringLiteral("If you completed the payment, the live status tracker below will "
                                           "automatically update your balance as soon as the gateway confirms it."),
                 .confirmLabel = QStringLiteral("Check Status"),
                 .cancelLabel = QString(),
                 .icon = QStringLiteral("info"),
                 .iconColor = kDepositAccent};
      break;
    case DepositOutcome::failed:
      options = {.title = QStringLiteral("Deposit Failed"),
                 .message = QStringLiteral("The payment could not be confirmed. Check live status below or try again."),
                 .confirmLabel = QStringLiteral("Check Status"),
                 .cancelLabel = QString(),
                 .icon = QStringLiteral("error_outline"),
                 .iconColor = kDepositRed};
      break;
  }
  if (resultDialog_) resultDialog_->dismiss();
  QPointer<ForexDepositPage> self(this);
  ConfirmDialog* dialog = ConfirmDialog::open(this, options);
  resultDialog_ = dialog;
  const std::optional<bool> answer = co_await dialog->result<bool>();
  if (!self) co_return;
  if (resultDialog_ == dialog) resultDialog_ = nullptr;
  if (outcome == DepositOutcome::completed && answer.value_or(false)) {
    // "Done": the deposit page closes, telling its opener the payment went through.
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop(true);
    co_return;
  }
  if (answer.has_value()) runDetached(tracker_->state()->refresh());
}

}  // namespace qv
