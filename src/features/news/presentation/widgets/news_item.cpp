/*
 * Paints an article card and turns mouse releases into the open and bookmark callbacks. Sizing,
 * painting and hit testing share the geometry cached by layoutFor(), so the button is hit where it
 * is drawn. The constructor starts the picture load, whose result comes back through showPicture()
 * while the card is already usable. A tap on the bookmark just calls its callback; the mark
 * changes when setBookmarked() is called, which runs the animation that paintEvent() reads through
 * bookmarkScale().
 */
#include "features/news/presentation/widgets/news_item.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVariantAnimation>

#include "core/async/detached.h"
#include "core/theme/global_theme_extensions.h"
#include "core/utils/haptics.h"
#include "core/utils/time_ago.h"
#include "core/widgets/qv_icons.h"
#include "features/news/presentation/widgets/news_image_loader.h"

namespace qv {

namespace {

constexpr int kPadding = 12;
constexpr int kRadius = 10;
constexpr int kButtonSize = 32;
constexpr int kChipHeight = 22;
constexpr int kCategoryChipHeight = 20;
constexpr double kMarkGrowth = 0.3;

QFont titleFont() {
  return TextStyle{.weight = 600, .size = 15}.font();
}
QFont summaryFont() {
  return TextStyle{.weight = 400, .size = 13}.font();
}
QFont chipFont() {
  return TextStyle{.weight = 500, .size = 11}.font();
}
QFont sentimentFont() {
  return TextStyle{.weight = 600, .size = 11}.font();
}

// The text broken into at most `maxLines` lines of `width`, the last one cut with
// an ellipsis when more would follow.
QStringList linesOf(const QString& raw, const QFont& font, qreal width, int maxLines) {
  // Line breaks and runs of spaces in the raw text become single spaces, so they cannot use up the
  // few lines allowed.
  const QString text = raw.simplified();
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      // The last allowed line gets all the remaining text, not just what the layout put on it. A
      // rest that fits is kept whole, and a longer one ends in an ellipsis.
      lines.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

// The arguments are taken by value so that the coroutine owns them while suspended. The QPointer
// turns null when the card is deleted, and a late picture is then dropped.
QCoro::Task<void> loadPicture(QPointer<NewsItem> item, std::shared_ptr<const NewsImageLoader> images, QString address) {
  QImage image = co_await images->load(address);
  if (item) item->showPicture(std::move(image));
}

}  // namespace

// Geometry of the card for one width, with tops measured from the widget's upper edge. The initial
// width of -1 matches no real width, and categoriesTop stays 0 when there is no category row.
struct NewsItem::Layout {
  int width = -1;
  int pictureHeight = 0;
  QStringList titleLines;
  QStringList summaryLines;
  int titleTop = 0;
  int summaryTop = 0;
  int chipsTop = 0;
  int categoriesTop = 0;
  int height = 0;
};

NewsItem::NewsItem(NewsEntity news, bool isBookmarked, std::function<void()> onTap,
                   std::function<void()> onBookmarkToggle, std::shared_ptr<const NewsImageLoader> images,
                   std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent),
      news_(std::move(news)),
      bookmarked_(isBookmarked),
      onTap_(std::move(onTap)),
      onBookmarkToggle_(std::move(onBookmarkToggle)),
      images_(std::move(images)),
      now_(std::move(now)),
      markAnimation_(new QVariantAnimation(this)) {
  setAccessibleName(news_.title);
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // A card shown already marked starts at its resting size.
  markAnimation_->setStartValue(0.0);
  markAnimation_->setEndValue(1.0);
  connect(markAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    markProgress_ = v.toDouble();
    // At scale 1.3 the 32 px button covers 41.6 px, and the elastic curve overshoots that for a
    // moment, so the repainted area reaches 8 px past the button on each side.
    update(bookmarkButtonRect().adjusted(-8, -8, 8, 8));
  });
  startPicture();
}

// Defined here because the unique_ptr needs the complete Layout type to delete it, and the header
// just declares it.
NewsItem::~NewsItem() = default;

void NewsItem::startPicture() {
  if (news_.imageUrl.isEmpty()) return;
  // Set before the load starts, so that a result arriving at once is not overwritten. Without an
  // address the state stays at none.
  picture_ = Picture::loading;
  if (!images_) {
    picture_ = Picture::failed;
    return;
  }
  runDetached(loadPicture(QPointer<NewsItem>(this), images_, news_.imageUrl));
}

// A repaint is enough: the layout reserves the picture's height from the card's width, so the card
// does not change size when the image arrives.
void NewsItem::showPicture(QImage image) {
  image_ = std::move(image);
  picture_ = image_.isNull() ? Picture::failed : Picture::shown;
  update();
}

void NewsItem::setBookmarked(bool bookmarked) {
  if (bookmarked == bookmarked_) return;
  bookmarked_ = bookmarked;
  markAnimation_->stop();
  const double target = bookmarked ? 1.0 : 0.0;
  markAnimation_->setStartValue(markProgress_);
  markAnimation_->setEndValue(target);
  // A first marking goes from 0 to 1 and takes the full 300 ms. A card created marked still has
  // progress 0, so unmarking it gives a distance of 0, raised here to 1 ms.
  markAnimation_->setDuration(std::max(1, int(kBookmarkAnimationMs * std::abs(target - markProgress_))));
  markAnimation_->start();
  update();
}

double NewsItem::bookmarkScale() const {
  // The animation itself runs linearly and the elastic curve is applied here. Progress 0 gives
  // scale 1.0 and progress 1 gives 1.3.
  return 1.0 + kMarkGrowth * QEasingCurve(QEasingCurve::OutElastic).valueForProgress(markProgress_);
}

QColor NewsItem::sentimentColor(const QString& sentiment) {
  const QString s = sentiment.toLower();
  if (s == u"positive") return QColor(0xFF2E7D32);
  if (s == u"negative") return QColor(0xFFD32F2F);
  // Any other value, an empty one included, gets the neutral orange.
  return QColor(0xFFEF6C00);
}

QString NewsItem::ageText() const {
  return timeAgoText(news_.publishedAt, now_ ? now_() : QDateTime::currentDateTime());
}

// Keeps one layout, for the last width asked. It can be reused because the article does not change
// after construction. A call with another width replaces it and ends the life of references
// returned earlier, so hold one only while asking for the same width.
const NewsItem::Layout& NewsItem::layoutFor(int width) const {
  if (layout_ && layout_->width == width) return *layout_;
  auto l = std::make_unique<Layout>();
  l->width = width;
  l->pictureHeight = news_.imageUrl.isEmpty() ? 0 : width * 9 / 16;
  const int textWidth = width - 2 * kPadding;
  // The title leaves room for the button and an 8 px gap: a 360 px card gives it 360 - 24 - 32 - 8
  // = 296 px.
  l->titleLines = linesOf(news_.title, titleFont(), textWidth - kButtonSize - 8, 2);
  l->summaryLines = linesOf(news_.summary, summaryFont(), textWidth, 2);
  int y = l->pictureHeight + kPadding;
  l->titleTop = y;
  // The title block is at least as tall as the button, so a short title cannot let the summary run
  // under it.
  const int titleHeight = std::max<int>(kButtonSize, QFontMetrics(titleFont()).lineSpacing() * l->titleLines.size());
  y += titleHeight + 6;
  l->summaryTop = y;
  y += QFontMetrics(summaryFont()).lineSpacing() * l->summaryLines.size();
  if (!l->summaryLines.isEmpty()) y += 10;
  l->chipsTop = y;
  y += kChipHeight;
  if (!news_.categories.isEmpty()) {
    y += 8;
    l->categoriesTop = y;
    y += kCategoryChipHeight;
  }
  // Without picture, summary or categories, and with a title no taller than the button, the chips
  // start at 12 + 32 + 6 = 50 and the card is 50 + 22 + 12 = 84 px high.
  l->height = y + kPadding;
  layout_ = std::move(l);
  return *layout_;
}

int NewsItem::heightForWidth(int width) const {
  return layoutFor(width).height;
}

QSize NewsItem::sizeHint() const {
  const int w = width() > 0 ? width() : 360;
  return {w, heightForWidth(w)};
}

void NewsItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Scroll areas do not ask for height-for-width: the card sets its own height.
  const int wanted = heightForWidth(width());
  // Setting the height can bring another resize event. The width is then the same, so the check
  // finds nothing to change and the cycle ends.
  if (minimumHeight() != wanted || maximumHeight() != wanted) setFixedHeight(wanted);
}

QRect NewsItem::bookmarkButtonRect() const {
  const Layout& l = layoutFor(width());
  return QRect(width() - kPadding - kButtonSize, l.titleTop, kButtonSize, kButtonSize);
}

void NewsItem::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  const Layout& l = layoutFor(width());
  const QColor primary = t.colors().primary;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  // The bottom edge is pulled in further than the others to leave room for the shadow, which is
  // drawn 1.5 px lower.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, t.isDarkMode() ? 40 : 14));
  p.drawRoundedRect(card.translated(0, 1.5), kRadius, kRadius);  // a faint shadow
  p.setBrush(t.cardBackground());
  p.setPen(QPen(t.borderColor(), 1));
  p.drawRoundedRect(card, kRadius, kRadius);

  if (l.pictureHeight > 0) {
    QPainterPath top;
    // The rounded shape reaches one radius below the picture, so cutting it with the plain frame
    // keeps the upper corners round and the lower edge straight.
    top.addRoundedRect(QRectF(card.left(), card.top(), card.width(), l.pictureHeight + kRadius), kRadius, kRadius);
    QPainterPath frame;
    frame.addRect(QRectF(card.left(), card.top(), card.width(), l.pictureHeight));
    p.save();
    p.setClipPath(top.intersected(frame));
    const QRectF box(card.left(), card.top(), card.width(), l.pictureHeight);
    if (picture_ == Picture::shown) {
      // The picture fills the box and its excess is clipped. A square picture on a 360 px card
      // scales to 359 x 359 in a box 202 px high, losing 78.5 px above and below.
      const QSizeF scaled = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
      const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                          scaled.height());
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, image_);
    } else {
      p.fillRect(box, t.borderColor());
      if (picture_ == Picture::failed) {
        QvIcons::paint(p, QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), "broken_image", t.textSecondary());
      }
    }
    p.restore();
  }

  // Title and bookmark.
  p.setFont(titleFont());
  p.setPen(t.textPrimary());
  const int titleLine = QFontMetrics(titleFont()).lineSpacing();
  for (int i = 0; i < l.titleLines.size(); ++i) {
    p.drawText(QRectF(kPadding, l.titleTop + i * titleLine, width() - 2 * kPadding - kButtonSize - 8, titleLine),
               Qt::AlignLeft | Qt::AlignVCenter, l.titleLines[i]);
  }
  const QRectF button = bookmarkButtonRect();
  p.save();
  // Moving the origin to the button's centre first makes the mark grow evenly around it.
  p.translate(button.center());
  p.scale(bookmarkScale(), bookmarkScale());
  const QRectF local(-kButtonSize / 2.0, -kButtonSize / 2.0, kButtonSize, kButtonSize);
  if (bookmarked_) {
    QColor tint = primary;
    tint.setAlphaF(0.10f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(local, 8, 8);
  }
  QvIcons::paint(p, QRectF(-9, -9, 18, 18), bookmarked_ ? "bookmark" : "bookmark_border",
                 bookmarked_ ? primary : t.textSecondary());
  p.restore();

  // Summary.
  p.setFont(summaryFont());
  p.setPen(t.textSecondary());
  const int summaryLine = QFontMetrics(summaryFont()).lineSpacing();
  for (int i = 0; i < l.summaryLines.size(); ++i) {
    p.drawText(QRectF(kPadding, l.summaryTop + i * summaryLine, width() - 2 * kPadding, summaryLine),
               Qt::AlignLeft | Qt::AlignVCenter, l.summaryLines[i]);
  }

  // Source, reading time, sentiment, then the age at the right end.
  const QString age = ageText();
  p.setFont(chipFont());
  const QFontMetricsF chipMetrics(chipFont());
  const qreal ageWidth = chipMetrics.horizontalAdvance(age);
  qreal x = kPadding;
  // The age is measured before any chip is drawn, because it keeps its full width and the chips
  // share what is left.
  const qreal chipsRight = width() - kPadding - ageWidth - 8;
  const auto chip = [&](const QString& icon, const QString& text, const QColor& ink, const QColor& fill,
                        const QColor& border, const QFont& font) {
    const qreal iconWidth = icon.isEmpty() ? 0 : 16;
    // With the right limit at 300, the first chip has 300 - 12 - 16 - 14 = 258 px for text. A 60
    // px text makes it 90 px wide, and the next chip starts at 108. Below 12 px of room a chip is
    // skipped and x stays put.
    const qreal room = chipsRight - x - iconWidth - 14;
    if (room < 12) return;
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, room);
    const qreal w = QFontMetricsF(font).horizontalAdvance(shown) + iconWidth + 14;
    const QRectF box(x, l.chipsTop, w, kChipHeight);
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (!icon.isEmpty()) QvIcons::paint(p, QRectF(box.left() + 6, box.center().y() - 6, 12, 12), icon, ink);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box.adjusted(7 + iconWidth, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += w + 6;
  };
  QColor neutralFill = t.textSecondary();
  neutralFill.setAlphaF(0.08f);
  chip("public", news_.source, t.textSecondary(), neutralFill, Qt::transparent, chipFont());
  chip("schedule", QString::number(news_.readTime) + QStringLiteral(" min read"), t.textSecondary(), neutralFill,
       Qt::transparent, chipFont());
  const QColor mood = sentimentColor(news_.sentiment);
  QColor moodFill = mood;
  moodFill.setAlphaF(0.10f);
  QColor moodBorder = mood;
  moodBorder.setAlphaF(0.30f);
  chip({}, sentimentLabel(news_.sentiment), mood, moodFill, moodBorder, sentimentFont());
  // The chips leave their own font and ink on the painter, so both are set again for the age.
  p.setFont(chipFont());
  p.setPen(t.textSecondary());
  p.drawText(QRectF(width() - kPadding - ageWidth, l.chipsTop, ageWidth, kChipHeight),
             Qt::AlignRight | Qt::AlignVCenter, age);

  // The first three categories.
  if (l.categoriesTop > 0) {
    qreal cx = kPadding;
    QColor fill = primary;
    fill.setAlphaF(0.08f);
    QColor border = primary;
    border.setAlphaF(0.35f);
    p.setFont(chipFont());
    for (const QString& category : shownCategories()) {
      const qreal w = chipMetrics.horizontalAdvance(category) + 14;
      // Categories are not shortened: the first one that would cross the right padding ends the
      // row.
      if (cx + w > width() - kPadding) break;
      const QRectF box(cx, l.categoriesTop, w, kCategoryChipHeight);
      p.setPen(QPen(border, 1));
      p.setBrush(fill);
      p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
      p.setPen(primary);
      p.drawText(box, Qt::AlignCenter, category);
      cx += w + 6;
    }
  }

  // Drawn last so that the press tint covers the whole card, picture included.
  if (pressed_) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128, 24));
    p.drawRoundedRect(card, kRadius, kRadius);
  }
}

void NewsItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press on the bookmark button does not count as a press on the card, so sliding off it before
  // release does not open the article.
  pressed_ = !bookmarkButtonRect().contains(event->position().toPoint());
  update();
}

void NewsItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // The pressed state is taken and cleared before the callbacks, which run last; no member is used
  // after they return.
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  if (!rect().contains(event->position().toPoint())) return;
  if (bookmarkButtonRect().contains(event->position().toPoint())) {
    Haptics::lightImpact();
    if (onBookmarkToggle_) onBookmarkToggle_();
    return;
  }
  if (wasPressed && onTap_) onTap_();
}

void NewsItem::leaveEvent(QEvent* event) {
  pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace qv
