/*
 * Shows the forex watchlist as painted rows and turns clicks, holds and keys into calls on the
 * quotes model or into sheets. The model's changed signal runs render(), a full refresh, while
 * rowsChanged runs renderRows(), which marks just the changed parts of the visible rows for
 * repainting. QuoteRowGeometry::of() places the parts for painting, for those partial repaints and
 * for hit tests, so the three agree as long as they pass it the same edit mode and price width.
 * Input goes from the list view through callbacks to the page, which starts coroutines that wait
 * on the sheets.
 */
#include "features/forex/presentation/pages/forex_quotes_page.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/forex_quotes_sheets.h"
#include "features/forex/presentation/widgets/trade/band_button.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

constexpr int kQuoteSide = 14;      // side margins of a row
constexpr int kQuoteVertical = 8;   // top and bottom margins of a row
constexpr int kQuoteLineGap = 2;    // between the change line, the symbol and the time line
constexpr int kQuoteColumnGap = 8;  // between the texts, the bid and the ask
constexpr int kQuoteRemoveSize = 20;
constexpr int kQuoteRemoveGap = 10;
// Thickness of the line at the top of a row; it is painted inside the row and adds nothing to its
// height.
constexpr qreal kQuoteSeparator = 0.6;

// Up and down are fixed colours, the same in each theme, while primary and secondary follow the
// theme. Secondary leaves the switch, so the last return also covers a value outside the enum.
QColor quoteToneColor(QuoteTone tone, const GlobalThemeExtensions& t) {
  switch (tone) {
    case QuoteTone::up:
      return QColor::fromRgba(Mt5Colors::kBuyBlue);
    case QuoteTone::down:
      return QColor::fromRgba(Mt5Colors::kSellRed);
    case QuoteTone::primary:
      return t.textPrimary();
    case QuoteTone::secondary:
      break;
  }
  return t.textSecondary();
}

// Heights of the lines of a row, measured once from the fonts.
struct QuoteRowMetrics {
  // This line mixes two font weights, so it is measured with one run of each.
  qreal changeLine;
  qreal symbolLine;
  qreal timeLine;
  // Does not count the raise of the last digit, which sticks out above this box; price() below
  // adds it.
  qreal price;
  qreal rangeLine;

  qreal textsHeight() const { return changeLine + kQuoteLineGap + symbolLine + kQuoteLineGap + timeLine; }
  qreal pricesHeight() const { return price + 3 + rangeLine; }
  // The taller of the two columns sets the height, rounded up so that no fraction of a line is
  // cut. Texts of 44.2 and prices of 40 give 45 + 2 * 8 = 61.
  int rowHeight() const { return qCeil(std::max(textsHeight(), pricesHeight())) + 2 * kQuoteVertical; }

  // The values are filled in on the first call and then kept, so the fonts must be ready before
  // the first row is measured. The initialisers are matched to the fields by position: keep both
  // in the same order.
  static const QuoteRowMetrics& get() {
    static const QuoteRowMetrics m{
        mt5LineBox({Mt5TextRun{QStringLiteral("0"), {}, 11.5, 400}, Mt5TextRun{QStringLiteral("0"), {}, 11.5, 600}})
            .height,
        mt5LineBox({Mt5TextRun{QStringLiteral("A"), {}, 16.5, 800}}).height,
        mt5LineBox({Mt5TextRun{QStringLiteral("0"), {}, 11.5, 400}}).height,
        mt5PriceHeight(Mt5PriceSizes::quotesRow()),
        mt5LineBox({Mt5TextRun{QStringLiteral("0"), {}, 11, 400}}).height,
    };
    return m;
  }
};

// Where the parts of a row go inside its rectangle.
struct QuoteRowGeometry {
  QRectF remove;  // empty outside edit mode
  qreal textsLeft;
  qreal textsRight;
  QRectF bid;
  QRectF ask;
  qreal textsTop;
  qreal pricesTop;

  // Lays the row out from both ends: the remove button and texts from the left, the ask and then
  // the bid from the right, and the texts get what is left between. In a row from x 0 to 400 with
  // prices 100 wide, the ask spans 286 to 386, the bid 178 to 278 and the texts 14 to 170; in edit
  // mode the texts start at 44.
  static QuoteRowGeometry of(const QRect& rect, bool editMode, int priceWidth) {
    const QuoteRowMetrics& m = QuoteRowMetrics::get();
    QuoteRowGeometry g;
    const qreal inner = rect.height() - 2 * kQuoteVertical;
    // Each column is centred on its own in the space between the margins. The max keeps a column
    // from starting above the top margin when the rectangle is shorter than its content.
    g.textsTop = rect.top() + kQuoteVertical + std::max<qreal>(0, (inner - m.textsHeight()) / 2);
    g.pricesTop = rect.top() + kQuoteVertical + std::max<qreal>(0, (inner - m.pricesHeight()) / 2);
    qreal left = rect.left() + kQuoteSide;
    if (editMode) {
      g.remove =
          QRectF(left, rect.top() + (rect.height() - kQuoteRemoveSize) / 2.0, kQuoteRemoveSize, kQuoteRemoveSize);
      left += kQuoteRemoveSize + kQuoteRemoveGap;
    }
    // QRect::right() is the last pixel inside, one less than the true edge, hence the + 1.
    const qreal right = rect.right() + 1 - kQuoteSide;
    g.ask = QRectF(right - priceWidth, g.pricesTop, priceWidth, m.pricesHeight());
    g.bid = QRectF(g.ask.left() - kQuoteColumnGap - priceWidth, g.pricesTop, priceWidth, m.pricesHeight());
    g.textsLeft = left;
    // In a narrow window the prices can reach past the start of the texts; this keeps the width of
    // the texts from going negative.
    g.textsRight = std::max(left, g.bid.left() - kQuoteColumnGap);
    return g;
  }

  // Where each part of the row is drawn (a price's raised last digit included).
  QRectF changeLine() const {
    return QRectF(textsLeft, textsTop, textsRight - textsLeft, QuoteRowMetrics::get().changeLine);
  }
  QRectF symbolLine() const {
    const QuoteRowMetrics& m = QuoteRowMetrics::get();
    return QRectF(textsLeft, textsTop + m.changeLine + kQuoteLineGap, textsRight - textsLeft, m.symbolLine);
  }
  QRectF timeLine() const {
    const QuoteRowMetrics& m = QuoteRowMetrics::get();
    return QRectF(textsLeft, textsTop + m.changeLine + m.symbolLine + 2 * kQuoteLineGap, textsRight - textsLeft,
                  m.timeLine);
  }
  // A side's price (its raised last digit included) and the range line under it.
  static QRectF price(const QRectF& side) {
    return QRectF(side.left(), side.top() - Mt5PriceText::kPipetteRaise, side.width(),
                  QuoteRowMetrics::get().price + Mt5PriceText::kPipetteRaise);
  }
  static QRectF range(const QRectF& side) {
    const QuoteRowMetrics& m = QuoteRowMetrics::get();
    // The gap of 3 also stands in pricesHeight() and paintSide(). Change all three together, or a
    // repaint would cover a different strip than the one the text is drawn in.
    return QRectF(side.left(), side.top() + m.price + 3, side.width(), m.rangeLine);
  }

  // The pixels a part may touch: its box and the edges of its text's antialiasing.
  static QRect ink(const QRectF& part) { return part.toAlignedRect().adjusted(-2, -1, 2, 1); }

  // The area of the parts in `parts`.
  QRegion region(const QuoteRowParts& parts) const {
    // Unites the boxes of the flagged parts. The low belongs under the bid and the high under the
    // ask, the same pairing that paint() uses.
    QRegion out;
    const auto add = [&out](bool wanted, const QRectF& part) {
      if (wanted) out |= ink(part);
    };
    add(parts.change, changeLine());
    add(parts.symbol, symbolLine());
    add(parts.time, timeLine());
    add(parts.bid, price(bid));
    add(parts.low, range(bid));
    add(parts.ask, price(ask));
    add(parts.high, range(ask));
    return out;
  }
};

// The list's viewport while it paints: the region its paint event asked for, so a
// row paints only the parts inside it.
struct QuoteExposure {
  // An empty region means that no paint event is running, and then each part counts as shown.
  QRegion region;
  bool shows(const QRectF& part) const { return region.isEmpty() || region.intersects(QuoteRowGeometry::ink(part)); }
};

// One run right-aligned between `left` and `right`, cut with "…" when too wide.
void drawQuoteRightAligned(QPainter& p, qreal top, qreal left, qreal right, const Mt5TextRun& run) {
  // Between 0 and 80 a run 50 wide starts at 30, while one 95 wide starts at 0 and loses its end
  // instead of its beginning.
  const qreal w = run.width();
  drawMt5Line(p, top, w <= right - left ? right - w : left, right, {run});
}

// The rows of the model as a list; one data-changed signal per full rebuild.
class QuoteListModel : public QAbstractListModel {
 public:
  QuoteListModel(const ForexQuotesModel& quotes, QObject* parent) : QAbstractListModel(parent), quotes_(quotes) {}

  // Answers with the count last announced to the view, not the live one, so the view never meets a
  // new count without a model reset. A valid parent has no children because the list is flat.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }

  // The quotes may already have shrunk while the view still knows the old count, so the row is
  // checked against both. The symbol serves as display text and as the name read out by
  // accessibility tools.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= shown_ || index.row() >= quotes_.rows().size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return quotes_.rows().at(index.row()).symbol;
    return {};
  }

  // A new count needs a reset, which also makes the view drop its current row; with the same count
  // a single data-changed signal over the whole range is enough. Going from zero rows to zero
  // emits nothing.
  void renderAll() {
    const int count = static_cast<int>(quotes_.rows().size());
    if (count != shown_) {
      beginResetModel();
      shown_ = count;
      endResetModel();
    } else if (count > 0) {
      emit dataChanged(index(0), index(count - 1));
    }
  }

  // Whether every row of `rows` (ascending) is one the view shows.
  bool showsRows(const QList<int>& rows) const { return !rows.isEmpty() && rows.front() >= 0 && rows.back() < shown_; }

 private:
  const ForexQuotesModel& quotes_;
  // The row count the view was last told; it changes only between beginResetModel() and
  // endResetModel().
  int shown_ = 0;
};

// Paints one row from its look.
class QuoteRowDelegate : public QStyledItemDelegate {
 public:
  QuoteRowDelegate(const ForexQuotesModel& quotes, const ForexQuotesPage& page, const QuoteExposure& exposure,
                   QObject* parent)
      : QStyledItemDelegate(parent), quotes_(quotes), page_(page), exposure_(exposure) {}

  // The height is the same for each row, which the view's uniform item sizes setting relies on.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), QuoteRowMetrics::get().rowHeight());
  }

  // Reads the look straight from the quotes model by row number; the index supplies nothing but
  // that number. The separator and the remove icon are drawn whenever the row is touched, the
  // other parts after their own exposure test.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The list paints every row under the bounding box of what changed.
    if (index.row() >= quotes_.rows().size() || !exposure_.shows(option.rect)) return;
    const QuoteRowLook& look = quotes_.rows().at(index.row());
    const GlobalThemeExtensions t(option.widget);
    const QuoteRowGeometry g = QuoteRowGeometry::of(option.rect, quotes_.editMode(), page_.priceColumnWidth());
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);

    if (index.row() > 0) {
      QColor line = t.borderColor();
      // Scales the theme's own opacity instead of replacing it: a border colour at 0.5 becomes
      // 0.225.
      line.setAlphaF(line.alphaF() * 0.45);
      p.fillRect(QRectF(option.rect.left(), option.rect.top(), option.rect.width(), kQuoteSeparator), line);
    }
    if (!g.remove.isEmpty()) {
      QvIcons::paint(p, g.remove, QStringLiteral("remove_circle"), QColor::fromRgba(Mt5Colors::kSellRed));
    }

    // Only the parts the paint event covers: a tick's repaint covers its prices alone.
    const QColor secondary = t.textSecondary();
    if (exposure_.shows(g.changeLine())) {
      drawMt5Line(p, g.changeLine().top(), g.textsLeft, g.textsRight,
                  {Mt5TextRun{look.pointsText, secondary, 11.5, 400},
                   Mt5TextRun{look.percentText, quoteToneColor(look.percentTone, t), 11.5, 600}});
    }
    if (exposure_.shows(g.symbolLine())) {
      drawMt5Line(p, g.symbolLine().top(), g.textsLeft, g.textsRight,
                  {Mt5TextRun{look.symbol, quoteToneColor(look.symbolTone, t), 16.5, 800}});
    }
    if (exposure_.shows(g.timeLine())) {
      const qreal top = g.timeLine().top();
      const Mt5TextRun time{look.timeText, secondary, 11.5, 400};
      drawMt5Line(p, top, g.textsLeft, g.textsRight, {time});
      // The spread follows the time with a gap of 6: texts starting at 14 with a time 60 wide put
      // it at 80. It is left out when the time already fills the column.
      const qreal spreadLeft = g.textsLeft + time.width() + 6;
      if (spreadLeft < g.textsRight) {
        drawMt5Line(p, top, spreadLeft, g.textsRight, {Mt5TextRun{look.spreadText, secondary, 11.5, 400}});
      }
    }
    paintSide(p, g.bid, look.bid, look.digits, quoteToneColor(look.bidTone, t), look.lowText, secondary);
    paintSide(p, g.ask, look.ask, look.digits, quoteToneColor(look.askTone, t), look.highText, secondary);
    p.restore();
  }

 private:
  // Draws one side, the price with its range text below it; the caller passes the low for the bid
  // and the high for the ask. The two are tested for exposure separately, so a new price does not
  // redraw an unchanged range.
  void paintSide(QPainter& p, const QRectF& box, std::optional<double> price, int digits, const QColor& color,
                 const QString& range, const QColor& secondary) const {
    const QuoteRowMetrics& m = QuoteRowMetrics::get();
    if (const QRectF area = QuoteRowGeometry::price(box); exposure_.shows(area)) {
      p.save();
      // Keeps a price wider than its column out of its neighbour. The area includes the raise, so
      // the last digit is not cut, and the restore below lifts the clip before the range line is
      // drawn.
      p.setClipRect(area);
      paintMt5Price(p, QRectF(box.left(), box.top(), box.width(), m.price), cutMt5Price(price, digits),
                    Mt5PriceSizes::quotesRow(), color);
      p.restore();
    }
    if (exposure_.shows(QuoteRowGeometry::range(box))) {
      drawQuoteRightAligned(p, box.top() + m.price + 3, box.left(), box.right(), Mt5TextRun{range, secondary, 11, 400});
    }
  }

  const ForexQuotesModel& quotes_;
  const ForexQuotesPage& page_;
  const QuoteExposure& exposure_;
};

// The list's input: a left click (Enter, Space) taps a row where it was pressed;
// a right click, a press held for the platform's press-and-hold time or the menu
// key is a long press.
class QuoteListView : public QListView {
 public:
  // Receives the row and the point relative to the row's top left corner, or (-1, -1) when a key
  // caused the tap.
  std::function<void(int, QPoint)> onTap;
  std::function<void(int)> onLongPress;

  // The row delegate holds a reference to this member, so it has to stay in place as long as the
  // delegate may paint.
  QuoteExposure exposure;

  QuoteListView() {
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    // held_ is set before the callback so that releasing the button after a long press does not
    // count as a tap as well.
    connect(hold_, &QTimer::timeout, this, [this] {
      held_ = true;
      if (pressedRow_ >= 0 && onLongPress) onLongPress(pressedRow_);
    });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    exposure.region = event->region();
    QListView::paintEvent(event);
    // Back to empty, so that rows painted outside a paint event are drawn whole.
    exposure.region = QRegion();
  }

  void mousePressEvent(QMouseEvent* event) override {
    // A press below the last row gives an invalid index, whose row is -1, and neither a hold nor a
    // tap follows from it.
    pressedRow_ = indexAt(event->position().toPoint()).row();
    held_ = false;
    if (event->button() == Qt::LeftButton && pressedRow_ >= 0) {
      hold_->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    }
    QListView::mousePressEvent(event);
  }

  // A tap needs the left button, no hold in between and a release on the row that was pressed, so
  // dragging to another row cancels it. The point passed on is that of the release: with the row's
  // top at 120, a release at y 150 gives 30.
  void mouseReleaseEvent(QMouseEvent* event) override {
    hold_->stop();
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    if (event->button() == Qt::LeftButton && !held_ && row >= 0 && row == pressedRow_ && onTap) {
      onTap(row, at - visualRect(model()->index(row, 0)).topLeft());
    }
    pressedRow_ = -1;
    QListView::mouseReleaseEvent(event);
  }

  // With the mouse the row under the pointer counts; the menu key has no useful position, so the
  // current row is taken.
  void contextMenuEvent(QContextMenuEvent* event) override {
    const int row = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()).row() : currentIndex().row();
    if (row >= 0 && onLongPress) onLongPress(row);
  }

  // The handled keys stop here and do not reach QListView. The point (-1, -1) lies outside the
  // remove button's hit area, so in edit mode these keys remove nothing.
  void keyPressEvent(QKeyEvent* event) override {
    const int row = currentIndex().row();
    if (row >= 0 &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
      if (onTap) onTap(row, QPoint(-1, -1));
      return;
    }
    QListView::keyPressEvent(event);
  }

 private:
  QTimer* hold_;
  // Row under the last press, or -1 when no press is pending or it hit no row.
  int pressedRow_ = -1;
  // True once the hold timer has fired for the current press; the next press clears it.
  bool held_ = false;
};

// An icon button of the title bar in the theme's primary text colour.
class QuoteTitleButton : public BandButton {
 public:
  explicit QuoteTitleButton(QString icon) : icon_(std::move(icon)) { setFixedSize(40, 40); }

  void setIconName(QString icon) {
    icon_ = std::move(icon);
    update();
  }
  const QString& iconName() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintStateTint(p, t.textPrimary(), 0.06, 0.12, QRectF(rect()).adjusted(2, 2, -2, -2));
    // An offset of 8 centres the 24 pixel icon in the 40 pixel button.
    QvIcons::paint(p, QRectF(8, 8, 24, 24), icon_, t.textPrimary());
  }

 private:
  QString icon_;
};

}  // namespace

// The quotes model is created before any widget because the list model and the delegate keep
// references to it. The body builds the widgets, then connects the signals and calls render()
// last, since render() touches nearly all of them.
ForexQuotesPage::ForexQuotesPage(ForexTerminalServices services, QWidget* parent)
    : QWidget(parent), model_(new ForexQuotesModel(std::move(services), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("quotesTitleBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 8, 8, 4);
  barRow->setSpacing(2);
  auto* title =
      new ThemedLabel(kTitle, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 18); });
  barRow->addWidget(title, 1);
  auto* add = new QuoteTitleButton(QStringLiteral("add"));
  add->setObjectName(QStringLiteral("quotesAdd"));
  add->setToolTip(QStringLiteral("Add symbol"));
  add->setAccessibleName(QStringLiteral("Add symbol"));
  barRow->addWidget(add_ = add);
  auto* edit = new QuoteTitleButton(QStringLiteral("edit"));
  edit->setObjectName(QStringLiteral("quotesEdit"));
  barRow->addWidget(edit_ = edit);
  column->addWidget(bar);

  auto* list = new QuoteListView;
  list->setObjectName(QStringLiteral("quotesList"));
  // A view does not take ownership of its model or its delegate, so both get the list as parent
  // and go away with it.
  list->setModel(new QuoteListModel(*model_, list));
  list->setItemDelegate(new QuoteRowDelegate(*model_, *this, list->exposure, list));
  // Lets the view measure one row and use that size for all of them, which matters with a long
  // watchlist.
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setFrameShape(QFrame::NoFrame);
  list->setAutoFillBackground(false);
  list->viewport()->setAutoFillBackground(false);
  list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  list->onTap = [this](int row, QPoint at) { onRowTapped(row, at); };
  list->onLongPress = [this](int row) { onRowLongPressed(row); };
  column->addWidget(list_ = list, 1);

  emptyBox_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyBox_);
  emptyColumn->setContentsMargins(0, 0, 0, 0);
  emptyColumn->addStretch(1);
  empty_ = new ThemedLabel(QString(),
                           [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 13); });
  empty_->setObjectName(QStringLiteral("quotesEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setContentsMargins(24, 0, 24, 0);
  emptyColumn->addWidget(empty_);
  // Without a connection accountChoice_ stays null, which is why render() tests it before use.
  if (model_->isConnected()) {
    // No account is active and none will be until the trader chooses: the way to choose.
    accountChoice_ = new ForexAccountSwitcher(model_->services(), std::nullopt,
                                              [this] { emit tabRequested(QStringLiteral("wallet")); });
    accountChoice_->setObjectName(QStringLiteral("quotesAccountChoice"));
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(accountChoice_, 0, Qt::AlignHCenter);
  }
  emptyColumn->addStretch(1);
  // The list, this box and the error view all have stretch 1. Hidden widgets take no room in the
  // layout, so whatever render() leaves visible fills the space under the title bar.
  column->addWidget(emptyBox_, 1);
  loadError_ = new ErrorWidget(QString(), [this] { model_->retryLoad(); });
  loadError_->setObjectName(QStringLiteral("quotesLoadError"));
  loadError_->messageLabel()->setTextFormat(Qt::PlainText);  // the backend's text
  column->addWidget(loadError_, 1);

  // A click handler cannot wait for a coroutine, so the flow is started detached and finishes on
  // its own.
  connect(add_, &QAbstractButton::clicked, this, [this] { runDetached(addSymbol()); });
  connect(edit_, &QAbstractButton::clicked, this, [this] { model_->toggleEditMode(); });
  connect(model_, &ForexQuotesModel::changed, this, &ForexQuotesPage::render);
  connect(model_, &ForexQuotesModel::rowsChanged, this, &ForexQuotesPage::renderRows);
  // The delegate reads the theme's colours while it paints, so a repaint is all the rows need
  // after a theme change.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, list_->viewport(), qOverload<>(&QWidget::update));
  render();
}

QString ForexQuotesPage::emptyText() const {
  // isHidden() tells whether the box itself was hidden, so the answer is right even before the
  // page is on screen.
  return emptyBox_->isHidden() ? QString() : empty_->text();
}

int ForexQuotesPage::priceColumnWidth() const {
  // Measured from the window, not from the page or the list. Painting, partial repaints and hit
  // tests all take the width from here; another source in one of them would shift its boxes.
  return ForexQuotesModel::priceColumnWidth(window()->width());
}

QRect ForexQuotesPage::rowRect(int row) const {
  return list_->visualRect(list_->model()->index(row, 0));
}

QRect ForexQuotesPage::removeButtonRect(int row) const {
  const QRect rect = rowRect(row);
  // A row the list does not have yields an invalid rectangle, and the result is then empty, as it
  // is outside edit mode.
  if (!model_->editMode() || !rect.isValid()) return {};
  return QuoteRowGeometry::of(rect, true, priceColumnWidth()).remove.toAlignedRect();
}

void ForexQuotesPage::render() {
  // The cast relies on the constructor having installed a QuoteListModel; giving the list another
  // model would break it here and in renderRows().
  static_cast<QuoteListModel*>(list_->model())->renderAll();
  const QString empty = model_->emptyText();
  list_->setHidden(!empty.isEmpty());
  emptyBox_->setHidden(empty.isEmpty());
  empty_->setText(empty);
  if (accountChoice_) accountChoice_->setHidden(!model_->offersAccountChoice());
  // Has to come after the empty box is shown or hidden above, because a load error hides that box
  // again.
  renderLoadError();
  auto* edit = static_cast<QuoteTitleButton*>(edit_);
  const QString tip = model_->editMode() ? QStringLiteral("Done") : QStringLiteral("Edit quotes");
  edit->setIconName(model_->editMode() ? QStringLiteral("check") : QStringLiteral("edit"));
  edit->setToolTip(tip);
  edit->setAccessibleName(tip);
  list_->viewport()->update();
}

// A failed load replaces the loading text with its error and a retry button.
void ForexQuotesPage::renderLoadError() {
  const std::optional<QString> error = model_->loadError();
  loadError_->setHidden(!error);
  // Without an error the empty box stays as render() has just set it.
  if (!error) return;
  emptyBox_->setHidden(true);
  loadError_->messageLabel()->setText(*error);
}

// Expects the rows in ascending order: the range check looks at the first and last entry alone,
// and the binary search below depends on it. An empty list, or a row the view does not know yet,
// falls back to a full rebuild.
void ForexQuotesPage::renderRows(const QList<int>& changed) {
  auto* rows = static_cast<QuoteListModel*>(list_->model());
  if (!rows->showsRows(changed)) return rows->renderAll();
  // A tick changes what its rows show, never their height or their symbol: they
  // are repainted without a data-changed signal, on which a list view lays out
  // all its rows again. Only the parts that changed (mostly the two prices) of the
  // rows in view: a frame of a large watchlist changes thousands of rows, and the
  // rows between those that ticked would be painted again unchanged.
  const QRect view = list_->viewport()->rect();
  const QModelIndex top = list_->indexAt(view.topLeft());
  const QModelIndex bottom = list_->indexAt(view.bottomLeft());
  const int first = top.isValid() ? top.row() : 0;
  // When the rows end above the bottom edge no index is found there, and the last row is taken.
  const int last = bottom.isValid() ? bottom.row() : rows->rowCount() - 1;
  const int priceWidth = priceColumnWidth();
  QRegion region;
  // With rows 2, 5, 9 and 40 changed and rows 4 to 12 in view, the search starts at 5, the loop
  // handles 5 and 9 and stops at 40.
  for (auto row = std::lower_bound(changed.cbegin(), changed.cend(), first); row != changed.cend() && *row <= last;
       ++row) {
    const QRect rect = list_->visualRect(rows->index(*row, 0));
    // The & binds before the |=, so each row's parts are cut to the viewport before they join the
    // region.
    region |= QuoteRowGeometry::of(rect, model_->editMode(), priceWidth).region(model_->changedParts(*row)) & view;
  }
  if (!region.isEmpty()) list_->viewport()->update(region);
}

void ForexQuotesPage::onRowTapped(int row, QPoint at) {
  if (row < 0 || row >= model_->rows().size()) return;
  // A copy, because removing the quote changes the list this entry lives in while the symbol is
  // still in use.
  const QString symbol = model_->rows().at(row).symbol;
  if (model_->editMode()) {
    // Only the remove button answers in edit mode, and it removes at once.
    const QRect button = QuoteRowGeometry::of(QRect(QPoint(0, 0), rowRect(row).size()), true, priceColumnWidth())
                             .remove.toAlignedRect()
                             .adjusted(-8, -8, 8, 8);
    // The point is relative to the row, so the button was laid out in a row moved to (0, 0). It is
    // then grown by 8 on each side: in a row 60 high the 20 pixel icon at (14, 20) answers from x
    // 6 to 41 and from y 12 to 47.
    if (!button.contains(at)) return;
    if (auto error = model_->removeQuote(symbol)) showError(*error);
    return;
  }
  runDetached(openActions(symbol));
}

void ForexQuotesPage::onRowLongPressed(int row) {
  // In edit mode a long press does nothing, so the actions sheet cannot open over a list being
  // edited.
  if (model_->editMode() || row < 0 || row >= model_->rows().size()) return;
  runDetached(openActions(model_->rows().at(row).symbol));
}

void ForexQuotesPage::showError(const QString& message) {
  SnackBarHost::of(this)->show({.message = message});
}

QCoro::Task<void> ForexQuotesPage::addSymbol() {
  // The page can be destroyed while the sheet is open. The QPointer turns null then, and it must
  // be checked after the wait before any member is used.
  QPointer<ForexQuotesPage> self(this);
  const QList<ForexMarket> candidates = model_->candidatesToAdd();
  if (candidates.isEmpty()) {
    SnackBarHost::of(this)->show({.message = ForexQuotesModel::kAllListedText, .durationMs = 4000});
    co_return;
  }
  const std::optional<QString> chosen = co_await showQuoteAddSymbolSheet(this, candidates);
  // No choice means the sheet was closed without picking a symbol.
  if (!self || !chosen) co_return;
  if (auto error = model_->addQuote(*chosen)) showError(*error);
}

// Takes the symbol by value so that it lives in the coroutine's frame; a reference could dangle
// once the flow is suspended.
QCoro::Task<void> ForexQuotesPage::openActions(QString symbol) {
  QPointer<ForexQuotesPage> self(this);
  const std::optional<ForexMarket> market = model_->marketOf(symbol);
  // A symbol the model has no market for ends the flow without opening a sheet.
  if (!market) co_return;
  const std::optional<QuoteAction> action = co_await showQuoteActionsSheet(this, *market);
  if (!self || !action) co_return;
  switch (*action) {
    case QuoteAction::newOrder:
      // The symbol is selected before the ticket opens, just as the chart action selects it before
      // asking for its tab.
      model_->selectSymbol(symbol);
      co_await showMt5OrderTicketSheet(this, model_->services(), symbol);
      break;
    case QuoteAction::chart:
      model_->selectSymbol(symbol);
      emit tabRequested(QStringLiteral("chart"));
      break;
    case QuoteAction::properties:
      co_await openProperties(symbol);
      break;
  }
}

// No member is touched after the wait, so this flow needs no check that the page still exists.
QCoro::Task<void> ForexQuotesPage::openProperties(QString symbol) {
  const std::optional<ForexMarket> market = model_->marketOf(symbol);
  if (!market) co_return;
  co_await showQuotePropertiesSheet(this, ForexQuotesModel::propertiesTitle(*market), model_->propertiesOf(*market));
}

}  // namespace qv
