#pragma once
// A rounded, bordered box holding one padded content widget, tappable when given
// an action (hover and press tint, pointing cursor, Enter/Space). QvCard and
// AppSurface are its two looks.

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace qv {

class GlobalThemeExtensions;

class InkSurface : public QWidget {
  Q_OBJECT
 public:
  explicit InkSurface(QWidget* parent = nullptr);

  // Takes ownership of `content` and replaces any earlier one.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  void setPadding(const QMargins& padding);
  QMargins padding() const;
  void setRadius(qreal radius);
  qreal radius() const { return radius_; }
  // None: the look's default fill / border colour.
  void setFillColor(std::optional<QColor> color);
  void setBorderColor(std::optional<QColor> color);
  void setBorderWidth(qreal width);
  qreal borderWidth() const { return borderWidth_; }
  // An empty action makes the surface inert.
  void setOnTap(std::function<void()> onTap);
  bool isTappable() const { return static_cast<bool>(onTap_); }

  QColor resolvedFill() const;
  QColor resolvedBorder() const;

 signals:
  void tapped();

 protected:
  virtual QColor defaultFill(const GlobalThemeExtensions& t) const;
  virtual QColor defaultBorder(const GlobalThemeExtensions& t) const;

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void activate();

  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
  qreal radius_ = 6;
  qreal borderWidth_ = 1;
  std::optional<QColor> fill_;
  std::optional<QColor> border_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace qv
