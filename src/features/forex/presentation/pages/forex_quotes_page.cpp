#include "features/forex/presentation/pages/forex_quotes_page.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/live_quote_board.h"

namespace qv {

namespace {

const QString kLoadingText = QStringLiteral("Loading symbols\u2026");
const QString kNoQuotesText = QStringLiteral("No quotes listed.");

enum Column { kSymbol, kBid, kAsk, kSpread, kColumnCount };

// The board's rows as a table; colours come from the theme of the view.
class QuoteTableModel : public QAbstractTableModel {
 public:
  QuoteTableModel(const LiveQuoteBoard& board, const QWidget& view, QObject* parent)
      : QAbstractTableModel(parent), board_(board), view_(view) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumnCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= shown_ || index.row() >= board_.rows().size()) return {};
    const LiveQuoteRow& row = board_.rows().at(index.row());
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case kSymbol:
            return row.symbol;
          case kBid:
            return row.bid;
          case kAsk:
            return row.ask;
          case kSpread:
            return row.spread;
        }
        return {};
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == kSymbol ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignRight | Qt::AlignVCenter);
      case Qt::ForegroundRole: {
        const GlobalThemeExtensions t(&view_);
        switch (index.column()) {
          case kSymbol:
            return t.textPrimary();
          case kBid:
            return moveColor(t, row.bidMove);
          case kAsk:
            return moveColor(t, row.askMove);
          default:
            return t.textSecondary();
        }
      }
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(section == kSymbol ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
      case kSymbol:
        return QStringLiteral("Symbol");
      case kBid:
        return QStringLiteral("Bid");
      case kAsk:
        return QStringLiteral("Ask");
      case kSpread:
        return QStringLiteral("Spread");
    }
    return {};
  }

  // Same number of rows: the cells repaint; another number: the table is rebuilt.
  void update() {
    if (shown_ != board_.rows().size()) {
      beginResetModel();
      shown_ = static_cast<int>(board_.rows().size());
      endResetModel();
    } else if (shown_ > 0) {
      emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::DisplayRole, Qt::ForegroundRole});
    }
  }

 private:
  static QColor moveColor(const GlobalThemeExtensions& t, QuoteMove move) {
    switch (move) {
      case QuoteMove::up:
        return t.priceUpColor();
      case QuoteMove::down:
        return t.priceDownColor();
      case QuoteMove::none:
        break;
    }
    return t.textPrimary();
  }

  const LiveQuoteBoard& board_;
  const QWidget& view_;
  int shown_ = 0;
};

}  // namespace

ForexQuotesPage::ForexQuotesPage(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                                 Clock& clock, QWidget* parent)
    : TabPlaceholderPage(QStringLiteral("Quotes"), parent) {
  if (!session || !socket) return;
  board_ = new LiveQuoteBoard(std::move(session), std::move(socket), clock, this);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 0);
  column->addWidget(table_ = new QTableView, 1);
  column->addWidget(empty_ = new ThemedLabel(QString(), &GlobalThemeExtensions::bodyM));
  empty_->setAlignment(Qt::AlignCenter);
  column->addStretch(0);
  setBody(body);

  table_->setObjectName(QStringLiteral("quotesTable"));
  table_->setModel(new QuoteTableModel(*board_, *table_, table_));
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->horizontalHeader()->setHighlightSections(false);

  connect(board_, &LiveQuoteBoard::refreshed, this, &ForexQuotesPage::render);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &ForexQuotesPage::applyTheme);
  applyTheme();
  render();
}

QString ForexQuotesPage::emptyText() const {
  return empty_ && !empty_->isHidden() ? empty_->text() : QString();
}

void ForexQuotesPage::render() {
  static_cast<QuoteTableModel*>(table_->model())->update();
  const bool empty = board_->rows().isEmpty();
  table_->setHidden(empty);
  empty_->setHidden(!empty);
  if (empty) empty_->setText(board_->hasMarkets() ? kNoQuotesText : kLoadingText);
}

void ForexQuotesPage::applyTheme() {
  const GlobalThemeExtensions t(this);
  table_->setFont(t.labelL().font());
  table_->horizontalHeader()->setFont(t.labelM().font());
  table_->setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; }"
                                       "QTableView::item { border-bottom: 1px solid %2; padding: 0 14px; }"
                                       "QHeaderView::section { background: %1; color: %3; border: none;"
                                       " border-bottom: 1px solid %2; padding: 6px 14px; }")
                            .arg(t.background().name(), t.borderColor().name(), t.textSecondary().name()));
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 18);
  table_->viewport()->update();
}

}  // namespace qv
