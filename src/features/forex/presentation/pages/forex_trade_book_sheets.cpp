/*
 * Builds the contents of two bottom sheets and turns a tap on one of their rows into the value an
 * awaiting caller receives. Each sheet widget makes one pressable row per choice; the row's tap
 * handler finds the bottom sheet around it and completes it, which resumes the coroutine that
 * opened it. The value travels as std::any, so the type a row hands over has to be the type the
 * coroutine asks for: the action itself for one position, an int index for the bulk close. A
 * dismissed sheet ends as an empty optional.
 */
#include "features/forex/presentation/pages/forex_trade_book_sheets.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include "core/theme/app_fonts.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_sheet_parts.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

constexpr int kTradeSheetDensePad = 10;

// Does nothing when the widget stands outside a bottom sheet, so the sheet contents can also be
// built on their own. The exact type stored in value matters: std::any gives it back only as that
// type.
void completeTradeBookSheet(QWidget* inside, std::any value) {
  if (auto* sheet = BottomSheet::containing(inside)) sheet->complete(std::move(value));
}

// Gives back a closure that owns its colour and weight and outlives the constructor that asks for
// it. Without a colour, the theme's primary text colour is looked up on each call, so it follows
// the theme passed in.
ThemedLabel::StyleFn tradeSheetEntryStyle(std::optional<QColor> color, int weight) {
  return [color, weight](const GlobalThemeExtensions& t) {
    return AppFonts::inter(color.value_or(t.textPrimary()), weight, 14.5);
  };
}

}  // namespace

// ---- Position actions ----

// The title and the live profit on one line, the ticket and prices below, painted
// with tabular figures.
class ForexPositionActionsHeader : public QWidget {
 public:
  static constexpr qreal kPadH = 20;
  static constexpr qreal kPadTop = 2;
  static constexpr qreal kPadBottom = 12;
  static constexpr qreal kGap = 4;

  // The fixed vertical policy holds the header to the height sizeHint() works out, while its width
  // follows the sheet.
  explicit ForexPositionActionsHeader(const ForexPositionActionsLook& look) : look_(look) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Measures the same runs that paintEvent() draws; the black is a placeholder, since colour has
  // no part in the height. Line boxes of 19 and 15 would give 19 + 4 + 15 + 2 + 12 = 52, and
  // fractions round up so the last line keeps its room.
  QSize sizeHint() const override {
    const qreal h = mt5LineBox(firstLine(Qt::black).first).height + kGap + mt5LineBox({secondLine(Qt::black)}).height +
                    kPadTop + kPadBottom;
    return QSize(320, qCeil(h));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto [left, right] = firstLine(t.textPrimary());
    // The value returned is used as the first line's height and sets where the second line starts,
    // the same sum as in sizeHint().
    const qreal first = drawMt5Line(p, kPadTop, kPadH, width() - kPadH, left, right);
    drawMt5Line(p, kPadTop + first + kGap, kPadH, width() - kPadH, {secondLine(t.textSecondary())});
  }

 private:
  // The title and the profit share size and weight, which is why sizeHint() can measure the left
  // run alone.
  std::pair<QList<Mt5TextRun>, QList<Mt5TextRun>> firstLine(QColor primary) const {
    return {{{look_.title, primary, 15.5, 800}}, {{look_.pnl, QColor::fromRgba(look_.pnlColor), 15.5, 800}}};
  }
  Mt5TextRun secondLine(QColor secondary) const { return {look_.detail, secondary, 12, 400}; }

  ForexPositionActionsLook look_;
};

ForexPositionActionsSheet::ForexPositionActionsSheet(ForexPositionActionsLook look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);

  // Takes the member, because the look parameter was already moved from in the initialiser list.
  column->addWidget(new ForexPositionActionsHeader(look_));
  column->addWidget(new Mt5SheetLine(1));

  const QColor red = QColor::fromRgba(Mt5Colors::kSellRed);
  const QColor blue = QColor::fromRgba(Mt5Colors::kBuyBlue);
  struct Entry {
    QString icon;
    std::optional<QColor> iconColor;
    QString label;
    std::optional<QColor> labelColor;
    ForexPositionAction action;
  };
  // The order has to match the numeric values of ForexPositionAction: entryFor() uses the action's
  // value as an index into the rows appended from this list.
  const QList<Entry> entries = {
      {QStringLiteral("check_circle"), red, look_.closeLabel, red, ForexPositionAction::close},
      {QStringLiteral("tune"), std::nullopt, kModifyLabel, std::nullopt, ForexPositionAction::modify},
      {QStringLiteral("note_add"), blue, kNewOrderLabel, std::nullopt, ForexPositionAction::newOrder},
      {QStringLiteral("candlestick_outlined"), std::nullopt, kChartLabel, std::nullopt, ForexPositionAction::chart},
  };
  for (const Entry& entry : entries) {
    // Copied out of the loop's entry, since the tap handler runs long after this local list is
    // gone.
    const ForexPositionAction action = entry.action;
    Mt5PressableRow* row = makeMt5SheetEntry({.icon = entry.icon,
                                              .iconColor = entry.iconColor,
                                              .label = entry.label,
                                              .style = tradeSheetEntryStyle(entry.labelColor, 500),
                                              .verticalPad = kTradeSheetDensePad,
                                              .onTap = [this, action] { completeTradeBookSheet(this, action); }});
    row->setObjectName(QStringLiteral("positionAction"));
    entries_.append(row);
    column->addWidget(row);
  }
}

QString ForexPositionActionsSheet::pnlText() const {
  return look_.pnl;
}

QColor ForexPositionActionsSheet::pnlColor() const {
  return QColor::fromRgba(look_.pnlColor);
}

// An action beyond the rows gives null instead of reading out of range.
Mt5PressableRow* ForexPositionActionsSheet::entryFor(ForexPositionAction action) const {
  return entries_.value(static_cast<int>(action));
}

QCoro::Task<std::optional<ForexPositionAction>> showForexPositionActionsSheet(QWidget* context,
                                                                              ForexPositionActionsLook look) {
  // The context is used only here, before the wait, so it is not touched again once the sheet has
  // closed.
  auto* sheet = BottomSheet::open(context, new ForexPositionActionsSheet(std::move(look)));
  co_return co_await sheet->result<ForexPositionAction>();
}

// ---- Bulk close ----

ForexBulkCloseSheet::ForexBulkCloseSheet(QList<ForexBulkCloseChoice> choices, QWidget* parent)
    : QWidget(parent), choices_(std::move(choices)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  for (qsizetype i = 0; i < choices_.size(); ++i) {
    const ForexBulkCloseChoice& choice = choices_[i];
    std::optional<QColor> color;
    int weight = 500;
    // Only the colour and weight differ by kind: closing all stays in the theme's colour but
    // heavier, the other two keep weight 500 and take the buy or sell colour.
    switch (choice.kind) {
      case ForexBulkCloseKind::all:
        weight = 800;
        break;
      case ForexBulkCloseKind::profitable:
        color = QColor::fromRgba(Mt5Colors::kBuyBlue);
        break;
      case ForexBulkCloseKind::losing:
        color = QColor::fromRgba(Mt5Colors::kSellRed);
        break;
    }
    // Narrowed to int on purpose: the awaiting side asks for an int, and a qsizetype inside
    // std::any would not match it.
    const int index = static_cast<int>(i);
    Mt5PressableRow* row = makeMt5SheetEntry({.label = choice.label,
                                              .style = tradeSheetEntryStyle(color, weight),
                                              .verticalPad = kTradeSheetDensePad + 2,
                                              .onTap = [this, index] { completeTradeBookSheet(this, index); }});
    row->setObjectName(QStringLiteral("bulkCloseChoice"));
    entries_.append(row);
    column->addWidget(row);
  }
}

QStringList ForexBulkCloseSheet::labels() const {
  QStringList out;
  for (const ForexBulkCloseChoice& choice : choices_) out.append(choice.label);
  return out;
}

QCoro::Task<std::optional<ForexBulkCloseChoice>> showForexBulkCloseSheet(QWidget* context,
                                                                         QList<ForexBulkCloseChoice> choices) {
  // A copy kept in the coroutine, because the list itself moves into the sheet on the next line
  // and the index has to be resolved after the sheet is done.
  const QList<ForexBulkCloseChoice> offered = choices;
  auto* sheet = BottomSheet::open(context, new ForexBulkCloseSheet(std::move(choices)));
  const std::optional<int> chosen = co_await sheet->result<int>();
  // With three choices, index 2 gives the last one, while 3, -1 or a dismissed sheet gives none.
  if (!chosen || *chosen < 0 || *chosen >= offered.size()) co_return std::nullopt;
  co_return offered.at(*chosen);
}

}  // namespace qv
