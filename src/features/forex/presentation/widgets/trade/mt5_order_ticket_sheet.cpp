/*
 * Builds the order ticket, keeps it in step with its Mt5OrderTicketModel, and opens both the
 * ticket and the symbol picker as bottom sheets. Taps, typed text and menu choices are passed to
 * the model; its changed signal runs render(), which copies the model's state back into the
 * widgets. The widgets therefore hold copies only, and a value written straight into one is lost
 * at the next render(). The model's other two signals show a notice and close the sheet. The small
 * classes at the top draw the parts of the ticket and the rows of the picker.
 */
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/utils/market_name.h"
#include "core/utils/symbol_text.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/qv_symbol_badge.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/utils/forex_shown_account.h"
#include "features/forex/presentation/widgets/mt5_step_row.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

const QColor kTicketBlue = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kTicketRed = QColor::fromRgba(Mt5Colors::kSellRed);
// These strings go to the model's submit() and are compared with a mode's side in render(), so
// their spelling has to match what the mode table uses.
const QString kTicketBuySide = QStringLiteral("BUY");
const QString kTicketSellSide = QStringLiteral("SELL");

// A quote that moved neither up nor down gets the caller's own colour: render() passes red for the
// bid and blue for the ask, the colours the prices are also built with.
QColor moveColour(QuoteMove move, QColor unseen) {
  if (move == QuoteMove::up) return kTicketBlue;
  if (move == QuoteMove::down) return kTicketRed;
  return unseen;
}

// Text painted with tabular figures, centred: the lots between the quick steps.
class TabularTextView : public QWidget {
 public:
  // Only the font of the style is used. The text colour is read from the theme at paint time, so
  // the black passed in by buildLotRow() never shows.
  TabularTextView(TextStyle style) : style_(style) {}
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
  }
  const QString& text() const { return text_; }
  // Measures a fixed sample instead of the current text, so the quick steps beside it stay put
  // when the lots go from 0.01 to 12.50.
  QSize sizeHint() const override {
    const TabularFigures figures(style_.font());
    return QSize(int(std::ceil(figures.width(QStringLiteral("00.00")))) + 8,
                 int(std::ceil(figures.metrics().height())) + 4);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TabularFigures figures(style_.font());
    p.setPen(GlobalThemeExtensions(this).textPrimary());
    const qreal w = figures.width(text_);
    // Centres the span from ascent to descent, not the baseline itself. At height 30 with ascent
    // 16 and descent 4 the baseline is at 21, so the text runs from 5 to 25.
    const qreal baseline = (height() + figures.metrics().ascent() - figures.metrics().descent()) / 2;
    figures.draw(p, QPointF((width() - w) / 2, baseline), text_);
  }

 private:
  TextStyle style_;
  QString text_;
};

// A quick lot step: its label in blue on a small chip with corner radius 4.
class LotQuickStep : public QAbstractButton {
 public:
  LotQuickStep(const QString& label) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaints on entering and leaving
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Lots ") + label);
  }
  QSize sizeHint() const override {
    const TabularFigures figures(font13());
    return QSize(int(std::ceil(figures.width(text()))) + 16, 30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = kTicketBlue;
    // Pressed is tested before hovered, because a button held down is normally under the pointer
    // as well and would otherwise never get the stronger tint.
    tint.setAlphaF(isDown() ? 0.2 : underMouse() ? 0.14 : 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    const TabularFigures figures(font13());
    p.setPen(kTicketBlue);
    const qreal baseline = (height() + figures.metrics().ascent() - figures.metrics().descent()) / 2;
    figures.draw(p, QPointF((width() - figures.width(text())) / 2, baseline), text());
  }

 private:
  // Both sizeHint() and paintEvent() use this font, so the label is drawn at the width that was
  // asked for.
  static QFont font13() { return AppFonts::inter(kTicketBlue, 700, 13).font(); }
};

// A price field of the ticket: 40 high, "S / L (Not set)" while empty, the
// underline 1.4 wide in the row's colour at 80 %.
// Once the field holds a price its hint is gone, so the label stays as a small
// caption in the row's colour: S / L and T / P are never told apart by colour alone.
class TicketFieldRow : public Mt5StepRow {
 public:
  TicketFieldRow(const QString& label, const QColor& colour, const QString& hint)
      : Mt5StepRow(colour, label + QStringLiteral(" (") + hint + u')', Underline{.width = 1.4, .opacity = 0.8}),
        label_(label),
        colour_(colour) {
    setFixedHeight(40);
    setAccessibleName(label);
    // The caption depends on whether the field is empty, so the whole row is repainted on any
    // change of text. textChanged also fires when render() sets the text, which textEdited would
    // miss.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base row paints first so that the caption lands on top of it.
    Mt5StepRow::paintEvent(event);
    if (lineEdit()->text().isEmpty()) return;
    QPainter p(this);
    p.setFont(AppFonts::inter(colour_, 600, 10).font());
    p.setPen(colour_);
    // QRect::right() is the last pixel inside the button, so the caption starts 5 px clear of it:
    // a button from 0 to 39 gives 45.
    const int left = minusButton()->geometry().right() + 6;
    p.drawText(QRect(left, 0, width() / 3, height() - 2), Qt::AlignLeft | Qt::AlignVCenter, label_);
  }

 private:
  QString label_;
  QColor colour_;
};

// The mode menu: the chosen mode's label centred, the five modes in the theme's
// drop-down list below it (above it when the screen has no room below).
class TicketModeMenu : public QComboBox {
 public:
  TicketModeMenu() {
    // The entries follow the order of Mt5ExecModeInfo::all(). The activated handler uses the
    // entry's index to look up the mode there, and render() uses the mode's enum value as the
    // index, so the table, the enum and this menu must keep one order.
    for (const Mt5ExecModeInfo& info : Mt5ExecModeInfo::all()) addItem(info.label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaints on entering and leaving
    setFrame(false);
    setMinimumHeight(40);
    setAccessibleName(QStringLiteral("Order type"));
  }

 protected:
  // Draws the closed menu entirely by hand, without the style's frame or arrow; the drop-down list
  // is still Qt's own.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    GlobalThemeExtensions t(this);
    if (underMouse() || hasFocus()) {
      QColor hover = t.textPrimary();
      hover.setAlphaF(0.05);
      p.fillRect(rect(), hover);
    }
    const QFont font = AppFonts::inter(t.textPrimary(), 600, 15).font();
    p.setFont(font);
    p.setPen(t.textPrimary());
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(currentText());
    const qreal arrow = 8;
    // Centres label, 8 px gap and arrow as one block. At width 300 with a 100 px label, left is
    // 92: the label ends at 192 and the arrow runs from 200 to 208, leaving 92 px on either side.
    const qreal left = (width() - textWidth - arrow - 8) / 2;
    p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, currentText());
    // A small down arrow after the label.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF tip(left + textWidth + 8 + arrow / 2, height() / 2.0 + 2.5);
    QPainterPath path;
    path.moveTo(tip.x() - arrow / 2, tip.y() - arrow / 2);
    path.lineTo(tip);
    path.lineTo(tip.x() + arrow / 2, tip.y() - arrow / 2);
    p.setPen(QPen(t.textSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  }
};

// A small filled down arrow after the symbol.
class DownArrow : public QWidget {
 public:
  DownArrow() { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(2.5, 5);
    path.lineTo(11.5, 5);
    path.lineTo(7, 10);
    path.closeSubpath();
    p.fillPath(path, GlobalThemeExtensions(this).textPrimary());
  }
};

// An action button: 46 high, corner radius 4, white text in one or two lines,
// faded while disabled.
class TicketActionButton : public QAbstractButton {
 public:
  TicketActionButton(const QString& title, const QString& subtitle, QColor fill) : subtitle_(subtitle), fill_(fill) {
    setText(title);
    setFixedHeight(46);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaints on entering and leaving
    setFocusPolicy(Qt::StrongFocus);
    // Joins both lines for screen readers, as in "SELL BY MARKET", since text() holds the title
    // alone.
    setAccessibleName(subtitle.isEmpty() ? title : title + u' ' + subtitle);
  }
  void setFill(QColor fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
  }
  QColor fill() const { return fill_; }
  QSize sizeHint() const override { return QSize(120, 46); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fill_;
    // Disabled comes first so that a button switched off under the pointer fades instead of
    // lighting up. Only the fill fades; the text stays fully white.
    if (!isEnabled()) {
      fill.setAlphaF(0.45);
    } else if (isDown()) {
      fill = fill.darker(115);
    } else if (underMouse()) {
      fill = fill.lighter(108);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setPen(Qt::white);
    const QFont titleFont = AppFonts::inter(Qt::white, 800, 15, 0.4).font();
    if (subtitle_.isEmpty()) {
      p.setFont(titleFont);
      p.drawText(rect(), Qt::AlignCenter, text());
      return;
    }
    const QFont subFont = AppFonts::inter(Qt::white, 600, 10, 0.6).font();
    const QFontMetricsF top(titleFont);
    const QFontMetricsF bottom(subFont);
    // The two lines overlap by 2 px to sit closer together. With line heights of 18 and 12 the
    // block is 28 high, so y is 9 and the subtitle runs from 25 to 37, which leaves 9 px below as
    // well.
    const qreal total = top.height() + bottom.height() - 2;
    const qreal y = (height() - total) / 2;
    p.setFont(titleFont);
    p.drawText(QRectF(0, y, width(), top.height()), Qt::AlignHCenter | Qt::AlignVCenter, text());
    p.setFont(subFont);
    p.drawText(QRectF(0, y + top.height() - 2, width(), bottom.height()), Qt::AlignHCenter | Qt::AlignVCenter,
               subtitle_);
  }

 private:
  QString subtitle_;
  QColor fill_;
};

// The picker's list: one row per market (with the look's badge and lines); a tap
// closes the picker with the market's symbol.
class SymbolPickerList : public QWidget {
 public:
  SymbolPickerList(const QList<ForexMarket>& markets, Mt5SymbolPickerLook look) : look_(look) {
    setObjectName(QStringLiteral("symbolPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, look.dividers ? 0 : 4, 0, 12);
    column->setSpacing(0);
    bool first = true;
    for (const ForexMarket& market : markets) {
      // Dividers go between rows and not before the first one: three markets get two dividers.
      if (!first && look.dividers) column->addWidget(new HairlineDivider());
      first = false;
      column->addWidget(row(market));
    }
    column->addStretch(1);
  }

 private:
  QWidget* row(const ForexMarket& market) {
    auto* row = new Mt5PressableRow;
    row->setObjectName(QStringLiteral("pickerRow"));
    row->setAccessibleName(market.symbol);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(look_.badges ? 16 : 20, look_.badges ? 6 : 8, look_.badges ? 16 : 20,
                             look_.badges ? 6 : 8);
    line->setSpacing(10);
    if (look_.badges) line->addWidget(new QvSymbolBadge(market.symbol, 22), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(look_.badges ? 0 : 1);
    const QString ownName = distinctMarketName(market.displayName, market.symbol);
    auto* symbol = new ThemedLabel(market.symbol, [size = look_.badges ? 14 : 14.5](const GlobalThemeExtensions& t) {
      return AppFonts::inter(t.textPrimary(), 800, size);
    });
    symbol->setTextFormat(Qt::PlainText);
    lines->addWidget(symbol);
    // With no name of its own to show, a market gets a single line instead of an empty second one.
    if (!ownName.isEmpty()) {
      auto* name = new ThemedLabel(
          ownName, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 11.5); });
      name->setTextFormat(Qt::PlainText);
      lines->addWidget(name);
    }
    line->addLayout(lines, 1);
    // market refers into the list passed to the constructor, so the tap handler keeps its own copy
    // of the symbol.
    const QString chosen = market.symbol;
    row->setOnTap([this, chosen] {
      // The sheet is looked up at tap time because the list is constructed before
      // BottomSheet::open() receives it, so there is no sheet to remember earlier.
      if (auto* sheet = BottomSheet::containing(this)) sheet->complete(chosen);
    });
    return row;
  }

  Mt5SymbolPickerLook look_;
};

}  // namespace

// Finishes when the sheet ends. The result is dropped, so the caller learns that the ticket has
// gone but not whether an order was placed.
QCoro::Task<void> showMt5OrderTicketSheet(QWidget* context, ForexTerminalServices services,
                                          std::optional<QString> initialSymbol) {
  auto* sheet = BottomSheet::open(context, new Mt5OrderTicketSheet(std::move(services), std::move(initialSymbol)));
  co_await sheet->result<bool>();
}

// Gives the symbol of the tapped row, or nothing when the picker is closed without a choice. The
// markets are taken by value, so the coroutine has its own list.
QCoro::Task<std::optional<QString>> showMt5SymbolPicker(QWidget* context, QList<ForexMarket> markets,
                                                        Mt5SymbolPickerLook look) {
  auto* sheet = BottomSheet::open(context, new SymbolPickerList(markets, look));
  co_return co_await sheet->result<QString>();
}

// The model is created in the initialiser list because buildPriceRow() already reads its digits.
// All widgets must exist before the render() at the end, which uses them without null checks and
// fills them without waiting for a first changed signal.
Mt5OrderTicketSheet::Mt5OrderTicketSheet(ForexTerminalServices services, std::optional<QString> initialSymbol,
                                         QWidget* parent)
    : QWidget(parent), model_(new Mt5OrderTicketModel(std::move(services), initialSymbol, this)) {
  auto* column = new QVBoxLayout(this);
  // The bottom margin keeps the last row clear of an on-screen keyboard's edge.
  column->setContentsMargins(16, 0, 16, 16);
  column->setSpacing(10);
  column->addWidget(buildHeader());
  column->addWidget(new HairlineDivider());
  modeMenu_ = new TicketModeMenu;
  column->addWidget(modeMenu_);
  column->addWidget(new HairlineDivider());
  column->addWidget(buildLotRow());
  column->addWidget(new HairlineDivider());
  column->addWidget(buildPriceRow());

  // The order of the three rows must match the values of Mt5TicketField: the loop below,
  // fieldRow() and render() convert between index and enum with a plain cast.
  fields_[0] = new TicketFieldRow(QStringLiteral("Price"), kTicketBlue, QStringLiteral("Order price"));
  fields_[1] = new TicketFieldRow(QStringLiteral("S / L"), kTicketRed, QStringLiteral("Not set"));
  fields_[2] = new TicketFieldRow(QStringLiteral("T / P"), kTicketBlue, QStringLiteral("Not set"));
  column->addWidget(fields_[0]);
  auto* levels = new QHBoxLayout;
  levels->setSpacing(16);
  levels->addWidget(fields_[1], 1);
  levels->addWidget(fields_[2], 1);
  column->addLayout(levels);
  for (int i = 0; i < 3; ++i) {
    const auto field = static_cast<Mt5TicketField>(i);
    Mt5StepRow* row = fields_[i];
    // A step button doesn't touch the text itself. The model works out the new price, and the
    // field gets it when render() runs.
    connect(row, &Mt5StepRow::minusClicked, this, [this, field] { model_->stepPrice(field, -1); });
    connect(row, &Mt5StepRow::plusClicked, this, [this, field] { model_->stepPrice(field, +1); });
    // textEdited reports the user's typing but not setText(), so the text render() writes doesn't
    // come back to the model as input.
    connect(row->lineEdit(), &QLineEdit::textEdited, this,
            [this, field](const QString& text) { model_->setFieldText(field, text); });
  }

  margin_ = new Mt5DottedSummaryRow(QStringLiteral("Margin / Free margin:"), QString());
  column->addWidget(margin_);
  column->addWidget(buildActions());

  // activated fires for a choice made by the user and not when the index is set in code, so
  // render() can't trigger a mode change.
  connect(modeMenu_, &QComboBox::activated, this,
          [this](int index) { model_->selectMode(Mt5ExecModeInfo::all()[size_t(index)].mode); });
  connect(model_, &Mt5OrderTicketModel::changed, this, &Mt5OrderTicketSheet::render);
  connect(model_, &Mt5OrderTicketModel::notice, this, &Mt5OrderTicketSheet::showNotice);
  connect(model_, &Mt5OrderTicketModel::closeRequested, this, &Mt5OrderTicketSheet::close);
  render();
}

QWidget* Mt5OrderTicketSheet::buildHeader() {
  header_ = new Mt5PressableRow;
  header_->setAccessibleName(QStringLiteral("Change symbol"));
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(8);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  auto* symbolLine = new QHBoxLayout;
  symbolLine->setSpacing(4);
  symbol_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 17); });
  // Plain text keeps Qt from treating a symbol that looks like markup as rich text.
  symbol_->setTextFormat(Qt::PlainText);
  symbolLine->addWidget(symbol_);
  symbolLine->addWidget(new DownArrow, 0, Qt::AlignVCenter);
  symbolLine->addStretch(1);
  lines->addLayout(symbolLine);
  name_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 12); });
  name_->setTextFormat(Qt::PlainText);
  lines->addWidget(name_);
  row->addLayout(lines, 1);
  row->addWidget(
      new QvIconView(QStringLiteral("swap_vert"), 22, [](const GlobalThemeExtensions& t) { return t.textSecondary(); }),
      0, Qt::AlignVCenter);
  // pickSymbol() is a coroutine that waits for the picker, so it is started detached and the tap
  // handler returns at once.
  header_->setOnTap([this] { runDetached(pickSymbol()); });
  return header_;
}

// Puts an equal stretch before each item and after the last one, which spreads the quick steps and
// the lots evenly across the row.
QWidget* Mt5OrderTicketSheet::buildLotRow() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* lots = new TabularTextView(AppFonts::inter(Qt::black, 800, 17));
  lots->setObjectName(QStringLiteral("lots"));
  lots_ = lots;
  for (size_t i = 0; i < Mt5OrderTicketModel::kLotSteps.size(); ++i) {
    const double delta = Mt5OrderTicketModel::kLotSteps[i];
    // The lots go in just before the step at the middle index, with half of the steps on either
    // side. Four steps, for example, would place them before index 2. An odd number would leave
    // one step more on the right.
    if (i == Mt5OrderTicketModel::kLotSteps.size() / 2) {
      row->addStretch(1);
      row->addWidget(lots_);
    }
    row->addStretch(1);
    // QString::number() writes the minus sign but no plus, so the plus is added by hand. The 'g'
    // format drops trailing zeros: 0.1 becomes "+0.1" and -0.01 becomes "-0.01".
    const QString label = (delta > 0 ? QStringLiteral("+") : QString()) + QString::number(delta, 'g', 3);
    auto* step = new LotQuickStep(label);
    connect(step, &QAbstractButton::clicked, this, [this, delta] { model_->stepLots(delta); });
    lotSteps_.append(step);
    row->addWidget(step);
  }
  row->addStretch(1);
  return box;
}

QWidget* Mt5OrderTicketSheet::buildPriceRow() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(16);
  // Both prices start out empty; render() fills in price, digits and colour.
  bid_ = new Mt5PriceText(std::nullopt, model_->digits(), kTicketRed, Mt5PriceSizes::orderTicket());
  ask_ = new Mt5PriceText(std::nullopt, model_->digits(), kTicketBlue, Mt5PriceSizes::orderTicket());
  bid_->setObjectName(QStringLiteral("bid"));
  ask_->setObjectName(QStringLiteral("ask"));
  // Spare width is split 1 : 2 : 1, which centres each price in its half of the row when both are
  // equally wide.
  row->addStretch(1);
  row->addWidget(bid_, 0, Qt::AlignRight | Qt::AlignVCenter);
  row->addStretch(2);
  row->addWidget(ask_, 0, Qt::AlignRight | Qt::AlignVCenter);
  row->addStretch(1);
  return box;
}

// Creates the market pair and the single PLACE button together; render() then shows whichever one
// fits the mode, so switching modes builds nothing new.
QWidget* Mt5OrderTicketSheet::buildActions() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(0);
  marketActions_ = new QWidget;
  auto* pair = new QHBoxLayout(marketActions_);
  pair->setContentsMargins(0, 0, 0, 0);
  pair->setSpacing(10);
  sell_ = new TicketActionButton(QStringLiteral("SELL"), QStringLiteral("BY MARKET"), kTicketRed);
  buy_ = new TicketActionButton(QStringLiteral("BUY"), QStringLiteral("BY MARKET"), kTicketBlue);
  pair->addWidget(sell_, 1);
  pair->addWidget(buy_, 1);
  column->addWidget(marketActions_);
  place_ = new TicketActionButton(QStringLiteral("PLACE"), QString(), kTicketBlue);
  column->addWidget(place_);
  // A notice never covers them: a tap on its button must not trade once it has gone.
  for (QWidget* trade : {sell_, buy_, place_}) keepSnackBarsOff(trade);
  connect(sell_, &QAbstractButton::clicked, this, [this] { submit(kTicketSellSide); });
  connect(buy_, &QAbstractButton::clicked, this, [this] { submit(kTicketBuySide); });
  // The side is read at the moment of the click, so PLACE follows the mode chosen last, unlike
  // SELL and BUY, whose side is fixed.
  connect(place_, &QAbstractButton::clicked, this, [this] { submit(model_->modeInfo().side); });
  return box;
}

Mt5StepRow* Mt5OrderTicketSheet::fieldRow(Mt5TicketField field) const {
  return fields_[static_cast<size_t>(field)];
}

QLineEdit* Mt5OrderTicketSheet::fieldEdit(Mt5TicketField field) const {
  return fieldRow(field)->lineEdit();
}

// Copies the model's state into the widgets. It runs on each changed signal, including those
// caused by the user's own typing, so it must neither disturb a field being edited nor send
// anything back to the model.
void Mt5OrderTicketSheet::render() {
  const Mt5OrderTicketModel& m = *model_;
  symbol_->setText(m.symbol());
  name_->setText(m.displayName());
  // A hidden label takes no room in the layout, so a market without a name leaves no gap under the
  // symbol.
  name_->setVisible(!m.displayName().isEmpty());
  {
    // Writing the mode back is not a choice by the user, so the menu's signals are held while its
    // index changes. The inner braces end the block right after.
    const QSignalBlocker block(modeMenu_);
    modeMenu_->setCurrentIndex(static_cast<int>(m.mode()));
  }
  // The cast is unchecked: buildLotRow() stores a TabularTextView in lots_, whose declared type is
  // more general.
  static_cast<TabularTextView*>(lots_)->setText(m.lotsText());

  const int digits = m.digits();
  bid_->setDigits(digits);
  ask_->setDigits(digits);
  bid_->setPrice(m.shownBid());
  ask_->setPrice(m.shownAsk());
  bid_->setColor(moveColour(m.bidMove(), kTicketRed));
  ask_->setColor(moveColour(m.askMove(), kTicketBlue));

  const Mt5ExecModeInfo& mode = m.modeInfo();
  // An order price is entered for pending modes only; S / L and T / P stay visible in every mode.
  fields_[0]->setVisible(mode.isPending());
  for (int i = 0; i < 3; ++i) {
    QLineEdit* edit = fields_[i]->lineEdit();
    const QString text = m.fieldText(static_cast<Mt5TicketField>(i));
    // setText() moves the cursor to the end and clears the undo history. Skipping equal text lets
    // the user go on typing in the middle of a price while quotes keep causing renders.
    if (edit->text() != text) edit->setText(text);
  }
  margin_->setValue(m.marginText());

  // The two conditions are opposites, so either the market pair or PLACE is on screen, never both.
  marketActions_->setVisible(!mode.isPending());
  place_->setVisible(mode.isPending());
  // PLACE takes the colour of the side it will submit. In a market mode it is hidden, so the
  // colour set then has no effect.
  static_cast<TicketActionButton*>(place_)->setFill(mode.side == kTicketBuySide ? kTicketBlue : kTicketRed);
  // While the model is busy all three buttons are off, so a second tap can't submit another order
  // on top of the running one.
  const bool idle = !m.isBusy();
  sell_->setEnabled(idle);
  buy_->setEnabled(idle);
  place_->setEnabled(idle);
}

// Starts the order without waiting for it. Anything the sheet has to react to arrives through the
// model's signals connected in the constructor.
void Mt5OrderTicketSheet::submit(const QString& side) {
  runDetached(model_->submit(side));
}

QCoro::Task<void> Mt5OrderTicketSheet::pickSymbol() {
  // The ticket can be destroyed while the picker is open. After the co_await, self has to be
  // tested before any member is used; a picker closed without a choice leaves the symbol as it
  // was.
  QPointer<Mt5OrderTicketSheet> self(this);
  const std::optional<QString> chosen = co_await showMt5SymbolPicker(this, model_->pickerMarkets());
  if (!self || !chosen) co_return;
  model_->pickSymbol(*chosen);
}

// Turns a notice from the model into a snack bar: a failure gets white text on red, and other
// notices keep the default colours. Both actions may be offered at once, and the order in which
// they are added matters.
void Mt5OrderTicketSheet::showNotice(const Mt5TicketNotice& notice) {
  SnackBarSpec spec{.message = notice.message};
  if (notice.failure) {
    spec.background = kTicketRed;
    spec.textColor = Qt::white;
  }
  // The ways out, the account choice first.
  if (notice.offersAccountChoice) {
    // The snack bar may outlive the ticket, so the action holds a QPointer and does nothing once
    // the ticket has gone.
    spec.addAction(ForexAccountSwitcher::kSelectAccount, [self = QPointer<Mt5OrderTicketSheet>(this)] {
      if (self) runDetached(ForexAccountSwitcher::showPicker(self, self->model_->services(), {}));
    });
  }
  if (notice.offersRetry) {
    // Guards the model instead of the sheet because the retry needs nothing else. The model is a
    // child of the sheet, so both go together.
    spec.addAction(ForexAccountWayOut::kTryAgain, [model = QPointer<Mt5OrderTicketModel>(model_)] {
      if (model) model->retryAccount();
    });
  }
  SnackBarHost::of(this)->show(spec);
}

// Looks up the enclosing bottom sheet when asked to close; a ticket that isn't inside one stays as
// it is.
void Mt5OrderTicketSheet::close() {
  if (auto* sheet = BottomSheet::containing(this)) sheet->dismiss();
}

}  // namespace qv
