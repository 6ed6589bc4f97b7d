#pragma once
// Small pieces the identity verification pages share: a pill of text on a tint,
// a surface tinted with a colour of the theme, and a row of chips that wraps.

#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <functional>

class QPainter;
class QVBoxLayout;

#include "core/widgets/app_surface.h"

namespace qv {

class GlobalThemeExtensions;

using KycColorFn = std::function<QColor(const GlobalThemeExtensions&)>;

// `color` with the alpha `alpha`.
QColor kycTint(QColor color, qreal alpha);
// Fills `box` with rounded corners, smoothed, without an outline.
void paintKycRoundedFill(QPainter& painter, const QRectF& box, const QColor& fill, qreal radius);

// Text in a fully rounded pill: the text in `color`, the pill `tintAlpha` of it.
class KycPill : public QWidget {
  Q_OBJECT
 public:
  KycPill(const QString& text, KycColorFn color, qreal tintAlpha = 0.12, QWidget* parent = nullptr);

  QString text() const { return text_; }
  QColor color() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont pillFont() const;

  QString text_;
  KycColorFn color_;
  qreal tintAlpha_;
};

// A card whose fill and border are tints of a theme colour.
class KycTintedSurface : public AppSurface {
  Q_OBJECT
 public:
  KycTintedSurface(QWidget* content, KycColorFn color, QMargins padding = QMargins(16, 16, 16, 16), qreal radius = 14,
                   QWidget* parent = nullptr);

 protected:
  QColor defaultFill(const GlobalThemeExtensions& t) const override;
  QColor defaultBorder(const GlobalThemeExtensions& t) const override;

 private:
  KycColorFn color_;
};

// Lays its items left to right and starts a new row when one does not fit.
class KycFlowLayout : public QLayout {
 public:
  explicit KycFlowLayout(QWidget* parent = nullptr, int spacing = 8);
  ~KycFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int gap_;
};

// A vertically scrolling page body: one column at most `maxWidth` wide, centred,
// inside the page padding of the window's width.
class KycCentredScroll : public QScrollArea {
  Q_OBJECT
 public:
  explicit KycCentredScroll(int maxWidth, QWidget* parent = nullptr);

  QWidget* column() const { return column_; }
  QVBoxLayout* columnLayout() const { return columnLayout_; }
  // Deletes everything in the column.
  void clearColumn();
  // Lays out what was just added to the shown column at once: Qt shows widgets
  // added to a shown parent only on the next event-loop turn, so until then the
  // layouts measure the column without them and the scroll area keeps the old
  // height, squeezing the new cards into it.
  void settleColumn();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyPadding();

  QVBoxLayout* outer_;
  QWidget* column_;
  QVBoxLayout* columnLayout_;
};

}  // namespace qv
