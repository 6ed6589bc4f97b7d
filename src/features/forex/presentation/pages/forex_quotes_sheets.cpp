/*
 * Builds the contents of three bottom sheets, for adding a symbol, choosing an action and reading
 * a symbol's properties, and the coroutines that open them. Each show function puts its content
 * into a BottomSheet and waits for the sheet's result. In the first two sheets a tapped row hands
 * its value to completeQuoteSheet(), which finds the sheet around the content and completes it,
 * and that resumes the waiting coroutine. The value's type has to match the one named in
 * result<T>().
 */
#include "features/forex/presentation/pages/forex_quotes_sheets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/utils/market_name.h"
#include "core/utils/symbol_text.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_sheet_parts.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

// Plain text keeps characters in a symbol or name from being read as markup, and a title that is
// too long is elided. The size is captured by value because the style function can run after this
// call has returned.
ThemedLabel* quoteSheetTitle(const QString& text, double size) {
  auto* title = new ThemedLabel(
      text, [size](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, size); });
  title->setTextFormat(Qt::PlainText);
  title->setElided(true);
  return title;
}

// Does nothing when the widget is not inside a sheet. The std::any keeps the exact type it is
// given, so callers pass a QString or a QuoteAction, not something merely convertible to it.
void completeQuoteSheet(QWidget* inside, std::any value) {
  if (auto* sheet = BottomSheet::containing(inside)) sheet->complete(std::move(value));
}

const QColor kQuoteUpBlue = QColor::fromRgba(Mt5Colors::kBuyBlue);

}  // namespace

// ---- Add symbol ----

QuoteAddSymbolSheet::QuoteAddSymbolSheet(QList<ForexMarket> candidates, int height, QWidget* parent)
    : QWidget(parent), candidates_(std::move(candidates)), height_(height) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("quoteSearch"));
  search_->setPlaceholderText(kHint);
  search_->setClearButtonEnabled(true);
  search_->addAction(QvIcons::icon(QStringLiteral("search"), GlobalThemeExtensions(this).textSecondary(), 18),
                     QLineEdit::LeadingPosition);
  auto* field = new QWidget;
  auto* fieldRow = new QHBoxLayout(field);
  fieldRow->setContentsMargins(16, 0, 16, 0);
  fieldRow->addWidget(search_);
  column->addWidget(field);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 12);
  rows->setSpacing(0);
  // Builds a row for each candidate once; filtering later just hides and shows them. rows_ and
  // candidates_ share their indexes, and dividers_.at(i - 1) is the line above row i, so three
  // candidates give three rows and two lines.
  for (const ForexMarket& market : candidates_) {
    if (!rows_.isEmpty()) {
      auto* line = new Mt5SheetLine(0.45);
      dividers_.append(line);
      rows->addWidget(line);
    }
    auto* row = new Mt5PressableRow;
    row->setObjectName(QStringLiteral("quoteCandidate"));
    row->setAccessibleName(market.symbol);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(20, 9, 20, 9);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* symbol = new ThemedLabel(
        market.symbol, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 14.5); });
    symbol->setTextFormat(Qt::PlainText);
    texts->addWidget(symbol);
    // The second line appears only if the market has a name of its own to add to the symbol.
    if (const QString ownName = distinctMarketName(market.displayName, market.symbol); !ownName.isEmpty()) {
      auto* name = new ThemedLabel(
          ownName, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 11.5); });
      name->setTextFormat(Qt::PlainText);
      name->setElided(true);
      texts->addWidget(name);
    }
    line->addLayout(texts, 1);
    line->addWidget(new Mt5SheetIcon(QStringLiteral("add_circle_outline"), kQuoteUpBlue, 22));
    // Copied as a QString, the type the waiting coroutine asks for, and owned by the callback.
    const QString chosen = market.symbol;
    row->setOnTap([this, chosen] { completeQuoteSheet(this, chosen); });
    rows_.append(row);
    rows->addWidget(row);
  }
  // Takes up the spare height so that a few remaining rows stay at the top instead of spreading
  // out.
  rows->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  connect(search_, &QLineEdit::textChanged, this, &QuoteAddSymbolSheet::filter);
  // Focus given to this widget goes on to the search field.
  setFocusProxy(search_);
}

QStringList QuoteAddSymbolSheet::shownSymbols() const {
  QStringList out;
  for (int i = 0; i < rows_.size(); ++i) {
    // Tests the row's own hidden flag, so rows that are scrolled out of sight still count as
    // shown.
    if (!rows_.at(i)->isHidden()) out.append(candidates_.at(i).symbol);
  }
  return out;
}

// Also finds rows the filter has hidden; returns null for a symbol that is not a candidate.
Mt5PressableRow* QuoteAddSymbolSheet::rowOf(const QString& symbol) const {
  for (int i = 0; i < rows_.size(); ++i) {
    if (candidates_.at(i).symbol == symbol) return rows_.at(i);
  }
  return nullptr;
}

QSize QuoteAddSymbolSheet::sizeHint() const {
  // The height is fixed by the opener and does not follow the number of rows, so the sheet asks
  // for the same size while the filter changes.
  return QSize(QWidget::sizeHint().width(), height_);
}

// Rows keep their original order whatever order the matches come in, since these serve just as a
// set of symbols.
void QuoteAddSymbolSheet::filter(const QString& query) {
  const QList<ForexMarket> matching = ForexQuotesModel::matchingCandidates(candidates_, query);
  QSet<QString> wanted;
  for (const ForexMarket& market : matching) wanted.insert(market.symbol);
  bool first = true;
  for (int i = 0; i < rows_.size(); ++i) {
    const bool shown = wanted.contains(candidates_.at(i).symbol);
    rows_.at(i)->setHidden(!shown);
    // A line only between two listed rows.
    if (i > 0) dividers_.at(i - 1)->setHidden(!shown || first);
    // Updated after the divider is decided, so the first listed row gets no line above it. If B
    // and C of A, B, C match, the line above B is hidden and the one above C is shown.
    if (shown) first = false;
  }
}

QCoro::Task<std::optional<QString>> showQuoteAddSymbolSheet(QWidget* context, QList<ForexMarket> candidates) {
  constexpr int kHandleArea = 22;
  // Three quarters of the window, less the strip set aside for the handle: a window 1000 high
  // gives 750 - 22 = 728.
  const int height = static_cast<int>(context->window()->height() * 0.75) - kHandleArea;
  auto* content = new QuoteAddSymbolSheet(std::move(candidates), height);
  auto* sheet = BottomSheet::open(context, content);
  // After the sheet took the focus on opening: typing goes straight to the search.
  content->searchField()->setFocus(Qt::OtherFocusReason);
  co_return co_await sheet->result<QString>();
}

// ---- Actions ----

QuoteActionsSheet::QuoteActionsSheet(const ForexMarket& market, QWidget* parent)
    : QWidget(parent), title_(ForexQuotesModel::actionsTitle(market)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  auto* title = quoteSheetTitle(title_, 15);
  title->setContentsMargins(20, 2, 20, 12);
  column->addWidget(title);
  column->addWidget(new Mt5SheetLine(1));

  struct Entry {
    QString icon;
    // Without a value the choice of icon colour is left to makeMt5SheetEntry().
    std::optional<QColor> color;
    QString label;
    QuoteAction action;
  };
  const QList<Entry> entries = {
      {QStringLiteral("note_add"), kQuoteUpBlue, QStringLiteral("New Order"), QuoteAction::newOrder},
      {QStringLiteral("candlestick_outlined"), std::nullopt, QStringLiteral("Chart"), QuoteAction::chart},
      {QStringLiteral("info"), std::nullopt, QStringLiteral("Symbol Properties"), QuoteAction::properties},
  };
  for (const Entry& entry : entries) {
    // The callback outlives the local entries list, so it captures a copy of the action and not
    // the entry.
    const QuoteAction action = entry.action;
    Mt5PressableRow* row = makeMt5SheetEntry(
        {.icon = entry.icon,
         .iconColor = entry.color,
         .label = entry.label,
         .style = [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 500, 14.5); },
         .onTap = [this, action] { completeQuoteSheet(this, action); }});
    row->setObjectName(QStringLiteral("quoteAction"));
    entries_.append(row);
    column->addWidget(row);
  }
}

// The market is taken by value, so the coroutine's frame owns it and does not depend on the
// caller's object.
QCoro::Task<std::optional<QuoteAction>> showQuoteActionsSheet(QWidget* context, ForexMarket market) {
  auto* sheet = BottomSheet::open(context, new QuoteActionsSheet(market));
  co_return co_await sheet->result<QuoteAction>();
}

// ---- Properties ----

QuotePropertiesSheet::QuotePropertiesSheet(QString title, const QList<QuotePropertyLine>& lines, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 2, 20, 20);
  column->setSpacing(10);
  column->addWidget(quoteSheetTitle(title_, 15.5));
  column->addWidget(new Mt5SheetLine(0.6));
  // The lines are read here and not stored, so a reference to the caller's list is enough.
  for (const QuotePropertyLine& line : lines) column->addWidget(new Mt5DottedSummaryRow(line.label, line.value));
}

QCoro::Task<void> showQuotePropertiesSheet(QWidget* context, QString title, QList<QuotePropertyLine> lines) {
  auto* sheet = BottomSheet::open(context, new QuotePropertiesSheet(std::move(title), lines));
  // Waits for the sheet to close; its result is ignored because there is nothing to choose in it.
  co_await sheet->result<bool>();
}

}  // namespace qv
