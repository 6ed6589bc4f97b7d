/*
 * Builds the whole card once in its constructor: the figures are worked out from the account, the
 * pushed update and the floating profit, turned into texts, then laid out as header, balance, stat
 * rows and actions. Later changes come through setFigures, which runs the same calculation and
 * rewrites the texts in place. Both sides address the stats by position in stats_, so their order
 * here and there must stay the same. Colours that are stored rather than read at paint time are
 * set again on each theme change.
 */
#include "features/forex/presentation/widgets/forex_account_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_account_tag.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr qreal kAccountCardRadius = 16;
constexpr qreal kAccountCardSelectedBorder = 1.5;
constexpr qreal kAccountCardBorder = 0.8;

// A bonus, credit or margin counts only as a real amount above 0.
double accountCardAmount(const std::optional<double>& value) {
  // The finite test is needed for infinity, which would pass "> 0" and make the equity infinite.
  // So -5, NaN and infinity all give 0, and 25 stays 25.
  return value && std::isfinite(*value) && *value > 0 ? *value : 0;
}

// A thin line in the border colour: the rule above the actions and their separators.
class AccountCardRule : public QWidget {
 public:
  explicit AccountCardRule(bool vertical) : vertical_(vertical) {
    if (vertical_) {
      // The vertical rule is fixed on both sides so that it stays shorter than the buttons it
      // separates; the horizontal one fixes only its height and takes the card's width.
      setFixedSize(1, 18);
    } else {
      setFixedHeight(1);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor color = GlobalThemeExtensions(this).borderColor();
    p.fillRect(vertical_ ? QRectF(0, 0, kAccountCardBorder, height()) : QRectF(0, 0, width(), kAccountCardBorder),
               color);
  }

 private:
  bool vertical_;
};

}  // namespace

// With a balance of 1000, a bonus of 50, no credit, a margin of 200 and a floating profit of -30,
// the equity is 1000 + 50 + 0 - 30 = 1020 and the free margin 1020 - 200 = 820.
ForexAccountCardFigures ForexAccountCardFigures::of(const ForexAccount& account,
                                                    const std::optional<ForexAccountBalanceUpdate>& update,
                                                    std::optional<double> floatingPnl) {
  ForexAccountCardFigures f;
  f.balance = update ? update->balance : account.balance;
  // Bonus, credit and margin fall back one by one, so an update that carries only a bonus keeps
  // the account's credit and margin. The source is chosen before the amount is checked: a pushed
  // -5 becomes 0 and does not bring back the account's own value. The balance above has no such
  // check and may be negative.
  f.bonus = accountCardAmount(update && update->bonus ? update->bonus : account.bonus);
  f.credit = accountCardAmount(update && update->credit ? update->credit : account.credit);
  f.margin = accountCardAmount(update && update->margin ? update->margin : account.margin);
  if (floatingPnl) {
    f.equity = f.balance + f.bonus + f.credit + *floatingPnl;
    f.freeMargin = *f.equity - f.margin;
  } else {
    // The struct starts both with 0.0, so without the reset an unknown equity would read "$0.00"
    // instead of the dash.
    f.equity.reset();
    f.freeMargin.reset();
  }
  f.leverage = account.leverage.value_or(100);
  return f;
}

QString formatAccountCardMoney(double amount) {
  return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

// The dereferenced value is a plain double and picks the overload above, so this does not call
// itself.
QString formatAccountCardMoney(const std::optional<double>& amount) {
  return amount ? formatAccountCardMoney(*amount) : kMt5Missing;
}

// figures_ is computed from input_, since the parameter has already been moved from. This relies
// on input_ being declared before figures_ in the class.
ForexAccountCard::ForexAccountCard(ForexAccountCardInput input, QWidget* parent)
    : QvCard(nullptr, QMargins(16, 16, 16, 6), parent),
      input_(std::move(input)),
      figures_(ForexAccountCardFigures::of(input_.account, input_.balanceUpdate, input_.floatingPnl)) {
  setObjectName(QStringLiteral("accountCard"));
  setRadius(kAccountCardRadius);
  setAccessibleName(accessibleLabel(input_.account));
  if (input_.selected) {
    setBorderWidth(kAccountCardSelectedBorder);
    setBorderColor(GlobalThemeExtensions(this).colors().primary);
    // The border colour is handed over as a fixed value, so it has to be set again when the theme
    // changes. With the card as context, the connection ends with the card.
    connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this,
            [this] { setBorderColor(GlobalThemeExtensions(this).colors().primary); });
  } else {
    setBorderWidth(kAccountCardBorder);
  }
  setOnTap(input_.onTap);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* number = new ThemedLabel(input_.account.accountId, [](const GlobalThemeExtensions& t) {
    return t.textTheme().titleSmall.withWeight(700).withColor(t.textPrimary());
  });
  number->setElided(true);
  header->addWidget(number, 0);
  header->addWidget(new QvAccountTag(isLive()));
  header->addStretch(1);
  if (input_.selected) {
    // Standing after the stretch, the check mark sits at the right end while the number and tag
    // stay on the left.
    header->addWidget(new QvIconView(QStringLiteral("check_circle_filled"), 18,
                                     [](const GlobalThemeExtensions& t) { return t.colors().primary; }));
  }
  column->addLayout(header);

  column->addSpacing(12);
  column->addWidget(new ThemedLabel(QStringLiteral("BALANCE"), [](const GlobalThemeExtensions& t) {
    return t.textTheme().labelSmall.withSize(10.5).withLetterSpacing(0.8).withColor(t.textTertiary());
  }));
  column->addSpacing(2);
  balance_ = new ThemedLabel(formatAccountCardMoney(figures_.balance), [](const GlobalThemeExtensions& t) {
    return t.textTheme().headlineSmall.withSize(26).withWeight(800).withColor(t.textPrimary());
  });
  balance_->setElided(true);
  column->addWidget(balance_);

  // Makes one row of equally wide stats and appends each to stats_ as it goes. The rows must
  // therefore be built in reading order, because setFigures finds a stat by its index alone.
  const auto statRow = [this](const QList<std::pair<QString, QString>>& cells) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const auto& [label, value] : cells) {
      auto* stat = new QvStat(label, value, 15);
      stats_.append(stat);
      row->addWidget(stat, 1);
    }
    return row;
  };
  column->addSpacing(14);
  column->addLayout(statRow({{QStringLiteral("EQUITY"), formatAccountCardMoney(figures_.equity)},
                             {QStringLiteral("FREE MARGIN"), formatAccountCardMoney(figures_.freeMargin)},
                             {QStringLiteral("LEVERAGE"), QStringLiteral("1:") + QString::number(figures_.leverage)}}));
  // Decided once, at construction. A margin alone does not bring the row: it then shows only
  // through the lower free margin.
  if (figures_.showsSecondRow()) {
    column->addSpacing(8);
    column->addLayout(statRow({{QStringLiteral("BONUS"), formatAccountCardMoney(figures_.bonus)},
                               {QStringLiteral("CREDIT"), formatAccountCardMoney(figures_.credit)},
                               {QStringLiteral("MARGIN"), formatAccountCardMoney(figures_.margin)}}));
  }
  column->addSpacing(10);
  column->addWidget(new AccountCardRule(false));

  auto* actions = new QHBoxLayout;
  actions->setSpacing(0);
  // Without this branch deposit_ and withdraw_ stay null, which is what their getters report for a
  // card that has only Trade.
  if (isLive()) {
    deposit_ = textAction(QStringLiteral("Deposit"), input_.onDeposit, false);
    withdraw_ = textAction(QStringLiteral("Withdraw"), input_.onWithdraw, false);
    actions->addWidget(deposit_, 1);
    actions->addWidget(new AccountCardRule(true), 0, Qt::AlignVCenter);
    actions->addWidget(withdraw_, 1);
    actions->addWidget(new AccountCardRule(true), 0, Qt::AlignVCenter);
  }
  trade_ = textAction(QStringLiteral("Trade"), input_.onTrade, true);
  actions->addWidget(trade_, 1);
  column->addLayout(actions);
  setContent(body);
}

// The new figures are worked out and compared before anything is stored, so a false return leaves
// the card as it was. A bonus going from 0 to 25 returns false; one going from 25 to 40 is written
// in place.
bool ForexAccountCard::setFigures(std::optional<ForexAccountBalanceUpdate> balanceUpdate,
                                  std::optional<double> floatingPnl) {
  const ForexAccountCardFigures next = ForexAccountCardFigures::of(input_.account, balanceUpdate, floatingPnl);
  if (next.showsSecondRow() != figures_.showsSecondRow()) return false;
  input_.balanceUpdate = std::move(balanceUpdate);
  input_.floatingPnl = floatingPnl;
  figures_ = next;
  balance_->setText(formatAccountCardMoney(figures_.balance));
  // The same order as the stat rows in the constructor; a stat added or moved there has to be
  // added or moved here too.
  QStringList values{formatAccountCardMoney(figures_.equity), formatAccountCardMoney(figures_.freeMargin),
                     QStringLiteral("1:") + QString::number(figures_.leverage)};
  if (figures_.showsSecondRow()) {
    values << formatAccountCardMoney(figures_.bonus) << formatAccountCardMoney(figures_.credit)
           << formatAccountCardMoney(figures_.margin);
  }
  // Both lists hold 3 entries without the second row and 6 with it; the double bound keeps the
  // loop inside the shorter one if they ever differ.
  for (qsizetype i = 0; i < stats_.size() && i < values.size(); ++i) stats_[i]->setValue(values[i]);
  return true;
}

// The case of the type does not matter: "live" and "Live" count as well. The tag and the choice of
// actions both follow this.
bool ForexAccountCard::isLive() const {
  return input_.account.type.toUpper() == u"LIVE";
}

QString ForexAccountCard::accessibleLabel(const ForexAccount& account) {
  return (account.isDemo() ? QStringLiteral("Demo") : QStringLiteral("Live")) + QStringLiteral(" trading account ") +
         account.accountId;
}

QString ForexAccountCard::balanceText() const {
  return balance_->text();
}

// An action without a callback still gets its button, but disabled. The callback is copied into
// the connection, so the caller's reference need not outlive this call.
QAbstractButton* ForexAccountCard::textAction(const QString& label, const std::function<void()>& onPressed,
                                              bool primary) {
  auto* button = new QPushButton(label);
  button->setProperty("variant", "text");
  button->setEnabled(static_cast<bool>(onPressed));
  button->setCursor(Qt::PointingHandCursor);
  if (onPressed) connect(button, &QPushButton::clicked, this, [onPressed] { onPressed(); });
  // The style sheet holds colour names as text and cannot follow the theme by itself. It is
  // applied once now and built again on each theme change, for as long as the button lives.
  const auto style = [button, primary] {
    const GlobalThemeExtensions t(button);
    const QColor color = primary ? t.colors().primary : t.textSecondary();
    button->setStyleSheet(QStringLiteral("QPushButton { font-family: \"%1\"; font-size: 13px; font-weight: 700; "
                                         "padding: 12px 4px; border-radius: 8px; color: %2; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(AppFonts::family(), color.name(), t.textTertiary().name()));
  };
  style();
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, button, style);
  return button;
}

}  // namespace qv
