#pragma once
// One article card: the picture (16:9, when the article has one), the title and
// the bookmark button, the summary, the source / reading time / sentiment chips
// with the age, and the first three categories. Painted in one pass; every text
// comes from outside and is drawn as plain text.

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "features/news/domain/entities/news_entity.h"

class QVariantAnimation;

namespace qv {

class NewsImageLoader;

class NewsItem : public QWidget {
  Q_OBJECT
 public:
  enum class Picture { none, loading, shown, failed };

  static constexpr int kMaxCategoryChips = 3;
  static constexpr int kBookmarkAnimationMs = 300;

  NewsItem(NewsEntity news, bool isBookmarked, std::function<void()> onTap, std::function<void()> onBookmarkToggle,
           std::shared_ptr<const NewsImageLoader> images, std::function<QDateTime()> now, QWidget* parent = nullptr);
  ~NewsItem() override;

  const NewsEntity& news() const { return news_; }
  bool isBookmarked() const { return bookmarked_; }
  // Springs the mark from 1.0 to 1.3 when it turns on, back when it turns off.
  void setBookmarked(bool bookmarked);
  double bookmarkScale() const;
  Picture picture() const { return picture_; }
  QRect bookmarkButtonRect() const;
  // The loaded picture; a null image shows the broken-picture mark.
  void showPicture(QImage image);
  QStringList shownCategories() const { return news_.categories.mid(0, kMaxCategoryChips); }
  QString ageText() const;

  // The sentiment chip: its upper-cased label and its colour.
  static QString sentimentLabel(const QString& sentiment) { return sentiment.toUpper(); }
  static QColor sentimentColor(const QString& sentiment);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Layout;
  const Layout& layoutFor(int width) const;
  void startPicture();

  NewsEntity news_;
  bool bookmarked_;
  std::function<void()> onTap_;
  std::function<void()> onBookmarkToggle_;
  std::shared_ptr<const NewsImageLoader> images_;
  std::function<QDateTime()> now_;
  Picture picture_ = Picture::none;
  QImage image_;
  double markProgress_ = 0;  // 0 unmarked .. 1 marked, before the elastic curve
  QVariantAnimation* markAnimation_;
  bool pressed_ = false;
  mutable std::unique_ptr<Layout> layout_;
};

}  // namespace qv
