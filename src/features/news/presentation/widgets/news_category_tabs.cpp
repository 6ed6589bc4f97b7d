/*
 * Builds a sideways-scrolling row of pill chips and reports which one was tapped. The constructor
 * makes one checkable button per entry of chips(), and setSelected() brings their checked marks in
 * line with the stored id. A click puts the marks back to that id and then calls the callback, so
 * the highlight moves when the owner calls setSelected(). Inside, "all" stands for no category; it
 * becomes an empty optional on its way out.
 */
#include "features/news/presentation/widgets/news_category_tabs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

#include "core/theme/global_theme_extensions.h"

namespace qv {

namespace {

constexpr int kCategoryChipRowHeight = 34;

// Has no Q_OBJECT macro, so the tabs reach id() with static_cast, not qobject_cast; buttons_ must
// therefore hold nothing but these chips.
class NewsCategoryChip : public QAbstractButton {
 public:
  NewsCategoryChip(QString id, const QString& label, QWidget* parent) : QAbstractButton(parent), id_(std::move(id)) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle{.weight = 600, .size = 13}.font());
    setFixedHeight(kCategoryChipRowHeight);
  }
  const QString& id() const { return id_; }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 26, kCategoryChipRowHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    const QColor primary = t.colors().primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 34 px row less 3 px above and below leaves a 28 px box, so the radius of 14 gives round
    // ends, and the glow, shifted 1.5 px down, stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 3, -1, -3);
    if (isChecked()) {
      QColor glow = primary;
      glow.setAlphaF(0.25f);
      p.setPen(Qt::NoPen);
      p.setBrush(glow);
      p.drawRoundedRect(box.translated(0, 1.5), box.height() / 2, box.height() / 2);
      p.setBrush(primary);
      p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
      p.setPen(Qt::white);
    } else {
      p.setPen(QPen(t.borderColor(), 1));
      p.setBrush(t.cardBackground());
      p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2, box.height() / 2);
      p.setPen(primary);
    }
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, text());
  }

 private:
  QString id_;
};

}  // namespace

const QList<NewsCategoryTabs::Chip>& NewsCategoryTabs::chips() {
  static const QList<Chip> list{
      {"all", "All News"}, {"BTC", "Bitcoin"},    {"ETH", "Ethereum"},    {"DEFI", "DeFi"},
      {"NFT", "NFTs"},     {"REG", "Regulation"}, {"TECH", "Technology"}, {"MARKET", "Market"},
  };
  return list;
}

NewsCategoryTabs::NewsCategoryTabs(std::function<void(std::optional<QString>)> onCategorySelected, QWidget* parent)
    : QScrollArea(parent), onCategorySelected_(std::move(onCategorySelected)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A slim bar: the row scrolls sideways on narrow windows.
  horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 4px; }"));
  // The chips and the strip's margins need 34 + 4 + 4 = 42 px; the other 6 leave room for the 4 px
  // scroll bar.
  setFixedHeight(kCategoryChipRowHeight + 14);
  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(12, 4, 12, 4);
  row->setSpacing(6);
  for (const Chip& chip : chips()) {
    auto* button = new NewsCategoryChip(chip.id, chip.label, strip);
    buttons_.append(button);
    row->addWidget(button);
    // A checkable button has already toggled itself when clicked arrives, so its mark is undone
    // before the tap is reported.
    connect(button, &QAbstractButton::clicked, this, [this, id = chip.id] {
      // The page's state decides the selection, not the click.
      setSelected(selected_ == u"all" ? std::nullopt : std::optional<QString>(selected_));
      if (onCategorySelected_) onCategorySelected_(id == u"all" ? std::nullopt : std::optional<QString>(id));
    });
  }
  row->addStretch();
  setWidget(strip);
  viewport()->setAutoFillBackground(false);
  setSelected(std::nullopt);
}

void NewsCategoryTabs::setSelected(const std::optional<QString>& category) {
  selected_ = category.value_or(QStringLiteral("all"));
  // An id without a chip leaves "All News" selected.
  if (!chipButton(selected_)) selected_ = QStringLiteral("all");
  for (QAbstractButton* b : buttons_) b->setChecked(static_cast<NewsCategoryChip*>(b)->id() == selected_);
}

QAbstractButton* NewsCategoryTabs::chipButton(const QString& id) const {
  for (QAbstractButton* b : buttons_) {
    if (static_cast<NewsCategoryChip*>(b)->id() == id) return b;
  }
  return nullptr;
}

}  // namespace qv
