#pragma once
// The support desk's own glyphs, drawn in any colour: support_agent, smart_toy
// (the assistant), send, arrow_back, chat_bubble, call_end, and for the ticket
// list filter_list, arrow_downward, arrow_upward, remove and message. Other names
// go to the app's icon set.

#include <QColor>
#include <QWidget>
#include <functional>

class QPainter;

namespace qv {

class GlobalThemeExtensions;

void paintSupportIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);
// A filled rounded badge (a circle when `radius` is half its side) with a white
// glyph `inset` away from its edges: avatars and the agent badges.
void paintSupportBadge(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QString& glyph,
                       qreal inset);

class SupportIconView : public QWidget {
  Q_OBJECT
 public:
  using ColorFn = std::function<QColor(const GlobalThemeExtensions&)>;
  SupportIconView(const QString& name, int size, ColorFn color, QWidget* parent = nullptr);

  void setName(const QString& name);
  void setColorFn(ColorFn color);
  QString name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  ColorFn color_;
};

}  // namespace qv
